// The multi-limb fixed-point arithmetic: rounding to double, and products and quotients
// against MPFR.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "multi.hpp"

namespace {

using xyz2geo::math::multi::fixed;
using xyz2geo::math::multi::u128;

fixed make(std::vector<std::uint64_t> limbs)
{
    fixed v(limbs.size() - 1);
    for (std::size_t k = 0; k < limbs.size(); ++k)
        v.limb(k) = limbs[k];
    return v;
}

// v as an MPFR number, exactly.
void to_mpfr(mpfr_t r, const fixed& v)
{
    mpfr_set_ui(r, 0, MPFR_RNDN);
    for (std::size_t k = 0; k <= v.fraction_limbs(); ++k) {
        mpfr_t limb;
        mpfr_init2(limb, 64);
        mpfr_set_ui(limb, v.limb(k), MPFR_RNDN);
        mpfr_mul_2si(limb, limb, -64 * static_cast<long>(k), MPFR_RNDN);
        mpfr_add(r, r, limb, MPFR_RNDN);
        mpfr_clear(limb);
    }
}

TEST(Multi, ToDoubleRounds)
{
    constexpr std::uint64_t top = std::uint64_t{1} << 63;
    struct row {
        std::vector<std::uint64_t> limbs;
        double want;
    };
    const row rows[] = {
        {{0, 0, 0}, 0.0},
        {{1, 0, 0}, 1.0},
        {{3, top, 0}, 3.5},
        // 1 + 2^-53 is halfway: ties to even, down; anything below the tie's bit decides.
        {{1, 1ull << 11, 0}, 1.0},
        {{1, 1ull << 11, 1}, 0x1.0000000000001p0},
        {{1, (1ull << 11) | 1, 0}, 0x1.0000000000001p0},
        {{1, 3ull << 11, 0}, 0x1.0000000000002p0},
        {{1, (1ull << 11) - 1, ~0ull}, 1.0},
        // Rounding up carries into the next binade.
        {{1, ~0ull, ~0ull}, 2.0},
        // A leading one deep in the fraction, with the window across two limbs.
        {{0, 0, 1, top}, 0x1.8p-128},
        {{0, 0x1234, 0x56789abcdef01234, 0}, 0x1.23456789abcdfp-52},
        {{~0ull, 0, 0}, 0x1p64},
    };
    for (const row& r : rows)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(xyz2geo::math::multi::to_double(make(r.limbs))),
                  std::bit_cast<std::uint64_t>(r.want))
            << std::hexfloat << r.want;
}

// Products and quotients are the exact values truncated, below one ulp; sums,
// differences and small products and quotients are checked along the way, up to the
// largest size.
TEST(Multi, AgainstMpfr)
{
    using xyz2geo::math::multi::max_fraction_limbs;
    std::mt19937_64 random(5);
    mpfr_t a, b, r, e;
    mpfr_inits2(4096, a, b, r, e, static_cast<mpfr_ptr>(nullptr));
    for (int k = 0; k < 300; ++k) {
        const std::size_t n = k % 6 == 5 ? max_fraction_limbs : 1 + k % 5;
        fixed x(n), y(n);
        x.limb(0) = random() >> 40;
        y.limb(0) = random() >> 40;
        for (std::size_t j = 1; j <= n; ++j) {
            x.limb(j) = random();
            y.limb(j) = random();
        }
        to_mpfr(a, x);
        to_mpfr(b, y);

        // 0 <= a b - product < one ulp.
        to_mpfr(r, xyz2geo::math::multi::mul(x, y));
        mpfr_mul(e, a, b, MPFR_RNDN);
        mpfr_sub(e, e, r, MPFR_RNDN);
        mpfr_mul_2si(e, e, 64 * static_cast<long>(n), MPFR_RNDN);
        EXPECT_GE(mpfr_sgn(e), 0);
        EXPECT_LT(mpfr_cmp_ui(e, 1), 0);

        // (x + y) - y == x, and (x * m) / m == x.
        fixed s = x;
        s += y;
        s -= y;
        for (std::size_t j = 0; j <= n; ++j)
            ASSERT_EQ(s.limb(j), x.limb(j));
        const std::uint64_t m = (random() >> 30) | 1;
        fixed t = x;
        t.mul_small(m);
        t.div_small(m);
        for (std::size_t j = 0; j <= n; ++j)
            ASSERT_EQ(t.limb(j), x.limb(j));

        // 0 <= p / q - quotient < one ulp.
        const u128 q = (u128{random() >> 10} << 64) | random();
        const u128 p = q - 1 - ((u128{random() >> 12} << 64) | random()) % q;
        to_mpfr(r, xyz2geo::math::multi::quotient(p, q, n));
        mpfr_set_ui(a, static_cast<std::uint64_t>(p >> 64), MPFR_RNDN);
        mpfr_mul_2si(a, a, 64, MPFR_RNDN);
        mpfr_add_ui(a, a, static_cast<std::uint64_t>(p), MPFR_RNDN);
        mpfr_set_ui(b, static_cast<std::uint64_t>(q >> 64), MPFR_RNDN);
        mpfr_mul_2si(b, b, 64, MPFR_RNDN);
        mpfr_add_ui(b, b, static_cast<std::uint64_t>(q), MPFR_RNDN);
        mpfr_div(e, a, b, MPFR_RNDN);
        mpfr_sub(e, e, r, MPFR_RNDN);
        mpfr_mul_2si(e, e, 64 * static_cast<long>(n), MPFR_RNDN);
        EXPECT_GE(mpfr_sgn(e), 0);
        EXPECT_LT(mpfr_cmp_ui(e, 1), 0);
    }
    mpfr_clears(a, b, r, e, static_cast<mpfr_ptr>(nullptr));
}

}  // namespace
