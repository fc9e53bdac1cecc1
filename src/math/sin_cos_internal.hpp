// The sine and cosine's two paths and their counters, open to the tests; not installed.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "dd.hpp"

namespace xyz2geo::math::sin_cos_detail {

// The fast path's sine and cosine of x before rounding, in the form in use (forms.hpp),
// each as hi + lo with an absolute error bound, for finite x with |x| >= 2^-27; false for other x, and for the huge x whose
// reduced argument is below 2^-64 (none is known: no double comes that close to a
// multiple of pi/2).
struct fast_result {
    dd s, c;
    double s_err, c_err;
};
bool fast(double x, fast_result& out) noexcept;

// sin x into *s and cos x into *c (either may be null) by the accurate path alone,
// correctly rounded, for finite x with |x| >= 2^-27.
void accurate(double x, double* s, double* c) noexcept;

// How many times the accurate path has run, and how many of its roundings its error
// bound left undecided (it then returns the nearest double to its own value; the worst
// cases known need far less precision, so none are expected). Relaxed counters: exact
// when read by the thread that made the calls.
std::uint64_t accurate_calls() noexcept;
std::uint64_t undecided_roundings() noexcept;

// The 64 bits at bit offset o (bit 0 the least significant) of the integer held in
// little-endian words w: the window of a product by the bits of 2/pi that both
// reductions of a huge argument read.
inline std::uint64_t bits_at(const std::uint64_t* w, int o)
{
    const int i = o >> 6;
    const int b = o & 63;
    return b == 0 ? w[i] : (w[i] >> b) | (w[i + 1] << (64 - b));
}

}  // namespace xyz2geo::math::sin_cos_detail
