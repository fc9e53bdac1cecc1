// atan2 against MPFR: special values, the program's ranges, the whole plane, hard cases,
// exception flags, how often the accurate path runs, and the tables bit for bit.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <span>
#include <utility>

#include "atan2_hard_cases.hpp"
#include "atan2_internal.hpp"
#include "atan_tables.hpp"
#include "crmath.hpp"
#include "mpfr_double.hpp"

namespace {

using xyz2geo::math::atan2;
namespace data = xyz2geo::math::atan_data;

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Checks atan2(y, x) bit for bit against MPFR; returns whether it matched.
bool matches(double y, double x)
{
    const double got = atan2(y, x);
    const double want = mpfr_double::atan2(y, x);
    if (bits(got) == bits(want))
        return true;
    ADD_FAILURE() << std::hexfloat << "atan2(" << y << ", " << x << ") = " << got
                  << ", correctly rounded " << want;
    return false;
}

constexpr double pi = 0x1.921fb54442d18p+1;
constexpr double half_pi = 0x1.921fb54442d18p+0;
constexpr double quarter_pi = 0x1.921fb54442d18p-1;
constexpr double three_quarter_pi = 0x1.2d97c7f3321d2p+1;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double least = std::numeric_limits<double>::denorm_min();

TEST(Atan2, SpecialValues)
{
    struct row {
        double y, x, want;
    };
    const row rows[] = {
        {0.0, 0.0, 0.0},          {-0.0, 0.0, -0.0},        {0.0, -0.0, pi},
        {-0.0, -0.0, -pi},        {0.0, 5.0, 0.0},          {-0.0, 5.0, -0.0},
        {0.0, -5.0, pi},          {-0.0, -5.0, -pi},        {0.0, inf, 0.0},
        {-0.0, inf, -0.0},        {0.0, -inf, pi},          {-0.0, -inf, -pi},
        {0.0, least, 0.0},        {-0.0, -least, -pi},      {5.0, 0.0, half_pi},
        {5.0, -0.0, half_pi},     {-5.0, 0.0, -half_pi},    {-5.0, -0.0, -half_pi},
        {least, -0.0, half_pi},   {-DBL_MAX, 0.0, -half_pi}, {inf, 0.0, half_pi},
        {-inf, -0.0, -half_pi},   {inf, inf, quarter_pi},   {-inf, inf, -quarter_pi},
        {inf, -inf, three_quarter_pi}, {-inf, -inf, -three_quarter_pi},
        {inf, 5.0, half_pi},      {inf, -5.0, half_pi},     {-inf, DBL_MAX, -half_pi},
        {5.0, inf, 0.0},          {-5.0, inf, -0.0},        {5.0, -inf, pi},
        {-5.0, -inf, -pi},        {least, -1.0, pi},        {-least, -DBL_MAX, -pi},
        {1.0, 1.0, quarter_pi},   {-1.0, -1.0, -three_quarter_pi},
        {DBL_MAX, DBL_MAX, quarter_pi}, {least, least, quarter_pi},
        {1e-300, 1e300, 0.0},     {-1e-300, 1e300, -0.0},
    };
    for (const row& r : rows) {
        EXPECT_EQ(bits(atan2(r.y, r.x)), bits(r.want)) << std::hexfloat << r.y << ", " << r.x;
        matches(r.y, r.x);
    }
    const double nans[][2] = {{nan, 1.0}, {1.0, nan}, {nan, nan}, {nan, inf}, {inf, nan},
                              {0.0, nan}, {nan, -0.0}};
    for (const auto& p : nans)
        EXPECT_TRUE(std::isnan(atan2(p[0], p[1]))) << p[0] << ", " << p[1];
}

// Just above and below the negative x axis the angle is pi - z for z = |y / x|, and pi
// lies 0.276 ulp above its double: every z below 0.776 ulp (2^-51.37), so every y of
// 2^-52 or less against x = -1, gives +-pi exactly, and no angle exceeds it.
TEST(Atan2, NearTheNegativeAxis)
{
    for (int k = 1; k <= 1074; ++k) {
        const double y = std::ldexp(1.0, -k);
        for (const double x : {-1.0, -0x1.fffffffffffffp-1, -3.0}) {
            const double r = atan2(y, x);
            EXPECT_LE(r, pi);
            EXPECT_EQ(bits(atan2(-y, x)), bits(-r));
            if (k >= 52) {
                EXPECT_EQ(bits(r), bits(pi)) << k << " " << x;
            }
            matches(y, x);
        }
    }
    for (const double y : {least, 0x1p-1022, 1e-300})
        for (const double x : {-1.0, -0x1p-900, -DBL_MAX}) {
            EXPECT_EQ(bits(atan2(y, x)), bits(pi));
            EXPECT_EQ(bits(atan2(-y, x)), bits(-pi));
        }
}

// The iteration's tangents: atan2(t, 1) for t = tan of latitudes and t up to 1e17.
TEST(Atan2, Tangents)
{
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> latitude(-M_PI / 2, M_PI / 2);
    std::uniform_real_distribution<double> exponent(-20.0, 17.0);
    for (int k = 0; k < 20000; ++k) {
        const double t = std::tan(latitude(random));
        if (!matches(t, 1.0))
            return;
        const double big = std::pow(10.0, exponent(random));
        if (!matches(k % 2 ? -big : big, 1.0))
            return;
    }
}

// atan2(t, +-1) for |t| > 1 takes its table entry from the bits of t: at the edges of
// the cells (each binade from 1 to 256 cut into 2^(11 - e) cells, then one for all
// larger t) and beside them, where the entry changes, with both signs of t and of x.
TEST(Atan2, TangentsAboveOneAtTheIndexCells)
{
    for (int e = 0; e <= 8; ++e) {
        const int cells = 1 << (11 - e);
        for (int j = 0; j < cells; ++j) {
            const double edge = std::ldexp(1.0 + static_cast<double>(j) / cells, e);
            for (const double t : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, inf)})
                for (const double x : {1.0, -1.0})
                    if (t > 1.0 && !(matches(t, x) && matches(-t, x)))
                        return;
        }
    }
}

