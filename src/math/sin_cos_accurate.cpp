// The accurate path of the sine and cosine: 256-bit fixed point, for any finite argument.
// SPDX-License-Identifier: MIT
//
// Reduction (Payne and Hanek): |x| = m 2^e with m a 53-bit integer. Of 2/pi only the
// words whose product with m 2^e is not a multiple of 4 matter; six words from there give
// |x| 2/pi = n + f, f in [0, 1), to 256 bits after the point, with an error below 2^-255.9
// (the truncation to 256 bits, and the words left out, below m 2^-sh <= 2^-266). With f
// folded into [-1/2, 1/2] (n then rounded up), r = f pi/2 and |r| <= pi/4 carries an error
// below 2^-253.5.
//
// Evaluation: sin r = r - r (r^2 P(r^2)) and cos r = 1 - r^2 Q(r^2), with P and Q the
// Taylor series of (r - sin r)/r^3 and (1 - cos r)/r^2 up to the terms r^58, whose
// remainder is below 2^-290 for |r| <= pi/4. The coefficients floor(2^256/n!) are exact
// (successive floor divisions give the floor of the quotient by the product), and every
// partial sum of Horner's rule stays in [0, 1) since the terms alternate and decrease.
// Each product truncates below 2^-256; the errors of the Horner steps shrink by r^2 <= 0.62
// from one step to the next, so the evaluation adds less than 2^-252, and the result is
// within 2^-248 of the exact value with room to spare.
//
// Rounding: the nearest double of the value minus 2^-248 and of the value plus 2^-248
// agree unless the exact result lies within 2^-248 of a midpoint between doubles. The
// results here have |y| >= 2^-62: no double comes closer than 2^-60.9 to a nonzero
// multiple of pi/2 (the closest is 6381956970095103 2^797; J.-M. Muller, Elementary
// Functions, chapter 11, after Kahan and McDonald), and for |x| < 2^20 the reduced
// argument is x itself (at least 2^-27) or such a distance. So the value is known to
// 2^-186 relative: it decides every rounding whose exact value has fewer than 132 equal
// bits after the rounding bit. The hardest cases known need far less: V. Lefevre and
// J.-M. Muller, "Worst cases for correct rounding of the elementary functions in double
// precision" (ARITH 15, 2001), and Lefevre's later data for sin on [0, pi], at most 59
// equal bits. The worst-case searches of the CORE-MATH project (BaCSeL) cover cos on
// 0 < x < 2048 and sin on 0 < x < 2048 and 2^1023 < x < 2^1024, listing every case with
// 43 equal bits or more; among N arguments about log2 N equal bits are the most to expect,
// some 64 here. Where no search reaches (sin on [2048, 2^1023], cos above 2048), some 2^62
// arguments against runs of 132 bits leave a chance near 2^-70 of an undecided case;
// should one occur, the undecided counter records it and the nearest double of the value
// is returned.
#include <atomic>
#include <bit>
#include <cstdint>

#include "sin_cos_internal.hpp"
#include "sin_cos_tables.hpp"
#include "u128.hpp"

