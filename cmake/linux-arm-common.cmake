# What both ARM Linux toolchain files share. QUORVANE_LINUX_TRIPLET names
# Debian's cross compiler and the multiarch folders the target's libraries
# are installed in (dpkg --add-architecture, then qt6-base-dev:ARCH and
# friends); QUORVANE_QEMU_NAME names the qemu-user program that runs the
# target's programs on this machine, and QUORVANE_DEB_ARCH the package's
# architecture.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${QUORVANE_LINUX_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVANE_LINUX_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUORVANE_LINUX_TRIPLET})

# The multiarch libraries live under the build machine's own /usr, beside
# its own: the architecture's folder (lib/${QUORVANE_LINUX_TRIPLET}) is what
# keeps them apart, so the root stays / and headers and CMake packages are
# taken from the target's folders only.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's tools (moc, rcc) run on the build machine: Debian ships them as
# qt6-base-dev-tools, of the build machine's architecture, at the same path
# for every architecture, and the target's Qt finds them there.

# qemu-user runs the tests; the target's dynamic loader and libraries are
# where multiarch put them, in /lib and /usr/lib/${QUORVANE_LINUX_TRIPLET},
# so no other root is needed.
find_program(QUORVANE_QEMU ${QUORVANE_QEMU_NAME})
if(QUORVANE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVANE_QEMU})
endif()
