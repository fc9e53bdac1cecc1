// The two forms of the correctly rounded functions, and the switch between them; not
// installed.
// SPDX-License-Identifier: MIT
//
// Each function has a portable form, which multiplies exactly by Dekker's product, and,
// where the target can have fused multiply-adds, a form that takes the same exact
// products from them (an exact product is one pair of doubles, however it is found).
// atan2's FMA form changes nothing else, so it computes every value bit for bit as the
// portable form does; the sine's and cosine's also fuse five sums of products, each
// with one rounding in place of two, under the bounds derived beside them
// (sin_cos.cpp). Both forms return the correctly rounded result, so their results are
// the same; the FMA form only has shorter chains. The compiler is never allowed to
// contract on its own: a fused multiply-add appears only where the FMA form writes one.
//
// On x86 the FMA form is compiled for processors with FMA3 and chosen at the first call
// when the processor has it; on targets that always have fused multiply-adds (AArch64)
// it is the form in use; elsewhere (WebAssembly, x86 without SSE2 arithmetic) there is
// only the portable form.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || (defined(__i386__) && defined(__SSE2_MATH__)))
#define XYZ2GEO_FMA_FORM 1
#define XYZ2GEO_FMA_BY_CPU 1
// The FMA form's functions are compiled for FMA3 (and the AVX encoding it implies).
#define XYZ2GEO_FMA_TARGET __attribute__((target("fma")))
#elif defined(__ARM_FEATURE_FMA) || defined(__FP_FAST_FMA)
#define XYZ2GEO_FMA_FORM 1
#define XYZ2GEO_FMA_BY_CPU 0
#define XYZ2GEO_FMA_TARGET
#else
#define XYZ2GEO_FMA_FORM 0
#define XYZ2GEO_FMA_BY_CPU 0
#endif

#include <cmath>

#include "dd.hpp"

namespace xyz2geo::math {

// a b + c rounded once, by the processor's fused multiply-add instruction: the
// compiler's own when optimising, written out otherwise (without optimisation g++ calls
// the library's fma for std::fma). Only the FMA form calls it, and only on a processor
// that has the instruction; in a build without an FMA form nothing does.
[[gnu::always_inline]] inline double fused(double a, double b, double c)
{
#if defined(__OPTIMIZE__)
    return __builtin_fma(a, b, c);
#elif XYZ2GEO_FMA_BY_CPU
    __asm__("vfmadd231sd %2, %1, %0" : "+x"(c) : "x"(a), "xm"(b));
    return c;
#elif defined(__aarch64__)
    double r;
    __asm__("fmadd %d0, %d1, %d2, %d3" : "=w"(r) : "w"(a), "w"(b), "w"(c));
    return r;
#else
    return std::fma(a, b, c);
#endif
}

// a * b exactly as p + e by one fused multiply-add: for the same a and b, the same pair as
// two_prod's (each is the exact product), for a product whose error term does not
// underflow.
[[gnu::always_inline]] inline dd two_prod_fma(double a, double b)
{
    const double p = a * b;
    return {p, fused(a, b, -p)};
}

}  // namespace xyz2geo::math

namespace xyz2geo::math::forms {

enum class form {
    automatic,  // the FMA form where this build has one and the processor runs it
    portable,
    fma,
};

// Whether this build has an FMA form and this processor runs it.
bool fma_available() noexcept;

// Makes every later call of sin, cos, sincos and atan2 take the form f, on every thread;
// for tests and benchmarks, called while no other thread calls the functions. Returns
// false, changing nothing, for form::fma where it is not available.
bool select(form f) noexcept;

// Whether the calls of all four functions now take the FMA form.
bool fma_in_use() noexcept;

// The functions' two forms, which the entry points call through pointers set once.
namespace detail {
double sin_portable(double x) noexcept;
double cos_portable(double x) noexcept;
void sincos_portable(double x, double& s, double& c) noexcept;
double atan2_portable(double y, double x) noexcept;
#if XYZ2GEO_FMA_FORM
double sin_fma(double x) noexcept;
double cos_fma(double x) noexcept;
void sincos_fma(double x, double& s, double& c) noexcept;
double atan2_fma(double y, double x) noexcept;
#endif
}  // namespace detail

}  // namespace xyz2geo::math::forms