namespace xyz2geo::math::sin_cos_detail {

namespace {

using std::uint64_t;

std::atomic<uint64_t> accurate_count{0};
std::atomic<uint64_t> undecided_count{0};

// A number in [0, 1): the sum of w[i] 2^(-64 (i + 1)).
struct fixed {
    uint64_t w[4];
};

// a b, truncated to 256 bits (below the exact product by less than 2^-256).
fixed mul(const fixed& a, const fixed& b)
{
    uint64_t p[8] = {};
    for (int i = 3; i >= 0; --i) {
        u128 carry = 0;
        for (int j = 3; j >= 0; --j) {
            const u128 t = static_cast<u128>(a.w[i]) * b.w[j] + p[i + j + 1] + carry;
            p[i + j + 1] = static_cast<uint64_t>(t);
            carry = t >> 64;
        }
        p[i] = static_cast<uint64_t>(carry);
    }
    return {{p[0], p[1], p[2], p[3]}};
}

// a - b for a >= b.
fixed sub(const fixed& a, const fixed& b)
{
    fixed d;
    uint64_t borrow = 0;
    for (int i = 3; i >= 0; --i) {
        const uint64_t t = a.w[i] - b.w[i];
        const uint64_t b1 = a.w[i] < b.w[i];
        d.w[i] = t - borrow;
        borrow = b1 | (t < borrow);
    }
    return d;
}

// 2^256 - a, for 0 < a: the complement 1 - a of a fraction.
fixed complement(const fixed& a)
{
    fixed d;
    uint64_t carry = 1;
    for (int i = 3; i >= 0; --i) {
        d.w[i] = ~a.w[i] + carry;
        carry = carry && d.w[i] == 0;
    }
    return d;
}

// floor(2^256 / n!) for n = first, first + 2, ..., as 29 fixed-point coefficients: the
// quotient by n! is the quotient by 2, then by 3, ..., each floored.
struct coefficients {
    fixed c[29];
};

constexpr coefficients taylor(int first)
{
    coefficients out{};
    fixed v{{uint64_t{1} << 63, 0, 0, 0}};  // 1/2!
    for (int n = 3; n <= first + 57; ++n) {
        if (n - 1 >= first && (n - 1 - first) % 2 == 0)
            out.c[(n - 1 - first) / 2] = v;
        u128 rem = 0;
        for (int i = 0; i < 4; ++i) {
            const u128 cur = (rem << 64) | v.w[i];
            v.w[i] = static_cast<uint64_t>(cur / static_cast<unsigned>(n));
            rem = cur % static_cast<unsigned>(n);
        }
    }
    return out;
}

// 1/3!, 1/5!, ..., 1/59! and 1/2!, 1/4!, ..., 1/58!.
constexpr coefficients sin_coefficients = taylor(3);
constexpr coefficients cos_coefficients = taylor(2);

// c[0] - r2 (c[1] - r2 (c[2] - ...)).
fixed horner(const coefficients& k, const fixed& r2)
{
    fixed p = k.c[28];
    for (int i = 27; i >= 0; --i)
        p = sub(k.c[i], mul(r2, p));
    return p;
}

// |x| 2/pi = n + f with f in [-1/2, 1/2): the quadrant n mod 4, |f| pi/2 and the sign of f.
struct reduced {
    fixed r;
    unsigned quadrant;
    bool negative;
};

reduced reduce(double ax)
{
    const uint64_t b = std::bit_cast<uint64_t>(ax);
    const uint64_t m = (b & 0x000fffffffffffff) | (uint64_t{1} << 52);
    const int e = static_cast<int>(b >> 52) - 1075;  // ax = m 2^e, ax normal
    // Word i of 2/pi times m 2^e is a multiple of 2^(e - 64 (i + 1)): of 4 when i < i0.
    const int i0 = e > 65 ? (e - 2) / 64 : 0;
    uint64_t prod[9] = {};
    u128 carry = 0;
    for (int l = 5; l >= 0; --l) {
        const u128 t = static_cast<u128>(m) * sin_cos_tables::two_over_pi[i0 + l] + carry;
        prod[5 - l] = static_cast<uint64_t>(t);
        carry = t >> 64;
    }
    prod[6] = static_cast<uint64_t>(carry);
    // prod holds |x| 2/pi (mod 4) with sh bits after the point, 319 <= sh <= 463.
    const int sh = 64 * (i0 + 6) - e;
    reduced out;
    out.quadrant = static_cast<unsigned>(bits_at(prod, sh)) & 3;
    fixed f{{bits_at(prod, sh - 64), bits_at(prod, sh - 128), bits_at(prod, sh - 192),
             bits_at(prod, sh - 256)}};
    out.negative = (f.w[0] >> 63) != 0;
    if (out.negative) {
        out.quadrant = (out.quadrant + 1) & 3;
        f = complement(f);
    }
    // r = 2 (|f| pi/4), with |f| pi/4 < 1/2.
    fixed r = mul(f, fixed{{sin_cos_tables::pi_over_4[0], sin_cos_tables::pi_over_4[1],
                            sin_cos_tables::pi_over_4[2], sin_cos_tables::pi_over_4[3]}});
    for (int i = 0; i < 3; ++i)
        r.w[i] = (r.w[i] << 1) | (r.w[i + 1] >> 63);
    r.w[3] <<= 1;
    out.r = r;
    return out;
}

// The double nearest v, for 2^-190 < v < 1.
double nearest(const fixed& v)
{
    int i = 0;
    while (v.w[i] == 0)
        ++i;
    const int lz = std::countl_zero(v.w[i]);
    const uint64_t next = i + 1 < 4 ? v.w[i + 1] : 0;
    const uint64_t top = lz == 0 ? v.w[i] : (v.w[i] << lz) | (next >> (64 - lz));
    bool sticky = (top & 0x3ff) != 0 || (lz != 0 && (next << lz) != 0);
    for (int k = i + 2; k < 4; ++k)
        sticky = sticky || v.w[k] != 0;
    uint64_t mant = top >> 11;
    if (((top >> 10) & 1) != 0 && (sticky || (mant & 1) != 0))
        ++mant;
    // The leading bit has weight 2^-(64 i + lz + 1); mant holds 53 bits from it.
    const int exponent = -(64 * i + lz + 53);
    return static_cast<double>(mant) * std::bit_cast<double>(static_cast<uint64_t>(1023 + exponent) << 52);
}

// The double nearest the exact value known to lie within 2^-248 of v.
double round_checked(const fixed& v)
{
    constexpr fixed delta{{0, 0, 0, uint64_t{1} << 8}};
    fixed up = v;
    uint64_t carry = delta.w[3];
    for (int i = 3; i >= 0 && carry != 0; --i) {
        up.w[i] += carry;
        carry = up.w[i] < carry;
    }
    const double lo = nearest(sub(v, delta));
    const double result = nearest(v);
    if (lo != nearest(up))
        undecided_count.fetch_add(1, std::memory_order_relaxed);
    return result;
}

}  // namespace

void accurate(double x, double* s, double* c) noexcept
{
    accurate_count.fetch_add(1, std::memory_order_relaxed);
    const uint64_t bx = std::bit_cast<uint64_t>(x);
    const reduced red = reduce(std::bit_cast<double>(bx & 0x7fffffffffffffff));
    const fixed r2 = mul(red.r, red.r);
    // The sine of the reduced argument is wanted for odd quadrants of the cosine and even
    // ones of the sine.
    const bool s_wants_sin = (red.quadrant & 1) == 0;
    double sin_r = 0, cos_r = 0;
    if ((s && s_wants_sin) || (c && !s_wants_sin))
        sin_r = round_checked(sub(red.r, mul(red.r, mul(r2, horner(sin_coefficients, r2)))));
    if ((s && !s_wants_sin) || (c && s_wants_sin))
        cos_r = round_checked(complement(mul(r2, horner(cos_coefficients, r2))));
    if (red.negative)
        sin_r = -sin_r;
    // sin(n pi/2 + r) and cos(n pi/2 + r) by the quadrant n mod 4.
    double sv, cv;
    switch (red.quadrant) {
    case 0: sv = sin_r, cv = cos_r; break;
    case 1: sv = cos_r, cv = -sin_r; break;
    case 2: sv = -sin_r, cv = -cos_r; break;
    default: sv = -cos_r, cv = sin_r; break;
    }
    if (s)
        *s = (bx >> 63) != 0 ? -sv : sv;
    if (c)
        *c = cv;
}

std::uint64_t accurate_calls() noexcept { return accurate_count.load(std::memory_order_relaxed); }
std::uint64_t undecided_roundings() noexcept { return undecided_count.load(std::memory_order_relaxed); }

}  // namespace xyz2geo::math::sin_cos_detail