// Survey-like points: coordinates of up to 1e7 m in millimetres, in all four quadrants.
TEST(Atan2, SurveyPlane)
{
    std::mt19937_64 random(18);
    std::uniform_int_distribution<std::int64_t> mm(-10'000'000'000, 10'000'000'000);
    for (int k = 0; k < 40000; ++k) {
        const double y = static_cast<double>(mm(random)) / 1000.0;
        const double x = static_cast<double>(mm(random)) / 1000.0;
        if (!matches(y, x))
            return;
    }
}

// Random bit patterns over the whole double range, and pairs of close exponents.
TEST(Atan2, WholeRange)
{
    std::mt19937_64 random(19);
    for (int k = 0; k < 40000; ++k) {
        const double y = std::bit_cast<double>(random());
        double x = std::bit_cast<double>(random());
        if (k % 2 == 1 && std::isfinite(y) && y != 0.0)
            x = y * std::bit_cast<double>((random() & 0x800fffffffffffff) | 0x3f00000000000000);
        if (std::isnan(y) || std::isnan(x))
            continue;
        if (!matches(y, x))
            return;
    }
}

// Subnormals, the largest doubles and the edges of the paths: ratios near 2^-55, tiny
// results at subnormal precision, exact midpoints of the subnormal grid.
TEST(Atan2, Extremes)
{
    const double values[] = {least,          2 * least,     3 * least,       0x1.8p-1073,
                             0x1p-1022,      0x1.fffffffffffffp-1023, 0x1.0000000000001p-1022,
                             0x1p-1000,      1e-300,        0x1.5p-600,      0x1p-56,
                             0x1p-55,        0x1.fffffffffffffp-56, 0x1.0000000000001p-55,
                             1.0,            3.0,           0x1.fffffffffffffp-1, 1e300,
                             0x1p1000,       0x1p1023,      DBL_MAX,         0x1.ffffffffffffep1023};
    for (const double a : values)
        for (const double b : values)
            for (const double sy : {1.0, -1.0})
                for (const double sx : {1.0, -1.0})
                    matches(sy * a, sx * b);
    // y / 2 is an exact midpoint of the subnormal grid for every odd y: atan lies below.
    for (std::uint64_t m = 1; m < 200; m += 2)
        matches(static_cast<double>(m) * least, 2.0);
    for (std::uint64_t m = 1; m < 200; m += 2)
        matches(static_cast<double>((std::uint64_t{1} << 52) + m) * least, 0x1p60);
}

