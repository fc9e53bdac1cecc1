// The correctly rounded arc tangent of y / x in the quadrant of the point (x, y).
// SPDX-License-Identifier: MIT
//
// Domain: every pair of doubles. Claim: the double nearest the exact angle, in
// [-pi, pi] with pi the double nearest pi, and C's Annex F values for zeros, infinities
// and NaN. The exact angle is irrational for every pair of finite nonzero doubles (atan
// of a nonzero rational is transcendental, and so is the angle plus any multiple of
// pi / 2), so it is never a rounding boundary and the rounding is always decidable.
//
// Reduction: with n = min(|x|, |y|) and d = max(|x|, |y|), the angle is A = atan(z),
// z = n / d in [0, 1], or pi/2 - A, pi - A or pi/2 + A by octant, with the sign of y.
// Then A = atan(c) + atan(u) for c = i / 128 near z and u = (n - c d) / (d + c n),
// |u| <= 0x1.12p-8; atan(c) comes from a table and atan(u) = u + u^3 Q(u^2) from a
// Sollya polynomial (atan_tables.hpp, made by gen/make_atan_tables.sh).
//
// Paths, each with its bound below: ratios under 2^-55 are decided exactly from the
// integer quotient; the fast path evaluates in double-double arithmetic and returns when
// its error bound cannot straddle a rounding boundary; otherwise the accurate path
// recomputes the angle from the exact integer ratio in fixed point, doubling the
// precision until the rounding is decided, up to 1024 bits. About one random pair in 10^7
// takes the accurate path, which costs a few microseconds at 128 bits.
//
// Exceptions: no invalid, division-by-zero or overflow flag for any pair but a signalling
// NaN. Results below 2^-1022 (|y| tiny against x > 0) raise underflow and inexact, as
// IEEE arithmetic flags a tiny inexact result; the exact zeros of Annex F raise nothing.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "atan2_internal.hpp"
#include "atan_tables.hpp"
#include "crmath.hpp"
#include "dd.hpp"
#include "forms.hpp"
#include "multi.hpp"

