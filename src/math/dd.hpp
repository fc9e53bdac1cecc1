// Error-free transformations on doubles: sums and products held exactly as two doubles.
// SPDX-License-Identifier: MIT
#pragma once

namespace xyz2geo::math {

// A value hi + lo with |lo| <= ulp(hi) / 2 unless said otherwise.
struct dd {
    double hi;
    double lo;
};

// a + b exactly as s + e, when |a| >= |b| or a is 0 (Dekker). No overflow unless a + b
// overflows.
inline dd fast_two_sum(double a, double b)
{
    const double s = a + b;
    const double e = b - (s - a);
    return {s, e};
}

// a + b exactly as s + e, for any a and b (Knuth); no ordering needed.
inline dd two_sum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// a split into hi + lo with 26 significant bits in hi and lo each (Veltkamp). The
// constant 2^27 + 1 times a overflows for |a| above about 2^996: callers scale such
// arguments first.
inline dd split(double a)
{
    constexpr double c = 0x1.0000002p+27;  // 2^27 + 1
    const double t = c * a;
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// a * b exactly as p + e (Dekker), for |a|, |b| below 2^996 and a product whose error
// term does not underflow (|a b| above 2^-969); no fused multiply-add needed.
inline dd two_prod(double a, double b)
{
    const double p = a * b;
    const dd as = split(a);
    const dd bs = split(b);
    const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, e};
}

}  // namespace xyz2geo::math
