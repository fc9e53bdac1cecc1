# Cross-building for WebAssembly with Debian's clang 14 and wasi-libc: one module,
# xyz2geo.wasm, that runs in any host of the WASI calls it imports (js/host.js); its
# golden tests run under Node through that host.
# SPDX-License-Identifier: MIT
#
# Debian packages: clang-14, lld-14, wasi-libc, libc++-14-dev-wasm32,
# libc++abi-14-dev-wasm32 and libclang-rt-14-dev-wasm32 (the builtins that carry the
# 128-bit multiplications, divisions and shifts).
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake knows no WASI platform: its few settings are the project's own (cmake/Platform).
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# wasi-libc and the wasm32 libc++ lie under /usr/include/wasm32-wasi and
# /usr/lib/wasm32-wasi, where clang looks for them below this root.
set(CMAKE_SYSROOT /usr)

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's wasm32 C++ runtime has no exceptions, and wasi-libc no stack protector.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(XYZ2GEO_HARDENING OFF CACHE BOOL "Build with the hardening flags of Debian's packages")
# A stack of its own below the data: wasm-ld's default of 64 KiB above the data is too
# small for the 64 KiB input buffer and the frames around it, and a stack that
# overruns it there writes over the data without a trap.
# The debugging sections of the C library are left out; the names of the functions stay,
# for a trap's trace.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-z,stack-size=262144 -Wl,--stack-first -Wl,--strip-debug")

# Test programs run under Node, through the host in js/, by a script that the tests'
# configuration writes into the build folder (tests/wasm-run.in).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wasm-run)
