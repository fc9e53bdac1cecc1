# Cross-building for 32-bit x86 Linux with Debian's g++-i686-linux-gnu. An x86-64 Linux
# kernel runs the program as it is, with the i386 libraries (libc6:i386,
# libstdc++6:i386); the project compiles it for SSE2 arithmetic (floating-point.cmake).
# SPDX-License-Identifier: MIT
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(XYZ2GEO_TRIPLET i686-linux-gnu)
set(CMAKE_C_COMPILER ${XYZ2GEO_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${XYZ2GEO_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${XYZ2GEO_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
