# Cross-builds the programs for 32-bit ARM Linux with hardware floating point
# (Debian armhf: ARMv7 with VFPv3-D16 and Thumb-2, so a Raspberry Pi 2 or
# later) with Debian's cross compiler g++-arm-linux-gnueabihf and the
# target's Qt from the armhf architecture:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/linux-armhf.cmake
# ctest runs the test programs under qemu-arm (package qemu-user).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(QUORVANE_LINUX_TRIPLET arm-linux-gnueabihf)
set(QUORVANE_QEMU_NAME qemu-arm)
set(QUORVANE_DEB_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-arm-common.cmake)
