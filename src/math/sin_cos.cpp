// Correctly rounded sine and cosine of any double: the fast path, and the entry points.
// SPDX-License-Identifier: MIT
//
// Domain: every double; NaN and infinities give NaN (an infinity raises invalid).
// Claim: the result is the double nearest the exact value (sin x is irrational for every
// double x other than 0, cos x for every x, so no value lies on a midpoint).
//
// Tiny arguments. For |x| < 2^-27, sin x = x (1 - x^2/6 + ...) lies within x^2/6 < 2^-55.5
// relative of x, closer than half the gap to either neighbour (at least 2^-54 relative,
// even below a power of two), so x is the nearest double; cos x lies within 2^-55 of 1,
// so 1 is. A subnormal x is returned through a multiplication that leaves it unchanged
// but raises underflow and inexact, as a tiny inexact result should.
//
// Fast path, for 2^-27 <= |x| < inf:
//  1. Reduction to x = k pi/2 + r, r = rh + rl. For |x| < 1.5 there is none, as the
//     table reaches that far: k = 0, rh = x, rl = 0. Otherwise |r| <= pi/4 (1 + 2^-30).
//     For |x| < 2^20 (Cody and Waite): k = round(x 2/pi), pi/2 in three parts p1 + p2 + p3
//     (sin_cos_tables.hpp). p1 and p2 have 33 bits and |k| < 2^20, so k p1 and k p2 are
//     exact; x - k p1 is exact (both are multiples of 2^-53 when k != 0, since then
//     |x| > 1/2, and |x - k p1| < 1); a two-sum holds the rest exactly but for k p3. The
//     error is below |k| pio2_error + 2^-105 |r|, pio2_error <= 2^-120.5 (the tail of pi/2
//     after p3, and the roundings of k p3 and of the low part).
//     For larger |x| (Payne and Hanek): four words of the bits of 2/pi give |x| 2/pi
//     mod 4 to 128 bits after the point; the error is below 2^-127 + 2^-102 |r|.
//  2. Table: a = j/256 nearest |rh|, j <= 384, d = |r| - a = dh + dl with dh = |rh| - a
//     (exact by Sterbenz's lemma), |dh| <= 2^-9, and dl = +-rl,
//     |dl| <= 2^-53 |r| + |k| 2^-68.7 (2^-53 |r| for the long reduction). The table holds
//     sin a = Sh + Sl and cos a = Ch + Cl, Sh and Ch of 26 bits, each to 2^-79 relative.
//  3. Polynomials (gen/sin_cos.sollya): sin d ~ d + d^3 P(d^2) to 2^-77.8 relative,
//     cos d - 1 ~ -d^2/2 + d^4 Q(d^2) to 2^-92.9 absolute, evaluated in double on dh.
//  4. sin |r| = u cos d + v sin d with (u, v) = (sin a, cos a), cos |r| the same with
//     (cos a, -sin a): uh + vh dh + [u (cos d - 1) + v (dl + d^3 P) + vl dh + ul], the
//     product vh dh exactly as two doubles (Dekker's, the 26-bit vh its own upper half);
//     dl enters as dl (1 - dh^2/2) in sin d and -dl dh in cos d - 1.
//     A single sine or cosine evaluates only the one of sin |r|, cos |r| it needs.
//  The bracket is summed as each term becomes known: ul + vl dh and dl's terms, then the
//  low part of uh + vh dh, then u (cos d - 1), and last the low part of vh dh together
//  with v d^3 P.
//  Error of the evaluation, relative to the result y (u = 2^-53), for the sine, in units
//  of 2^-71 y: cos dh - 1, computed as -z/2 + z^2 (c4 + z c6) with z = dh dh, carries
//  2.02 u of its size 2^-19 (the roundings of z and of the sum), times sin a <= 2 y (j = 1
//  is the worst case): 2.02; the rounding of sin a to a double and of its product with
//  cos dh - 1: 1 each; the two additions that follow it, of sizes 2^-18 y and below
//  2^-18 y + 2^-20.6 1.01 y: 1.01 and 1.18; d^3 P, of size d^2/6 <= 2^-20.6 of
//  |dh| <= 1.01 y, carries 4.01 u and its product with cos a one more: 0.84, with the
//  polynomial's error 0.86; the addition of that product to the low part of vh dh: 0.17;
//  the table, 2^-79 of Sh cos d + Ch sin d: 0.01; dl's terms beyond those taken,
//  dl dh^3/6 + dl^2 <= 2^-82 |r| + |k| 2^-98 (the part in k joins the reduction's absolute
//  error), and the roundings among the early terms (of size 2^-26 y): below 0.06. In all
//  7.31, 2^-68.13; a > 1/256 only shrinks the terms against y. For the cosine,
//  cos a <= 1.028 y and sin a |dh| <= 2^-5.18 y (the worst case is a near 1.5, where
//  cos a / cos(a + d) <= 1 + 2^-9 tan 1.5); by the same list, 2.02 1.028 / 2 = 1.04 for
//  cos dh - 1, 0.515 + 0.515 for the rounding of cos a and of the product, 0.52 + 0.53 for
//  the two additions, 0.03 for d^3 P and its addition, and below 0.02 for the table and the
//  early terms, 0.06 where there is a reduction: in all 3.17, 2^-69.34 (for |r| <= pi/4
//  (1 + 2^-30), where cos a <= 1.003 y, it is less). The bounds below also hold the
//  reductions' relative parts (|r| <= 1.11 |y| wherever there is a reduction).
//  The FMA form (forms.hpp) evaluates the same terms in the same order, with five sums
//  a b + c fused: s5 + z s7 and its product with dh z^2 added to dh z s3 in d^3 P,
//  c4 + z c6 and its product with z^2 added to -z/2 in cos dh - 1, ul + vl dh,
//  u (cos d - 1) added to the early terms, and v d^3 P added to the low part of vh dh;
//  and it takes the exact products (vh dh, and x - k p1 in the short reduction) from
//  fused multiply-adds, which give the same two doubles as Dekker's. A fused sum drops
//  the rounding of its product and rounds a b + c, which lies within that dropped
//  rounding of RN(a b) + c, so its own rounding errs by at most 2^-53 |RN(a b) + c|
//  (1 + 2^-52): each term of the list above is no larger than in the portable form, the
//  products' roundings (of u and cos dh - 1, of d^3 P and cos a, and those inside the
//  polynomials) and their shares of the later sums' roundings only fall away, and the
//  bounds 2^-68.13 and 2^-69.34 hold for the FMA form as they stand (the 2^-52 of a
//  rounding is far inside their margin of 2^-12).
//  Rounding test: the exact value lies within err = bound |yh| + the reduction's absolute
//  part of yh + yl, with yh the double nearest yh + yl; yh is its correct rounding when
//  yh + (yl - err) and yh + (yl + err), as computed, are the same double (rounds_to_hi
//  below: the roundings of yl -+ err are covered by the margin of the bounds).
//
// Accurate path (sin_cos_accurate.cpp), when the test fails (for 5.3 in 100,000 random
// latitudes): reduction by the bits of 2/pi and evaluation in 256-bit fixed point, with an
// error below 2^-248.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "crmath.hpp"
#include "dd.hpp"
#include "forms.hpp"
#include "sin_cos_internal.hpp"
#include "sin_cos_poly.hpp"
#include "sin_cos_tables.hpp"
#include "u128.hpp"

