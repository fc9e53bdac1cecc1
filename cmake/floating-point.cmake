# The arithmetic the printed digits depend on: every double operation IEEE binary64,
# rounded to double, with no expression evaluated in a wider format (FLT_EVAL_METHOD 0).
# SPDX-License-Identifier: MIT
#
# GCC and Clang for 32-bit x86 use the x87 unit by default, whose registers carry 64-bit
# significands; they are told to use SSE2, which every x86 processor since the Pentium 4
# has. Then compile tests, which run nothing and so hold when cross-compiling too, stop
# the configuration on a target or a set of flags that still falls short: the program
# would build (main.cpp asserts the same at compile time) but could print other digits.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles([[
#if !defined(__i386__)
#error not 32-bit x86 with GCC or Clang
#endif
int main() {}
]] XYZ2GEO_X86_32)
if(XYZ2GEO_X86_32)
  set(XYZ2GEO_X86_32_OPTIONS -msse2 -mfpmath=sse)
  add_compile_options(${XYZ2GEO_X86_32_OPTIONS})
  list(JOIN XYZ2GEO_X86_32_OPTIONS " " CMAKE_REQUIRED_FLAGS)
endif()

check_cxx_source_compiles([[
#include <limits>
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53);
#if defined(__FAST_MATH__)
#error -ffast-math
#endif
int main() {}
]] XYZ2GEO_DOUBLE_IS_BINARY64)
check_cxx_source_compiles([[
#include <cfloat>
#if FLT_EVAL_METHOD != 0
#error excess precision
#endif
int main() {}
]] XYZ2GEO_DOUBLE_WITHOUT_EXCESS_PRECISION)
cmake_pop_check_state()

# A failed check is not kept in the cache, so that the next configuration with other
# flags tries again.
set(flags "the compiler ${CMAKE_CXX_COMPILER} with the flags '${CMAKE_CXX_FLAGS}'")
if(NOT XYZ2GEO_DOUBLE_IS_BINARY64)
  unset(XYZ2GEO_DOUBLE_IS_BINARY64 CACHE)
  message(FATAL_ERROR "xyz2geo needs IEEE binary64 arithmetic on double, and "
    "${flags} does not give it: std::numeric_limits<double> is not IEEE 754 with 53-bit "
    "significands, or -ffast-math (__FAST_MATH__) lets the compiler rewrite the "
    "arithmetic. Configure without -ffast-math, for a target with IEEE doubles.")
endif()
if(NOT XYZ2GEO_DOUBLE_WITHOUT_EXCESS_PRECISION)
  unset(XYZ2GEO_DOUBLE_WITHOUT_EXCESS_PRECISION CACHE)
  message(FATAL_ERROR "xyz2geo needs every double operation rounded to double "
    "(FLT_EVAL_METHOD 0), and ${flags} evaluates expressions in a wider format, as "
    "the x87 unit does: leave -mfpmath=387 out of the flags, and on 32-bit x86 build for "
    "SSE2 arithmetic (this project gives GCC and Clang -msse2 -mfpmath=sse; give another "
    "compiler its options for it).")
endif()
unset(flags)