// The pairs found closest to a rounding boundary (gen/atan2_hard_cases.cpp), with both
// signs of y. The plane's pairs lie within 2^-66 ulp of a boundary, far below the fast
// path's least bound (2^-85 |h| is over 2^-33 ulp): each takes the accurate path. Its first
// round, at 128 bits, bounds its error by at most about 2^-117.6, some 2^-65 ulp: it decides 12 of
// the 64, and the second round, at 256 bits, all the others, far below the cap (multi.hpp).
TEST(Atan2, HardCases)
{
    for (const auto& cases : {std::span<const hard_case>(hard_tangents), std::span<const hard_case>(hard_survey)})
        for (const hard_case& c : cases) {
            matches(c.y, c.x);
            matches(-c.y, c.x);
        }
    auto& stats = xyz2geo::math::detail::atan2_stats;
    const std::uint64_t before = stats.accurate.load();
    const std::uint64_t first = stats.rounds[0].load();
    const std::uint64_t second = stats.rounds[1].load();
    const std::uint64_t third = stats.rounds[2].load();
    const std::uint64_t undecided = stats.undecided.load();
    for (const hard_case& c : hard_plane) {
        matches(c.y, c.x);
        matches(-c.y, c.x);
    }
    constexpr std::uint64_t count = 2 * std::size(hard_plane);
    EXPECT_EQ(stats.accurate.load() - before, count);
    EXPECT_EQ(stats.rounds[0].load() - first, count);
    EXPECT_EQ(stats.rounds[1].load() - second, 52u);
    EXPECT_EQ(stats.rounds[2].load() - third, 0u);
    EXPECT_EQ(stats.undecided.load(), undecided);
}

// The accurate path alone, on arguments of every kind: its results must be correctly
// rounded too, although the fast path rarely hands it any.
TEST(Atan2, AccuratePath)
{
    using xyz2geo::math::detail::atan2_accurate;
    std::mt19937_64 random(20);
    std::uniform_int_distribution<std::int64_t> mm(-10'000'000'000, 10'000'000'000);
    for (int k = 0; k < 3000; ++k) {
        double y = static_cast<double>(mm(random)) / 1000.0;
        double x = static_cast<double>(mm(random)) / 1000.0;
        if (k % 3 == 1) {
            y = std::bit_cast<double>(random());
            x = std::bit_cast<double>(random());
        } else if (k % 3 == 2) {
            x = 1.0;
        }
        if (std::isnan(y) || std::isnan(x))
            continue;
        const double got = atan2_accurate(y, x);
        const double want = mpfr_double::atan2(y, x);
        ASSERT_EQ(bits(got), bits(want)) << std::hexfloat << "accurate(" << y << ", " << x << ")";
    }
}

// No invalid, division-by-zero or overflow flag for finite representable results, and
// underflow exactly where a nonzero y and a finite x give a result below 2^-1022 (tiny
// and inexact, as IEEE arithmetic flags them): never for normal results or exact zeros.
TEST(Atan2, ExceptionFlags)
{
    const double values[] = {least, 0x1.8p-1060, 0x1p-1022, 1e-300, 0x1p-56, 1.0, 6378137.0,
                             1e17, 1e300, 0x1p1000, DBL_MAX, 0.0, inf};
    for (const double a : values)
        for (const double b : values)
            for (const double s : {1.0, -1.0}) {
                const double y = s * a;
                const double x = -s * b;
                for (const auto& [yy, xx] : {std::pair{y, x}, std::pair{x, y}, std::pair{y, -x}}) {
                    std::feclearexcept(FE_ALL_EXCEPT);
                    const double r = atan2(yy, xx);
                    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
                    EXPECT_EQ(raised & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0)
                        << std::hexfloat << yy << ", " << xx;
                    const bool tiny = std::fabs(r) < DBL_MIN && yy != 0.0 && std::isfinite(xx);
                    EXPECT_EQ((raised & FE_UNDERFLOW) != 0, tiny) << std::hexfloat << yy << ", " << xx;
                }
            }
}

// Random survey points rarely reach the accurate path. The fast path's bound is at most
// 0x1.4p-51 |q| + 2^-85 |h| with |q| <= 2^-17.4 |u| and |u| <= 1.01 |R|, below 2^-68 |R|:
// an interval of width below 2^-14 ulp, so that at most one pair in 2^14 (for rounding
// boundaries spread evenly) is left undecided; most pairs have far tighter bounds (about
// one in 10^7 takes the accurate path).
TEST(Atan2, AccuratePathIsRare)
{
    auto& stats = xyz2geo::math::detail::atan2_stats;
    const std::uint64_t before = stats.accurate.load();
    std::mt19937_64 random(21);
    std::uniform_int_distribution<std::int64_t> mm(-10'000'000'000, 10'000'000'000);
    constexpr int count = 200'000;
    double sum = 0.0;
    for (int k = 0; k < count; ++k)
        sum += atan2(static_cast<double>(mm(random)) / 1000.0, static_cast<double>(mm(random)) / 1000.0);
    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_LE(stats.accurate.load() - before, std::uint64_t{count >> 14});
}

