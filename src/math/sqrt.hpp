// The IEEE square root of a double as the processor's own instruction, at every optimisation level.
// SPDX-License-Identifier: MIT
#pragma once

// SSE2's sqrtsd on x86-64, and on 32-bit x86 built for SSE2 arithmetic.
#if defined(__x86_64__) || defined(_M_X64) || defined(__SSE2__)
#include <emmintrin.h>
#elif !defined(__aarch64__)
#include <cmath>
#endif

namespace xyz2geo::math {

// The square root of x, correctly rounded to nearest as IEEE 754 defines it; NaN for
// x < 0 (raising the invalid operation), -0 for -0.
//
// Without optimisation g++ calls the library's sqrt even for __builtin_sqrt, and a
// library may compute it otherwise (x87 fsqrt rounds to 64 bits first, then to 53:
// twice). The intrinsic or the instruction written out cannot become a call.
inline double sqrt(double x) noexcept
{
#if defined(__x86_64__) || defined(_M_X64) || defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(x)));
#elif defined(__aarch64__)
    double r;
    __asm__("fsqrt %d0, %d1" : "=w"(r) : "w"(x));
    return r;
#else
    // Elsewhere the library's square root, which IEEE 754 requires correctly rounded
    // (as C's Annex F does); it may be a call.
    return std::sqrt(x);
#endif
}

}  // namespace xyz2geo::math