namespace xyz2geo::math {

namespace {

using std::uint64_t;

constexpr uint64_t abs_mask = 0x7fffffffffffffff;
constexpr uint64_t bits_2m27 = 0x3e40000000000000;  // 2^-27
constexpr uint64_t bits_2p20 = 0x4130000000000000;  // 2^20
constexpr uint64_t bits_2p25 = 0x4002000000000000;  // 2.25, below which k is +-1 from 1.5 on
constexpr uint64_t bits_1p5 = 0x3ff8000000000000;   // 1.5, the end of the table's own reach
constexpr uint64_t bits_min_normal = 0x0010000000000000;
constexpr uint64_t bits_inf = 0x7ff0000000000000;

// The evaluation's relative bounds of the sine and cosine (above), raised by more than
// 2^-12 for |y| against |yh| and for the roundings of err itself; and the absolute error
// per unit of k of the short reduction, with that of the terms of its k p3 part that the
// evaluation leaves out.
constexpr double sin_bound = 0x1.d8p-69;  // 2^-68.13 = 0x1.d3dp-69
constexpr double cos_bound = 0x1.9cp-70;  // 2^-69.34 = 0x1.95cp-70
constexpr double k_bound = (sin_cos_tables::pio2_error + sin_cos_tables::pio2_3 * 0x1p-29) * 0x1.001p0;

// |v|, by the compilers' own fabs: a mask in the floating-point registers, at every level
// of optimisation, where the same mask through the integer registers costs a round trip.
double abs_of(double v) { return std::fabs(v); }

// True when every value within err of hi + lo rounds to hi, given that hi is the double
// nearest hi + lo (a fast two-sum's pair, so |lo| <= 2^-53 |hi|), err >= 2^-71 |hi|, and
// err above the true bound by at least 2^-13 of itself (the bounds above, k_bound and the
// long reduction's 2^-127 are raised by more). The ends hi + lo -+ err round as computed:
// lo -+ err rounds by at most 2^-53 (|lo| + err) <= 2^-106 |hi| + 2^-53 err < 2^-13 err,
// which that margin covers, so the computed left end lies at or below the true one and
// the right end at or above it; rounding to nearest is monotonic, so when both ends give
// the same double every value between them does, hi + lo among them, whose rounding is
// hi. Four additions in the floating-point unit, no round trip through the integer
// registers; and the result, hi, does not wait for them.
[[gnu::always_inline]] inline bool rounds_to_hi(double hi, double lo, double err)
{
    return hi + (lo - err) == hi + (lo + err);
}

// v with its sign flipped when the sign bit of flip is set.
double flip_sign(double v, uint64_t flip) { return std::bit_cast<double>(std::bit_cast<uint64_t>(v) ^ flip); }

// +1 or -1 by the sign bit of sign: a factor that sets a sign exactly, one multiplication
// late in a chain where a flip of the bits would be a round trip through the integer
// registers.
double unit(uint64_t sign) { return std::bit_cast<double>(std::bit_cast<uint64_t>(1.0) | (sign & ~abs_mask)); }

// The evaluation's bounds by the function of |r| evaluated, sin |r| first; in static
// storage, so that indexing them puts no array on the stack.
constexpr double bounds[2] = {sin_bound, cos_bound};

// The error bound of y: the relative part, and the reduction's absolute part, which is 0
// without a reduction and then not added.
template <bool exact>
[[gnu::always_inline]] inline double error_bound(double relative, double y, double reduction)
{
    return exact ? relative * abs_of(y) : relative * abs_of(y) + reduction;
}

struct reduced {
    double rh, rl;  // r = rh + rl, |r| < 1.5, |rl| <= ulp(rh)/2 + 2^-48.7
    int64_t k;      // x = k pi/2 + r
    double err;     // |r - (rh + rl)| <= err + 2^-101 |r|
};

// The quadrant of an argument that the long reduction leaves to the accurate path.
constexpr int64_t no_quadrant = std::numeric_limits<int64_t>::min();
// What the fast path gives when its rounding test fails.
constexpr double not_rounded = std::numeric_limits<double>::quiet_NaN();

// For |x| < 1.5: x itself, which the table reaches.
reduced unreduced(double x) { return {x, 0.0, 0, 0.0}; }

// For |x| < 2^20. With fma, x - k p1 in one operation: the same exact value. near_pio2
// says that 1.5 <= |x| < 2.25, where k is the sign of x (|x| 2/pi lies in [0.95, 1.44])
// and is taken as such, without waiting for the product.
template <bool fma, bool near_pio2 = false>
[[gnu::always_inline]] inline reduced reduce_short(double x)
{
    using namespace sin_cos_tables;
    // |x 2/pi| < 2^19.4: adding 1.5 2^52 rounds it to an integer, exactly as a double.
    const double kd = near_pio2 ? std::copysign(1.0, x) : (x * inv_pio2 + 0x1.8p52) - 0x1.8p52;
    const double y1 = fma ? fused(-kd, pio2_1, x) : x - kd * pio2_1;
    const dd s = two_sum(y1, -(kd * pio2_2));
    // Left as a pair: the evaluation needs s.hi first and the rest only later.
    return {s.hi, s.lo - kd * pio2_3, static_cast<int64_t>(kd), abs_of(kd) * k_bound};
}

// For 2^20 <= |x| < inf (Payne and Hanek, to 128 bits). |x| = m 2^e; of 2/pi only the
// words whose products with m 2^e are not multiples of 4 matter, and four from there give
// |x| 2/pi = n + f to 128 bits after the point, within 2^-127.9 (the truncation, and the
// words left out, below 2^53 2^-191). f folded into [-1/2, 1/2] is then held as a
// double-double to 2^-105 relative and multiplied by pi/2 = pio2_hi + pio2_lo: the error
// of r is below 2^-127.3 + 2^-102 |r|. When |f| < 2^-64 the quadrant is no_quadrant: the
// accurate path takes such x.
[[gnu::noinline]] reduced reduce_long(double x)
{
    using sin_cos_detail::bits_at;
    const uint64_t b = std::bit_cast<uint64_t>(x);
    const uint64_t m = (b & 0x000fffffffffffff) | (uint64_t{1} << 52);
    const int e = static_cast<int>((b >> 52) & 0x7ff) - 1075;
    const int i0 = e > 65 ? (e - 2) / 64 : 0;  // word i times m 2^e is a multiple of 4 when i < i0
    const uint64_t* w = sin_cos_tables::two_over_pi + i0;
    uint64_t prod[6] = {};
    u128 carry = 0;
    for (int l = 3; l >= 0; --l) {
        const u128 t = static_cast<u128>(m) * w[l] + carry;
        prod[3 - l] = static_cast<uint64_t>(t);
        carry = t >> 64;
    }
    prod[4] = static_cast<uint64_t>(carry);
    // prod holds |x| 2/pi (mod 4) with sh bits after the point, 191 <= sh <= 288.
    const int sh = 64 * (i0 + 4) - e;
    uint64_t n = bits_at(prod, sh);
    u128 f = (static_cast<u128>(bits_at(prod, sh - 64)) << 64) | bits_at(prod, sh - 128);
    const uint64_t f_neg = static_cast<uint64_t>(f >> 127);
    if (f_neg != 0) {
        f = -f;
        ++n;
    }
    const uint64_t top = static_cast<uint64_t>(f >> 64);
    if (top == 0) [[unlikely]]
        return {0, 0, no_quadrant, 0};
    const int lz = std::countl_zero(top);
    const u128 g = f << lz;
    // f 2^-128 = g 2^-(128 + lz): its upper 53 bits, and the next 53.
    const double fh = static_cast<double>(static_cast<uint64_t>(g >> 75)) *
                      std::bit_cast<double>(static_cast<uint64_t>(1023 - 53 - lz) << 52);
    const double fl = static_cast<double>(static_cast<uint64_t>(g >> 22) & 0x1fffffffffffff) *
                      std::bit_cast<double>(static_cast<uint64_t>(1023 - 106 - lz) << 52);
    const dd p = two_prod(fh, sin_cos_tables::pio2_hi);
    const dd r = fast_two_sum(p.hi, p.lo + (fh * sin_cos_tables::pio2_lo + fl * sin_cos_tables::pio2_hi));
    // The sign of f, and then that of x: x = k pi/2 + r with k = -n, r = -r for negative x.
    const uint64_t r_sign = (f_neg << 63) ^ (b & ~abs_mask);
    const int64_t k = static_cast<int64_t>(n & 3);
    return {flip_sign(r.hi, r_sign), flip_sign(r.lo, r_sign), (b >> 63) != 0 ? -k : k, 0x1p-127};
}

// a b exactly as hi + lo, for a with at most 26 significant bits: Dekker's product with
// a as its own upper half, or the same pair by a fused multiply-add.
template <bool fma>
[[gnu::always_inline]] inline dd two_prod_26(double a, double b)
{
    if (fma)
        return two_prod_fma(a, b);
    const double p = a * b;
    const dd bs = split(b);
    return {p, (a * bs.hi - p) + a * bs.lo};
}

// The parts of sin(a + d) and cos(a + d) shared by both, for r = a + d = rh + rl, rh >= 0,
// as the reductions leave them.
struct split_argument {
    const double* t;  // the table's row of a
    dd d;
    double sin_d_lo;  // sin d = d.hi + sin_d_lo + d3p
    double d3p;
    double cos_dh_m1;  // cos d - 1 = cos_dh_m1 - dh dl
};

// a b + c: rounded twice in the portable form, once in the FMA form.
template <bool fma>
[[gnu::always_inline]] inline double mul_add(double a, double b, double c)
{
    return fma ? fused(a, b, c) : a * b + c;
}

template <bool fma>
[[gnu::always_inline]] inline split_argument split_reduced(double rh, double rl)
{
    using namespace sin_cos_poly;
    // a = rh rounded to a multiple of 1/256, exactly: the sum's last place is 2^-8. Its
    // representation ends in j = 256 a <= 384.
    const double ac = rh + 0x1.8p44;
    const double* t = sin_cos_tables::table[std::bit_cast<uint64_t>(ac) & 0x1ff];
    // |rh - a| <= 2^-9 with a <= 2 rh: exact. d = dh + dl with dl = rl, not renormalised:
    // the polynomials see dh alone, so that they need not wait for rl, and dl enters by
    // its first-order terms, dl cos dh and -dl sin dh (d may be negative when j = 0; the
    // formulas hold for either sign).
    const dd d = {rh - (ac - 0x1.8p44), rl};
    // The polynomials split for short chains: d^3 P as dh z s3 + dh z^2 (s5 + z s7), and
    // cos dh - 1 as -z/2 + z^2 (c4 + z c6), where -z/2 is exact, so that the leading term
    // carries only the rounding of z.
    const double z = d.hi * d.hi;
    const double z2 = z * z;
    const double d3p = mul_add<fma>(d.hi * z2, mul_add<fma>(z, s7, s5), (d.hi * z) * s3);
    return {t, d, d.lo * (1.0 - z * 0.5), d3p, mul_add<fma>(z2, mul_add<fma>(z, c6, c4), z * -0.5)};
}

// u cos d + v sin d before rounding, with u = uh + ul and v = vh + vl the four table values
// at t: (sin a, cos a) gives sin(a + d), (cos a, -sin a) gives cos(a + d). |uh| >= 2^-9 or
// uh = 0, |vh| <= 1 and vh has 26 bits. When exact (dl = 0, the argument not reduced),
// dl's terms are left out: a product with a zero is not one that a compiler may drop.
// u and v are uh + ul and vh + vl rounded, to 2^-53 relative, for the terms of the bracket.
template <bool exact, bool fma>
[[gnu::always_inline]] inline dd combine(const split_argument& p, const double* t, double u, double v)
{
    const double uh = t[0], ul = t[1], vh = t[2], vl = t[3];
    const dd vd = two_prod_26<fma>(vh, p.d.hi);
    const dd h = fast_two_sum(uh, vd.hi);  // |vd.hi| <= 2^-9
    // Each term joins as soon as it is known: the table's own first, then the rest of the
    // exact product and the two polynomials' terms, which come last and together.
    const double table_terms = mul_add<fma>(vl, p.d.hi, ul);
    const double early = exact ? table_terms + h.lo
                               : ((table_terms + v * p.sin_d_lo) - u * (p.d.hi * p.d.lo)) + h.lo;
    const double lo = mul_add<fma>(u, p.cos_dh_m1, early) + mul_add<fma>(v, p.d3p, vd.lo);
    return fast_two_sum(h.hi, lo);
}

// sin x and cos x before rounding, with bounds, from the reduced argument: sin x is
// s_sign (s.hi + s.lo), cos x is c_sign (c.hi + c.lo).
struct both_unsigned {
    dd s, c;
    double s_err, c_err;
    double s_sign, c_sign;  // +1 or -1
};

template <bool exact, bool fma>
[[gnu::always_inline]] inline both_unsigned eval_both(const reduced& r)
{
    // sin(k pi/2 + r) and cos(k pi/2 + r) by the quadrant k mod 4: sin r, cos r, -sin r,
    // -cos r for the sine; cos r, -sin r, -cos r, sin r for the cosine. The sine of x is
    // a cosine of |r| in odd quadrants (odd = 1), the cosine of x then a sine.
    const std::size_t odd = static_cast<std::size_t>(r.k & 1);
    const uint64_t r_sign = std::bit_cast<uint64_t>(r.rh);
    const split_argument p = split_reduced<fma>(abs_of(r.rh), r.rl * unit(r_sign));
    // sin a and cos a rounded, each once for both: the row holds -sin a as -Sh, -Sl, whose
    // sum is exactly minus that of Sh and Sl.
    const double sin_a = p.t[0] + p.t[1];
    const double cos_a = p.t[2] + p.t[3];
    const dd s = combine<exact, fma>(p, p.t + 2 * odd, odd != 0 ? cos_a : sin_a, odd != 0 ? -sin_a : cos_a);
    const dd c = combine<exact, fma>(p, p.t + 2 - 2 * odd, odd != 0 ? sin_a : cos_a, odd != 0 ? cos_a : -sin_a);
    // Signs: the quadrant's, and that of r for sin |r|.
    const uint64_t s_neg = (static_cast<uint64_t>(r.k & 2) << 62) ^ (odd != 0 ? 0 : r_sign);
    const uint64_t c_neg = (static_cast<uint64_t>((r.k + 1) & 2) << 62) ^ (odd != 0 ? r_sign : 0);
    return {s, c, error_bound<exact>(bounds[odd], s.hi, r.err), error_bound<exact>(bounds[1 - odd], c.hi, r.err),
            unit(s_neg), unit(c_neg)};
}

// sin x (cosine false) or cos x (cosine true) from the reduced argument, or NaN when the
// rounding test fails.
template <bool cosine, bool exact, bool fma>
[[gnu::always_inline]] inline double eval_one(const reduced& r)
{
    // Only the function of |r| that the quadrant calls for: for the sine, sin |r| in even
    // quadrants and cos |r| in odd ones; for the cosine the other way round.
    const std::size_t use_cos = static_cast<std::size_t>(r.k & 1) ^ (cosine ? 1 : 0);
    const uint64_t r_sign = std::bit_cast<uint64_t>(r.rh);
    const split_argument p = split_reduced<fma>(abs_of(r.rh), r.rl * unit(r_sign));
    const double* t = p.t + 2 * use_cos;
    const dd y = combine<exact, fma>(p, t, t[0] + t[1], t[2] + t[3]);
    if (!rounds_to_hi(y.hi, y.lo, error_bound<exact>(bounds[use_cos], y.hi, r.err))) [[unlikely]]
        return not_rounded;
    // The quadrant's sign as in eval_both; sin |r| also carries the sign of r.
    const uint64_t neg = static_cast<uint64_t>(cosine ? (r.k + 1) & 2 : r.k & 2) << 62;
    return y.hi * unit(neg ^ (use_cos != 0 ? 0 : r_sign));
}

// sin x (cosine false) or cos x (cosine true) by the accurate path; apart, so that the
// fast path keeps no value in memory.
template <bool cosine>
[[gnu::noinline]] double accurate_one(double x)
{
    double y;
    sin_cos_detail::accurate(x, cosine ? nullptr : &y, cosine ? &y : nullptr);
    return y;
}

// sin x (cosine false) or cos x (cosine true) for 2^20 <= |x|, NaN and infinities
// included. Apart from the common paths, since the long reduction's result comes back in
// memory; in the portable form, which gives the same values.
template <bool cosine>
[[gnu::noinline]] double sin_or_cos_huge(double x)
{
    if ((std::bit_cast<uint64_t>(x) & abs_mask) >= bits_inf) [[unlikely]]
        return x - x;
    const reduced r = reduce_long(x);
    const double y = r.k == no_quadrant ? not_rounded : eval_one<cosine, false, false>(r);
    return y == y ? y : accurate_one<cosine>(x);
}

// sin x (cosine false) or cos x (cosine true), for any double; inlined into each form's
// entry point, so that the FMA form's fused operations are compiled for its target.
template <bool cosine, bool fma>
[[gnu::always_inline]] inline double sin_or_cos(double x)
{
    const uint64_t ax = std::bit_cast<uint64_t>(x) & abs_mask;
    double y;
    if (ax - bits_2m27 < bits_1p5 - bits_2m27) [[likely]] {
        y = eval_one<cosine, true, fma>(unreduced(x));
    } else if (ax < bits_2p20) {
        if (ax < bits_2m27)
            return cosine ? 1.0 : ax < bits_min_normal ? x * 0x1.fffffffffffffp-1 : x;
        y = ax < bits_2p25 ? eval_one<cosine, false, fma>(reduce_short<fma, true>(x))
                           : eval_one<cosine, false, fma>(reduce_short<fma>(x));
    } else {
        return sin_or_cos_huge<cosine>(x);
    }
    if (y == y) [[likely]]
        return y;
    return accurate_one<cosine>(x);
}

// s and c from f, by the rounding test, or by the accurate path where it fails.
[[gnu::always_inline]] inline void finish(double x, const both_unsigned& f, double& s, double& c)
{
    const bool s_ok = rounds_to_hi(f.s.hi, f.s.lo, f.s_err);
    const bool c_ok = rounds_to_hi(f.c.hi, f.c.lo, f.c_err);
    s = f.s.hi * f.s_sign;
    c = f.c.hi * f.c_sign;
    if (!(s_ok && c_ok)) [[unlikely]]
        sin_cos_detail::accurate(x, s_ok ? nullptr : &s, c_ok ? nullptr : &c);
}

// sin x and cos x for 2^20 <= |x|, as sin_or_cos_huge.
[[gnu::noinline]] void sin_and_cos_huge(double x, double& s, double& c)
{
    if ((std::bit_cast<uint64_t>(x) & abs_mask) >= bits_inf) [[unlikely]] {
        s = c = x - x;
        return;
    }
    const reduced r = reduce_long(x);
    if (r.k == no_quadrant) [[unlikely]] {
        sin_cos_detail::accurate(x, &s, &c);
        return;
    }
    finish(x, eval_both<false, false>(r), s, c);
}

// sin x and cos x, for any double; inlined as sin_or_cos.
template <bool fma>
[[gnu::always_inline]] inline void sin_and_cos(double x, double& s, double& c)
{
    const uint64_t ax = std::bit_cast<uint64_t>(x) & abs_mask;
    // 2^-27 <= |x| < 1.5, where latitudes mostly lie, in one comparison.
    if (ax - bits_2m27 < bits_1p5 - bits_2m27) [[likely]] {
        finish(x, eval_both<true, fma>(unreduced(x)), s, c);
        return;
    }
    if (ax >= bits_2p20) {
        sin_and_cos_huge(x, s, c);
        return;
    }
    // The range test above wraps for ax below 2^-27, which cppcheck does not follow.
    // cppcheck-suppress knownConditionTrueFalse
    if (ax < bits_2m27) {
        s = ax < bits_min_normal ? x * 0x1.fffffffffffffp-1 : x;
        c = 1.0;
        return;
    }
    if (ax < bits_2p25)
        finish(x, eval_both<false, fma>(reduce_short<fma, true>(x)), s, c);
    else
        finish(x, eval_both<false, fma>(reduce_short<fma>(x)), s, c);
}

}  // namespace

namespace sin_cos_detail {

namespace {

template <bool fma>
[[gnu::always_inline]] inline bool fast_in(double x, fast_result& out)
{
    const uint64_t ax = std::bit_cast<uint64_t>(x) & abs_mask;
    if (ax < bits_2m27 || ax >= bits_inf)
        return false;
    const reduced r = ax < bits_1p5 ? unreduced(x) : ax < bits_2p20 ? reduce_short<fma>(x) : reduce_long(x);
    if (r.k == no_quadrant)
        return false;
    const both_unsigned f = ax < bits_1p5 ? eval_both<true, fma>(r) : eval_both<false, fma>(r);
    out = {{f.s.hi * f.s_sign, f.s.lo * f.s_sign}, {f.c.hi * f.c_sign, f.c.lo * f.c_sign}, f.s_err, f.c_err};
    return true;
}

#if XYZ2GEO_FMA_FORM
XYZ2GEO_FMA_TARGET bool fast_fma(double x, fast_result& out) { return fast_in<true>(x, out); }
#endif

}  // namespace

bool fast(double x, fast_result& out) noexcept
{
#if XYZ2GEO_FMA_FORM
    if (forms::fma_in_use())
        return fast_fma(x, out);
#endif
    return fast_in<false>(x, out);
}

}  // namespace sin_cos_detail

double forms::detail::sin_portable(double x) noexcept { return sin_or_cos<false, false>(x); }

double forms::detail::cos_portable(double x) noexcept { return sin_or_cos<true, false>(x); }

void forms::detail::sincos_portable(double x, double& s, double& c) noexcept { sin_and_cos<false>(x, s, c); }

#if XYZ2GEO_FMA_FORM
XYZ2GEO_FMA_TARGET double forms::detail::sin_fma(double x) noexcept { return sin_or_cos<false, true>(x); }

XYZ2GEO_FMA_TARGET double forms::detail::cos_fma(double x) noexcept { return sin_or_cos<true, true>(x); }

XYZ2GEO_FMA_TARGET void forms::detail::sincos_fma(double x, double& s, double& c) noexcept
{
    sin_and_cos<true>(x, s, c);
}
#endif

}  // namespace xyz2geo::math
