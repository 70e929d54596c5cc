# Cross-builds the programs for 64-bit ARM Linux (Debian arm64, Raspberry Pi
# OS 64-bit) with Debian's cross compiler g++-aarch64-linux-gnu and the
# target's Qt from the arm64 architecture:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-arm64.cmake
# ctest runs the test programs under qemu-aarch64 (package qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUORVANE_LINUX_TRIPLET aarch64-linux-gnu)
set(QUORVANE_QEMU_NAME qemu-aarch64)
set(QUORVANE_DEB_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-arm-common.cmake)