// The tables of atan_tables.hpp are the doubles that MPFR gives, bit for bit.
TEST(Atan2, TablesMatchMpfr)
{
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    mpfr_t v, rest, pi_exact;
    mpfr_inits2(400, v, rest, pi_exact, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(pi_exact, MPFR_RNDN);
    const auto expect_pair = [&](const xyz2geo::math::dd& got, const char* what, int i) {
        const double hi = mpfr_get_d(v, MPFR_RNDN);
        mpfr_sub_d(rest, v, hi, MPFR_RNDN);
        const double lo = mpfr_get_d(rest, MPFR_RNDN);
        EXPECT_EQ(bits(got.hi), bits(hi)) << what << " " << i;
        EXPECT_EQ(bits(got.lo), bits(lo)) << what << " " << i;
    };
    for (int i = 0; i <= 128; ++i) {
        mpfr_set_si(v, i, MPFR_RNDN);
        mpfr_div_ui(v, v, 128, MPFR_RNDN);
        mpfr_atan(v, v, MPFR_RNDN);
        expect_pair(data::atan_table[i], "atan(i / 128), i =", i);
    }
    mpfr_div_ui(v, pi_exact, 2, MPFR_RNDN);
    expect_pair(data::half_pi, "pi / 2", 0);
    mpfr_set(v, pi_exact, MPFR_RNDN);
    expect_pair(data::pi, "pi", 0);
    EXPECT_EQ(data::pi.hi, pi);
    mpfr_div_ui(v, pi_exact, 4, MPFR_RNDN);
    EXPECT_EQ(bits(data::quarter_pi), bits(mpfr_get_d(v, MPFR_RNDN)));
    mpfr_mul_ui(v, v, 3, MPFR_RNDN);
    EXPECT_EQ(bits(data::three_quarter_pi), bits(mpfr_get_d(v, MPFR_RNDN)));
    mpfr_clears(v, rest, pi_exact, static_cast<mpfr_ptr>(nullptr));
}

// The long runs: millions of pairs of each kind.
TEST(Atan2Full, TangentsAndPlane)
{
    std::mt19937_64 random(22);
    std::uniform_real_distribution<double> latitude(-M_PI / 2, M_PI / 2);
    std::uniform_int_distribution<std::int64_t> mm(-10'000'000'000, 10'000'000'000);
    for (int k = 0; k < 5'000'000; ++k) {
        if (!matches(std::tan(latitude(random)), 1.0))
            return;
        if (!matches(static_cast<double>(mm(random)) / 1000.0, static_cast<double>(mm(random)) / 1000.0))
            return;
    }
}

TEST(Atan2Full, WholeRange)
{
    std::mt19937_64 random(23);
    for (int k = 0; k < 5'000'000; ++k) {
        const double y = std::bit_cast<double>(random());
        const double x = k % 2 ? std::bit_cast<double>(random())
                               : y * std::bit_cast<double>((random() & 0x800fffffffffffff) |
                                                           (0x3c00000000000000 + (random() & 0x00f0000000000000)));
        if (std::isnan(y) || std::isnan(x))
            continue;
        if (!matches(y, x))
            return;
    }
}

TEST(Atan2Full, AccuratePath)
{
    using xyz2geo::math::detail::atan2_accurate;
    std::mt19937_64 random(24);
    std::uniform_int_distribution<std::int64_t> mm(-10'000'000'000, 10'000'000'000);
    for (int k = 0; k < 1'000'000; ++k) {
        const double y = k % 2 ? std::bit_cast<double>(random()) : static_cast<double>(mm(random)) / 1000.0;
        const double x = k % 2 ? std::bit_cast<double>(random()) : static_cast<double>(mm(random)) / 1000.0;
        if (std::isnan(y) || std::isnan(x))
            continue;
        ASSERT_EQ(bits(atan2_accurate(y, x)), bits(mpfr_double::atan2(y, x)))
            << std::hexfloat << "accurate(" << y << ", " << x << ")";
    }
}

}  // namespace
