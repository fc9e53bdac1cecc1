# Cross-building for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu: the program
# and the libraries of the arm64 Debian packages, whose tests run under qemu-user.
# SPDX-License-Identifier: MIT
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(XYZ2GEO_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${XYZ2GEO_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${XYZ2GEO_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${XYZ2GEO_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The packages are Debian's arm64 ones, whatever the build machine's architecture.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)

# Test programs run under qemu-user with the multiarch libraries of the build machine
# (libc6:arm64, libstdc++6:arm64), found below / as on an arm64 system. The cross
# compiler's own folder (-L /usr/aarch64-linux-gnu) would not do: with libc6:arm64
# installed, its loader there comes to load a second C library, and a run that starts
# the writer thread never ends.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