namespace xyz2geo::math {

namespace detail {
constinit atan2_counters atan2_stats{};
}

// One counter for each round, from 2 fraction limbs to the cap.
static_assert(std::size_t{2} << (std::extent_v<decltype(detail::atan2_counters::rounds)> - 1) ==
              multi::max_fraction_limbs);

namespace {

using multi::u128;
using namespace atan_data;

constexpr std::uint64_t magnitude_mask = 0x7fffffffffffffff;

double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }
std::uint64_t to_bits(double v) { return std::bit_cast<std::uint64_t>(v); }
double with_sign(double v, bool negative) { return negative ? -v : v; }
double magnitude_of(double v) { return from_bits(to_bits(v) & magnitude_mask); }

// 2^e for -1074 <= e <= 1023, subnormal below -1022.
double power_of_two(int e)
{
    if (e < -1022)
        return from_bits(std::uint64_t{1} << (e + 1074));
    return from_bits(static_cast<std::uint64_t>(e + 1023) << 52);
}

// A positive finite double as m 2^e with 2^52 <= m < 2^53, subnormals included.
struct parts {
    std::uint64_t m;
    int e;
};
parts decompose(double v)
{
    const std::uint64_t b = std::bit_cast<std::uint64_t>(v);
    const int biased = static_cast<int>(b >> 52);
    const std::uint64_t fraction = b & 0xfffffffffffff;
    if (biased != 0)
        return {fraction | std::uint64_t{1} << 52, biased - 1075};
    const int shift = std::countl_zero(fraction) - 11;
    return {fraction << shift, -1074 - shift};
}

// Raises the underflow (and inexact) flag, as a tiny inexact result does in IEEE
// arithmetic, for the results below 2^-1022 that are built exactly from integers.
void raise_underflow()
{
    volatile double least_normal = 0x1p-1022;
    least_normal = least_normal * least_normal;
}

// Zeros, infinities and NaN, with the values of C's Annex F.
double special(double y, double x)
{
    if (y != y || x != x)
        return y + x;
    const bool y_negative = to_bits(y) >> 63;
    const bool x_negative = to_bits(x) >> 63;
    if (y == 0.0)
        return x_negative ? with_sign(pi.hi, y_negative) : y;
    if (x == 0.0)
        return with_sign(half_pi.hi, y_negative);
    const double inf = __builtin_inf();
    if (y == inf || y == -inf) {
        if (x == inf || x == -inf)
            return with_sign(x_negative ? three_quarter_pi : quarter_pi, y_negative);
        return with_sign(half_pi.hi, y_negative);
    }
    return x_negative ? with_sign(pi.hi, y_negative) : with_sign(0.0, y_negative);
}

// Octants: 0 for A, 1 for pi/2 - A, 2 for pi - A, 3 for pi/2 + A.
constexpr dd base_of[4] = {{0.0, 0.0}, half_pi, pi, half_pi};
constexpr double sign_of[4] = {1.0, -1.0, -1.0, 1.0};

// The angle's magnitude for z = n / d < 2^-55, n and d positive finite.
//
// pi/2 and pi lie 0.276 ulp above their doubles, so pi/2 - z, pi - z and pi/2 + z with
// z < 2^-55 = ulp(pi/2) / 8 round to those doubles. In octant 0, z - z^3/3 < atan z < z,
// and z is at least z 2^-108 away from every rounding boundary other than itself: with
// n = mn 2^en and d = md 2^ed, a boundary b (an odd multiple of half an ulp at z) gives
// z - b = (n - b d) / d, a nonzero multiple of 2^(en - 54) over d < 2^(ed + 53). Since
// z^3/3 < z 2^-110, atan z rounds as z does, with a boundary itself going down: z is
// rounded from its integer quotient, at subnormal precision where it is that small.
double tiny_ratio(double n, double d, int octant)
{
    if (octant != 0)
        return octant == 2 ? pi.hi : half_pi.hi;
    const parts pn = decompose(n);
    const parts pd = decompose(d);
    // z = (q + f) 2^e0 with q = floor(mn 2^64 / md) in (2^63, 2^65) and 0 <= f < 1.
    const u128 numerator = u128{pn.m} << 64;
    const u128 q = numerator / pd.m;
    const bool exact = numerator % pd.m == 0;
    const int length = (q >> 64) != 0 ? 65 : 64;
    const int e0 = pn.e - pd.e - 64;
    const int last = std::max(e0 + length - 53, -1074);  // the exponent of the result's ulp
    const int drop = last - e0;                           // at least length - 53
    double r = 0.0;
    if (drop <= length) {  // otherwise z < 2^(last - 1), below half the least subnormal
        u128 kept = q >> drop;
        const u128 rest = q - (kept << drop);
        const u128 half = u128{1} << (drop - 1);
        if (rest > half || (rest == half && !exact))
            ++kept;
        r = static_cast<double>(static_cast<std::uint64_t>(kept)) * power_of_two(last);
    }
    if (r < 0x1p-1022)
        raise_underflow();
    return r;
}

// atan(p / q) for integers 0 < p <= q < 2^16, added to sum; returns the error bound in
// ulps of sum. Euler's series: atan x = sum of a_k, a_0 = x / (1 + x^2) = p q / (p^2 + q^2),
// a_k = a_(k-1) (2k / (2k + 1)) y with y = p^2 / (p^2 + q^2) <= 1/2. Each a_k is the
// exact product by 2k p^2 truncated by one division, so its error e_k < e_(k-1) / 2 + 1
// stays below 2 ulps; the sum of K nonzero terms errs by under 2K, and the terms from the
// first zero one on (each true one below 2 ulps, falling by half) add under 4.
std::uint64_t add_atan_ratio(multi::fixed& sum, std::uint64_t p, std::uint64_t q)
{
    const std::uint64_t p2 = p * p;
    const std::uint64_t s = p2 + q * q;
    multi::fixed a = multi::quotient(u128{p} * q, s, sum.fraction_limbs());
    std::uint64_t k = 0;
    while (!a.is_zero()) {
        sum += a;
        ++k;
        a.mul_small(2 * k * p2);
        a.div_small((2 * k + 1) * s);
    }
    return 2 * k + 4;
}

// atan(P / Q) for 0 <= P / Q <= 0x1.12p-8 and Q < 2^127, as pos - neg (the Taylor
// series' terms of each sign, added to pos and neg); returns the error bound in ulps.
// t_0 = P / Q and s = t_0^2 are truncated (s by under 2 t_0 + 1 < 1.01 ulps), each
// t_k = t_(k-1) s too, so t_k errs by under 1.01 u^(2k-1) + 2^-15 e_(k-1) + 1 < 1.02;
// dividing by 2k + 1 adds under 1. K nonzero terms err by under 2.02 K, the alternating
// rest by under 1.02: at most 3K + 2 in all.
std::uint64_t add_atan_small(multi::fixed& pos, multi::fixed& neg, u128 P, u128 Q)
{
    multi::fixed t = multi::quotient(P, Q, pos.fraction_limbs());
    const multi::fixed s = multi::mul(t, t);
    std::uint64_t k = 0;
    while (!t.is_zero()) {
        multi::fixed term = t;
        term.div_small(2 * k + 1);
        (k % 2 == 0 ? pos : neg) += term;
        t = multi::mul(t, s);
        ++k;
    }
    return 3 * k + 2;
}

// The angle's magnitude from the exact ratio n / d (2^-56 <= n / d <= 1, both normal),
// with the fast path's i (so |u| <= 0x1.12p-8), in fixed point with 128, 256, 512 and
// 1024 fraction bits until the rounding is decided. Each round sums the error bounds of
// its series (in ulps of the working precision) and stops when both ends of the interval
// round to the same double. Every number lives on this stack, some 2 KiB in all; the
// last round is the cap of multi.hpp, where the error bound stays below 2^14 ulps
// (2^-1010), and its value's nearest double is returned whether or not the bound
// decides it (multi.hpp says why that is safe).
double accurate(double n, double d, int i, int octant)
{
    detail::atan2_stats.accurate.fetch_add(1, std::memory_order_relaxed);
    const parts pn = decompose(n);
    const parts pd = decompose(d);
    // z = N / D exactly, D < 2^109; u = (128 N - i D) / (128 D + i N) = +-P / Q, Q < 2^117.
    const u128 N = pn.m;
    const u128 D = u128{pd.m} << (pd.e - pn.e);
    const u128 a = 128 * N;
    const u128 b = static_cast<std::uint64_t>(i) * D;
    const bool u_negative = a < b;
    const u128 P = u_negative ? b - a : a - b;
    const u128 Q = 128 * D + static_cast<std::uint64_t>(i) * N;

    for (std::size_t limbs = 2, round = 0;; limbs *= 2, ++round) {
        detail::atan2_stats.rounds[round].fetch_add(1, std::memory_order_relaxed);
        multi::fixed angle(limbs);
        std::uint64_t error = 0;
        if (i != 0)
            error += add_atan_ratio(angle, static_cast<std::uint64_t>(i), 128);
        multi::fixed pos(limbs);
        multi::fixed neg(limbs);
        error += add_atan_small(pos, neg, P, Q);
        // A = atan(i / 128) +- atan(|u|), positive: when u < 0, i >= 1 and atan(1/128)
        // exceeds |atan u|.
        if (u_negative) {
            angle += neg;
            angle -= pos;
        } else {
            angle += pos;
            angle -= neg;
        }
        if (octant != 0) {
            // pi / 4 = 4 atan(1/5) - atan(1/239) (Machin); the base is 2 or 4 times it.
            multi::fixed base(limbs);
            multi::fixed rest(limbs);
            const std::uint64_t e5 = add_atan_ratio(base, 1, 5);
            const std::uint64_t e239 = add_atan_ratio(rest, 1, 239);
            base.mul_small(4);
            base -= rest;
            const std::uint64_t m = octant == 2 ? 4 : 2;
            base.mul_small(m);
            error += m * (4 * e5 + e239);
            if (octant == 3) {
                angle += base;
            } else {
                base -= angle;
                angle = base;
            }
        }
        multi::fixed low = angle;
        multi::fixed high = angle;
        low.sub_ulps(error);
        high.add_ulps(error);
        const double r = multi::to_double(low);
        if (r == multi::to_double(high))
            return r;
        if (limbs == multi::max_fraction_limbs) {
            detail::atan2_stats.undecided.fetch_add(1, std::memory_order_relaxed);
            return multi::to_double(angle);
        }
    }
}

// The low 7 bits of a normal double's significand cleared: hi times any c = i / 128
// (i <= 128, at most 7 significant bits) is exact, and so is the rest d - hi times c.
dd cut7(double v)
{
    const double hi = from_bits(std::bit_cast<std::uint64_t>(v) & ~std::uint64_t{0x7f});
    return {hi, v - hi};
}

// How the fast path finds i: from the quotient; without it when d is 1; or, when n is 1
// and the angle lies in an odd octant (atan2(t, 1) for |t| > 1), from d's bits by the
// table below, with no division.
enum class pick { quotient, d_is_1, n_is_1 };

// The table entry i for z = 1 / d, d >= 1, read from d's exponent e and its leading
// 11 - e fraction bits while e <= 7; for e >= 8 (z <= 1/256) i is 0. Cell j of binade e
// holds the d in [2^e (1 + j 2^(e-11)), 2^e (1 + (j + 1) 2^(e-11))), over which 128 z
// moves by at most 2^-4, and its i is the integer nearest the middle of that range (one
// less in the last cell before 256). The table is built and checked at compile time: on
// every cell, |128 z - i| <= 0x1.12p-1 - 2^-20 (so |z - c| <= 0x1.12p-8 with room for
// the roundings of the check), and c <= 2z when i >= 1, the two properties that the
// bounds below take from i.
struct index_table {
    unsigned char i[4096];
};

constexpr index_table make_index_table()
{
    index_table t{};
    for (int e = 0; e <= 8; ++e) {
        const int bits = 11 - e;
        const int cells = 1 << bits;
        const int offset = 4096 - (1 << (12 - e));
        for (int j = 0; j < cells; ++j) {
            int i = 0;
            if (e < 8) {
                const double scale = static_cast<double>(1 << e);
                const double lo = scale * (1.0 + static_cast<double>(j) / cells);
                const double hi = scale * (1.0 + static_cast<double>(j + 1) / cells);
                const double z_max = 128.0 / lo;
                const double z_min = 128.0 / hi;
                // The nearest integer, or the one below it where that fails c <= 2z (in
                // the last cell before 256, where z comes down to 1/256).
                const double room = 0x1.12p-1 - 0x1p-20;
                const auto valid = [&](int k) {
                    return z_max - k <= room && k - z_min <= room && (k == 0 || k <= 2 * z_min - 0x1p-20);
                };
                const double middle = (z_max + z_min) / 2;
                i = static_cast<int>(middle);  // middle >= 0: the integer below it
                if (middle - i >= 0.5)
                    ++i;
                if (!valid(i))
                    --i;
                // A cell without a valid entry ends the table's constant evaluation:
                // abort is no constant expression, so the build fails here (a throw
                // would do the same, but the WebAssembly build has no exceptions).
                if (!valid(i))
                    std::abort();
            }
            t.i[offset + j] = static_cast<unsigned char>(i);
        }
    }
    return t;
}

constexpr index_table index_of_reciprocal = make_index_table();

// i for z = 1 / d, d >= 1 finite.
[[gnu::always_inline]] inline int reciprocal_index(double d)
{
    const std::uint64_t b = to_bits(d);
    const int e = std::min(static_cast<int>(b >> 52) - 1023, 8);
    const std::uint64_t fraction = b & 0xfffffffffffff;
    return index_of_reciprocal.i[4096 - (1 << (12 - e)) + static_cast<int>(fraction >> (41 + e))];
}

// The angle's magnitude for 2^-56 <= z = n / d <= 1, with 2^-400 <= d < 2^402; how says
// how i is found.
//
// Error bound, with u_r = 2^-53 and R the exact angle. In every octant |u| <= 1.01 |R|
// (octant 0 with i >= 1 has R >= atan(17/4096 - 2^-51)), and h, the first sum below,
// is within 2^-15 |R| of R; the bounds are relative to R.
// - c = i / 128 is the multiple of 1/128 nearest g = RN(RN(n - d/4096) RN(1/d)), or g =
//   RN(n - 1/4096) when d is 1, within 2^-51.4 of z - 1/4096 (the reciprocal waits for d
//   alone): -15/32 <= 128 z - i <= 17/32 up to 2^-44.4, so |z - c| <= 0x1.12p-8; and
//   c <= 2z when i >= 1. When n is 1 in an odd octant, i comes from the index table,
//   which gives |z - c| <= 0x1.12p-8 and c <= 2z when i >= 1 as well, and R >= pi/4
//   there, so the claims on |u| against |R| hold too. Then n - c d_hi (multiples of
//   ulp(n), at most n apart) is exact:
//   num = n - c d is exact, and den = s + den_l is within 2^-97.9 s of d + c n, with s =
//   RN(d + c n_hi) and |den_l| <= 2^-44.9 s.
// - uh = RN(num_h RN(1/s)) is within 2^-44.8 |u| of u; the residual num - uh den
//   (Dekker's product, Sterbenz's subtraction, then four roundings of terms below
//   2^-44.6 |num|, the product's error term p_lo last as it comes last) is within
//   2^-95.5 |num|, and ul, the residual times RN(1/s), within 2^-89.5 |u| of u - uh (1/s
//   in place of 1/den costs |den_l / s| times the residual, itself below 2^-44.7 |u|).
// - atan(uh + ul) = atan(uh) + ul (1 - uh^2 + uh^4) within |ul| (uh^6 + 2^-52) + |ul|^2,
//   below 2^-91 |u|; v = RN(residual RN(RN(1/s) f)), f the factor in double, has the two
//   products' roundings of RN(RN(residual RN(1/s)) f).
// - q = u3 P with w = RN(uh^2), u3 = RN(uh w) and P = RN(RN(q0 + RN(w q1)) + RN(w^2 q2))
//   (Estrin's scheme, for a shorter chain): u3 errs by under 2.001 u_r |u3|, P by under
//   1.0001 u_r |P| (the terms in w are below 2^-15.8 |q0|), the product by u_r: q is
//   within 4.001 u_r |q| of its exact value, whose relative error against atan(uh) - uh
//   is below 2^-53.99 (gen/atan.sollya; a test checks it): q errs by under 4.51 u_r |q|.
// - q joins the sum exactly; the table and pi/2, pi in double-double are within 2^-106
//   of their values, and the other roundings of the sum and of the rounding test (rest
//   -+ bound, then v, each below 2^-44.6 |R|) add under 2^-96 |R|. The small terms are
//   added in the order they come: v, the end of the longest chain (through Dekker's
//   product), last, after the bound.
// In all |R - (hh + rest + v)| < 4.51 u_r |q| + 2^-89.3 |R| < 0x1.4p-51 |q| + 2^-85 |h|,
// also after the bound's own rounding. The test takes |q| <= |u3| |P| (1 + u_r) <
// 0x1.5556p-2 |u3| (|P| exceeds |q0| by under 2^-34), so that the bound waits for u3 and
// not for q.
//
// The FMA form takes Dekker's product uh s_hi by a fused multiply-add: the same exact
// pair, so every value and the bound are the same.
template <bool fast_path, pick how, bool fma>
[[gnu::always_inline]] inline double fast(double n, double d, int octant)
{
    constexpr bool unit_d = how == pick::d_is_1;
    int i;
    double c;
    if constexpr (how == pick::n_is_1) {
        i = reciprocal_index(d);
        c = static_cast<double>(i) * 0x1p-7;
    } else {
        // Adding 1.5 2^45, whose ulp is 1/128, rounds g to c and leaves i in the last bits.
        const double g = unit_d ? n - 0x1p-12 : (n - d * 0x1p-12) * (1.0 / d);
        const double shifted = g + 0x1.8p45;
        i = static_cast<int>(to_bits(shifted) & 0xff);
        c = shifted - 0x1.8p45;
    }
    const dd ds = cut7(d);
    const dd ns = cut7(n);
    const dd s = fast_two_sum(d, c * ns.hi);
    const double den_l = s.lo + c * ns.lo;

    // u is computed with the octant's sign, so the sums below need no products by it.
    const double sigma = sign_of[octant];
    const dd num = unit_d ? dd{sigma * (n - c * ds.hi), 0.0}
                          : two_sum(sigma * (n - c * ds.hi), sigma * -(c * ds.lo));
    const double inv = 1.0 / s.hi;
    const double uh = num.hi * inv;
    const dd p = fma ? two_prod_fma(uh, s.hi) : two_prod(uh, s.hi);
    const double residual = ((num.hi - p.hi) + (num.lo - uh * den_l)) - p.lo;

    const double w = uh * uh;
    const double u3 = uh * w;
    const double q = u3 * ((atan_data::q[0] + w * atan_data::q[1]) + (w * w) * atan_data::q[2]);
    // v = ul (1 - w + w^2) with ul = residual inv, the factor joined to inv before the
    // residual is known.
    const double v = residual * (inv * (1.0 - w * (1.0 - w)));

    const dd& table = atan_table[i];
    const dd& base = base_of[octant];
    const dd a = fast_two_sum(base.hi, sigma * table.hi);
    const double a_lo = (a.lo + sigma * table.lo) + base.lo;
    const dd h = fast_two_sum(a.hi, uh);
    const dd hh = fast_two_sum(h.hi, q);
    const double rest = (h.lo + a_lo) + hh.lo;

    // The ends of the interval hh + rest + v -+ bound, with v, which comes last, added last.
    const double bound = 0x1.aacp-53 * magnitude_of(u3) + 0x1p-85 * magnitude_of(h.hi);
    const double left = hh.hi + ((rest - bound) + v);
    if (fast_path && left == hh.hi + ((rest + bound) + v))
        return left;
    return accurate(n, d, i, octant);
}

// The angle's magnitude for |y|, |x| positive finite: n <= d, with en and ed the biased
// exponents of n and d.
template <bool fast_path, bool fma>
[[gnu::always_inline]] inline double magnitude(double n, double d, int en, int ed, int octant)
{
    // One unsigned test for 623 <= ed <= 1423; with it, ed - en <= 55 keeps n normal.
    if (static_cast<unsigned>(ed - 623) > 800 || ed - en > 55) [[unlikely]] {
        const parts pn = decompose(n);
        const parts pd = decompose(d);
        if (pn.e - pd.e <= -56)
            return tiny_ratio(n, d, octant);
        // Both scaled by the power of two that puts d in [2, 4), subnormals included; n /
        // d >= 2^-56 keeps n normal. They are rebuilt from their bits, not multiplied, so
        // that no product a compiler might compute ahead of the test can overflow.
        constexpr std::uint64_t fraction = 0xfffffffffffff;
        const int exponent = pn.e - pd.e + 1024;  // above 1024 - 56
        const auto biased = static_cast<std::uint64_t>(exponent);
        n = from_bits(biased << 52 | (pn.m & fraction));
        d = from_bits(std::uint64_t{1024} << 52 | (pd.m & fraction));
    }
    // atan2(t, 1), the tangent of a latitude, needs no quotient for i: for |t| <= 1 d is
    // 1, for |t| > 1 n is 1 and the octant odd.
    if (d == 1.0)
        return fast<fast_path, pick::d_is_1, fma>(n, 1.0, octant);
    if (n == 1.0 && (octant & 1) != 0)
        return fast<fast_path, pick::n_is_1, fma>(1.0, d, octant);
    return fast<fast_path, pick::quotient, fma>(n, d, octant);
}

// atan2 itself, or with the accurate path in place of the fast one; inlined into each
// form's entry point, so that the FMA form's fused operations are compiled for its target.
template <bool fast_path, bool fma>
[[gnu::always_inline]] inline double angle(double y, double x)
{
    const std::uint64_t bx = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t ay = std::bit_cast<std::uint64_t>(y) & magnitude_mask;
    const std::uint64_t ax = bx & magnitude_mask;
    // Zeros wrap around to the top; infinities and NaN lie above the largest double.
    if (ay - 1 >= 0x7fefffffffffffff || ax - 1 >= 0x7fefffffffffffff) [[unlikely]]
        return special(y, x);
    const bool swap = ay > ax;
    const int octant = static_cast<int>(bx >> 63) * 2 + static_cast<int>(swap);
    const int ey = static_cast<int>(ay >> 52);
    const int ex = static_cast<int>(ax >> 52);
    // n and d are taken again in floating point (positive doubles order as their bits
    // do), so that the arithmetic does not wait for the integer unit; the same for the
    // sign, as the magnitude is never negative.
    const double my = std::fabs(y);
    const double mx = std::fabs(x);
    const double r = magnitude<fast_path, fma>(std::min(my, mx), std::max(my, mx), swap ? ex : ey,
                                          swap ? ey : ex, octant);
    return std::copysign(r, y);
}

}  // namespace

double forms::detail::atan2_portable(double y, double x) noexcept { return angle<true, false>(y, x); }

#if XYZ2GEO_FMA_FORM
XYZ2GEO_FMA_TARGET double forms::detail::atan2_fma(double y, double x) noexcept { return angle<true, true>(y, x); }
#endif

double detail::atan2_accurate(double y, double x) noexcept { return angle<false, false>(y, x); }

}  // namespace xyz2geo::math
