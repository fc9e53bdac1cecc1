# Cross-building for 64-bit Windows with Debian's mingw-w64 g++ in its POSIX thread
# model: a static xyz2geo.exe, whose tests run under Wine.
# SPDX-License-Identifier: MIT
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(XYZ2GEO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${XYZ2GEO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${XYZ2GEO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${XYZ2GEO_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${XYZ2GEO_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime, libgcc and the threads library are linked in: the program needs no
# DLL beside it, only Windows' own. The header's time field stays 0, so that one source
# gives one program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# Test programs run under Wine, through a script that the tests' configuration writes
# into the build folder (tests/wine-run.in).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
