// The sine and cosine against MPFR: special values, tiny and huge arguments, hard cases,
// random latitudes and bit patterns, both paths, the error bound, the flags and the tables.
// SPDX-License-Identifier: MIT
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "crmath.hpp"
#include "mpfr_double.hpp"
#include "sin_cos_internal.hpp"
#include "sin_cos_poly.hpp"
#include "sin_cos_tables.hpp"

namespace {

namespace cr = xyz2geo::math;
namespace detail = xyz2geo::math::sin_cos_detail;

using std::uint64_t;

uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

std::string hex(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

// The same bits, NaNs of any payload alike.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b); }

// Checks sin, cos and sincos of each argument against MPFR; returns the number of wrong
// results and reports the first few.
int count_wrong(const std::vector<double>& xs)
{
    int wrong = 0;
    for (const double x : xs) {
        const double s = mpfr_double::sin(x), c = mpfr_double::cos(x);
        double s2, c2;
        cr::sincos(x, s2, c2);
        const double got[4] = {cr::sin(x), cr::cos(x), s2, c2};
        const double want[4] = {s, c, s, c};
        static const char* const names[4] = {"sin", "cos", "sincos.s", "sincos.c"};
        for (int i = 0; i < 4; ++i)
            if (!same(got[i], want[i]) && ++wrong <= 10)
                ADD_FAILURE() << names[i] << "(" << hex(x) << ") = " << hex(got[i])
                              << ", MPFR gives " << hex(want[i]);
    }
    return wrong;
}

// The accurate path alone against MPFR.
int count_wrong_accurate(const std::vector<double>& xs)
{
    int wrong = 0;
    for (const double x : xs) {
        double s, c;
        detail::accurate(x, &s, &c);
        if ((!same(s, mpfr_double::sin(x)) || !same(c, mpfr_double::cos(x))) && ++wrong <= 10)
            ADD_FAILURE() << "accurate path at " << hex(x) << ": " << hex(s) << ", " << hex(c);
    }
    return wrong;
}

std::vector<double> random_in(double lo, double hi, int n, uint64_t seed)
{
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> dist(lo, hi);
    std::vector<double> xs(n);
    for (double& x : xs)
        x = dist(gen);
    return xs;
}

// Random finite doubles by their bit patterns: every binade equally likely.
std::vector<double> random_bits(int n, uint64_t seed)
{
    std::mt19937_64 gen(seed);
    std::vector<double> xs;
    while (static_cast<int>(xs.size()) < n) {
        const double x = std::bit_cast<double>(gen());
        if (std::isfinite(x))
            xs.push_back(x);
    }
    return xs;
}

constexpr double half_pi = 0x1.921fb54442d18p+0;

TEST(SinCos, SpecialValues)
{
    const double inf = INFINITY;
    struct row {
        double x, s, c;
    };
    const row rows[] = {
        {0.0, 0.0, 1.0},
        {-0.0, -0.0, 1.0},
        {inf, NAN, NAN},
        {-inf, NAN, NAN},
        {NAN, NAN, NAN},
        {0x1p-1074, 0x1p-1074, 1.0},
        {-0x1p-1074, -0x1p-1074, 1.0},
        {0x1.fffffffffffffp-1023, 0x1.fffffffffffffp-1023, 1.0},
        {0x1p-1022, 0x1p-1022, 1.0},
    };
    for (const row& r : rows) {
        double s, c;
        cr::sincos(r.x, s, c);
        EXPECT_TRUE(same(cr::sin(r.x), r.s)) << hex(r.x) << " sin " << hex(cr::sin(r.x));
        EXPECT_TRUE(same(cr::cos(r.x), r.c)) << hex(r.x) << " cos " << hex(cr::cos(r.x));
        EXPECT_TRUE(same(s, r.s) && same(c, r.c)) << hex(r.x) << " sincos";
    }
}

// Around the thresholds of the tiny arguments, at powers of two and their neighbours, at
// the bounds of the short reduction, and the largest doubles.
TEST(SinCos, BoundariesAndExtremes)
{
    std::vector<double> xs;
    for (int e = -1074; e <= 1023; ++e) {
        const double p = std::ldexp(1.0, e);
        for (const double v : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)})
            for (const double sv : {v, -v})
                xs.push_back(sv);
    }
    for (const double v : {0x1.7p-27, 0x1.6a09e667f3bccp-27, 0x1.6a09e667f3bcdp-27, 0x1.6a09e667f3bccp-26,
                           0x1.3988e1409212ep-26, 0x1.fffffffffffffp+1023, 0x1.ffffffffffffep+1023,
                           half_pi, 2 * half_pi, 3 * half_pi, 4 * half_pi, 0x1.921fb54442d18p+19,
                           0x1.921fb54442d18p+20, 6381956970095103.0 * 0x1p797})
        for (const double sv : {v, -v, std::nextafter(v, 0.0), std::nextafter(v, INFINITY)})
            xs.push_back(sv);
    EXPECT_EQ(count_wrong(xs), 0);
}

// The doubles nearest k pi/2 for k = 1 .. last and their neighbours, both signs: the
// reduced argument is tiny, and the short reduction's error large beside it.
std::vector<double> near_multiples_of_half_pi(int last)
{
    mpfr_t v;
    mpfr_init2(v, 200);
    std::vector<double> xs;
    for (int k = 1; k <= last; ++k) {
        mpfr_const_pi(v, MPFR_RNDN);
        mpfr_mul_ui(v, v, k, MPFR_RNDN);
        mpfr_div_2ui(v, v, 1, MPFR_RNDN);
        const double x = mpfr_get_d(v, MPFR_RNDN);
        for (const double y : {x, std::nextafter(x, 0.0), std::nextafter(x, INFINITY)}) {
            xs.push_back(y);
            xs.push_back(-y);
        }
    }
    mpfr_clear(v);
    return xs;
}

TEST(SinCos, NearMultiplesOfHalfPi) { EXPECT_EQ(count_wrong(near_multiples_of_half_pi(3000)), 0); }

// Published arguments whose sines are hardest to round: V. Lefevre's worst-case data for
// sin on [0, pi] (testlibm data, 2020-11-27), 46 to 59 identical bits after the rounding bit.
const double sin_worst[] = {
    0x1.00874a5f9fc33p-13, 0x1.009ee184a02e7p-8,  0x1.00aeab577dc9ap-11, 0x1.00e730f98fd44p-9,
    0x1.00f620e3203b4p-7,  0x1.0102947e7003bp-3,  0x1.013b76f655be4p-4,  0x1.015b4fa4d915bp-14,
    0x1.04394261cffa6p-1,  0x1.05149eefb774ap-1,  0x1.0518fffe634f2p-2,  0x1.039d88c480fccp-22,
    0x1.06800e629d672p-23, 0x1.06800e629d673p-23, 0x1.184a0aa58191ep-24, 0x1.184a0aa58191fp-24,
    0x1.184a0aa58192p-24,  0x1.184a0aa581921p-24, 0x1.184a0aa581922p-24, 0x1.30c7efbee12acp-24,
    0x1.45dd7c26e54b9p-24, 0x1.58868e3115187p-24, 0x1.695b9b149a438p-24, 0x1.05eeb68fa23d4p-1,
    0x1.05f9d4d29a671p-1,  0x1.065665ef772cbp-1,  0x1.0eb0a4929f5afp-1,  0x1.0f94413988ba3p-1,
    0x1.156eb7ebe052ep-1,  0x1.1acbd0dc6d5c2p-1,  0x1.1b44eae436cb3p-1,  0x1.1ef3fcf9c2943p-1,
    0x1.203cb9cfd8df4p-1,  0x1.222e07323e776p-1,  0x1.28fef55a2d3a4p-1,  0x1.2b355124f0498p-1,
    0x1.2eec2492cd293p-1,  0x1.3721d2f8b5805p-1,  0x1.3ada488786eacp-1,  0x1.3fad7c8a838d2p-1,
    0x1.4b6ccc52c899cp-1,  0x1.504e02d68ac0bp-1,  0x1.54b3504c6b4a3p-1,  0x1.5a6f19f60d638p-1,
    0x1.63ee34129c226p-1,  0x1.6417b6cbed906p-1,  0x1.65ddbedbb99d2p-1,  0x1.6a8730cd13abcp-1,
    0x1.6f623e27cdb79p-1,  0x1.0192deafac33fp+0,  0x1.034c2318b3f2dp+0,  0x1.057e5c72ad274p+0,
    0x1.07d5978b896fcp+0,  0x1.08c495b034a31p+0,  0x1.0ba1b997d2e32p+0,  0x1.0d80ff9981295p+0,
    0x1.104614176463ep+0,  0x1.1398b2271821p+0,   0x1.1da5d5a23306dp+0,  0x1.23f40dccdef72p+0,
    0x1.273a233829bc6p+0,  0x1.2daf8e028c6c9p+0,  0x1.34b19761f1f4bp+0,  0x1.3b727649b9393p+0,
    0x1.5473f39abf1e6p+0,  0x1.553151fbcd204p+0,  0x1.57006c1b011c8p+0,  0x1.5c68997fe1bdap+0,
    0x1.5e5fe5d033da6p+0,  0x1.005023d32fee5p+1,  0x1.043e268ba402ap+1,  0x1.07edc73037d32p+1,
    0x1.093026e62d889p+1,  0x1.0e9f8bb095163p+1,  0x1.1065078d33361p+1,  0x1.10b4048d92a67p+1,
};

// Latitudes whose sine or cosine lies within 2^-30 to 2^-34 units in the last place of a
// midpoint: the hardest of the fast path's failures among 8 10^9 random latitudes, ranked
// with MPFR (gen/sin_cos_hard_cases.cpp).
const double found_hard[] = {
    0x1.eedc9f168b81p-1,  0x1.7bd4d93813e64p-1,  0x1.7b37bcfd00a68p-1, -0x1.5846369776ad5p+0,
    0x1.19fb0cef47564p-2, -0x1.8c29f582d138p-6,  0x1.0220ee44f6944p-2, -0x1.fac2a5f8bf4c8p-2,
    0x1.6a522c8003a2ep+0, 0x1.7e579f28e04fcp+0,  0x1.6c1216cdd4938p-3, -0x1.43a3b162d6ad4p-1,
    0x1.254d0c01244aep+0, 0x1.519394bac0794p-1,  0x1.82a3c16f4710cp-1, 0x1.3d21faebd6facp+0,
    0x1.5eb5273f44668p+0, -0x1.98f669c1e61d8p-2, 0x1.0d8e6ca2fe69p-1,  0x1.170287cde32f4p-1,
};

TEST(SinCos, HardCases)
{
    std::vector<double> xs;
    for (const double x : sin_worst) {
        xs.push_back(x);
        xs.push_back(-x);
    }
    for (const double x : found_hard) {
        xs.push_back(x);
        xs.push_back(-x);
    }
    EXPECT_EQ(count_wrong(xs), 0);
    EXPECT_EQ(count_wrong_accurate(xs), 0);
}

TEST(SinCos, RandomLatitudes) { EXPECT_EQ(count_wrong(random_in(-half_pi, half_pi, 200000, 1)), 0); }

TEST(SinCos, RandomBitPatterns) { EXPECT_EQ(count_wrong(random_bits(200000, 2)), 0); }

// The accurate path is rare on its own: run it directly, on the short and the long range.
TEST(SinCos, AccuratePathAlone)
{
    std::vector<double> xs = random_in(-half_pi, half_pi, 10000, 3);
    for (const double x : random_bits(10000, 4))
        if (std::fabs(x) >= 0x1p-27)
            xs.push_back(x);
    const uint64_t undecided = detail::undecided_roundings();
    EXPECT_EQ(count_wrong_accurate(xs), 0);
    EXPECT_EQ(detail::undecided_roundings(), undecided);
}

// The largest error of the fast path's values, measured with MPFR at 300 bits, in units
// of its stated bound; reports each argument where it exceeds the bound (a wrong bound
// would let the rounding test pass a wrong result).
double largest_error_in_bounds(const std::vector<double>& xs)
{
    mpfr_t exact, approx;
    mpfr_inits2(300, exact, approx, nullptr);
    double worst = 0;
    int over = 0;
    for (const double x : xs) {
        detail::fast_result f;
        if (!detail::fast(x, f)) {
            ADD_FAILURE() << "no fast path for " << hex(x);
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            const cr::dd y = i == 0 ? f.s : f.c;
            mpfr_set_d(exact, x, MPFR_RNDN);
            i == 0 ? mpfr_sin(exact, exact, MPFR_RNDN) : mpfr_cos(exact, exact, MPFR_RNDN);
            mpfr_set_d(approx, y.hi, MPFR_RNDN);
            mpfr_add_d(approx, approx, y.lo, MPFR_RNDN);
            mpfr_sub(approx, approx, exact, MPFR_RNDN);
            const double ratio = std::fabs(mpfr_get_d(approx, MPFR_RNDU)) / (i == 0 ? f.s_err : f.c_err);
            worst = std::max(worst, ratio);
            if (ratio > 1 && ++over <= 10)
                ADD_FAILURE() << (i == 0 ? "sin(" : "cos(") << hex(x) << "): error " << ratio << " of its bound";
        }
    }
    mpfr_clears(exact, approx, nullptr);
    return worst;
}

TEST(SinCos, FastPathWithinBound)
{
    std::vector<double> xs = random_in(-4e5, 4e5, 20000, 5);
    for (const double x : random_in(-half_pi, half_pi, 20000, 9))
        xs.push_back(x);
    for (const double x : random_bits(20000, 10))  // mostly the long reduction
        if (std::fabs(x) >= 0x1p-27)
            xs.push_back(x);
    // The edges between table points, where |d| is largest, 1.5, where the table's reach
    // ends and the reduction begins, and 2.25, below which the quadrant is taken as known.
    std::vector<double> edges = {1.5, 2.25};
    for (int j = 0; j <= 385; ++j)
        for (const double x : {(j + 0.5) / 256, (j - 0.5) / 256})
            edges.push_back(x);
    for (const double x : edges)
        for (const double v : {x, std::nextafter(x, 0.0), std::nextafter(x, 2.0)})
            if (v > 0x1p-27)
                xs.push_back(v);
    std::printf("largest fast-path error: %.3f of its bound\n", largest_error_in_bounds(xs));
}

// The share of random latitudes that need the accurate path. A result falls to it when it
// lies within its bound (2^-68.12 relative for the sine, 2^-69.31 for the cosine) of a
// midpoint between doubles; with the gap at least 2^-53 relative that is a chance below
// 2^-14.12 for the sine and 2^-15.31 for the cosine: 2^-13.6 for a pair. Allow twice that.
TEST(SinCos, AccuratePathShareOfLatitudes)
{
    const std::vector<double> xs = random_in(-half_pi, half_pi, 1000000, 6);
    const uint64_t before = detail::accurate_calls();
    double sum = 0;
    for (const double x : xs) {
        double s, c;
        cr::sincos(x, s, c);
        sum += s + c;
    }
    const uint64_t calls = detail::accurate_calls() - before;
    std::printf("accurate path: %llu of %zu latitudes (sum %g)\n", static_cast<unsigned long long>(calls),
                xs.size(), sum);
    EXPECT_LT(static_cast<double>(calls), 2 * std::exp2(-13.6) * static_cast<double>(xs.size()));
}

// Where the functions' results go, so that no call is left out.
volatile double sink;

// No invalid, division-by-zero or overflow flag for any finite argument; underflow exactly
// for the subnormal results (the sine of a subnormal, never a cosine); invalid for the
// infinities. Each function is called on its own, so that none can lean on another's flag.
TEST(SinCos, ExceptionFlags)
{
    std::vector<double> xs = random_bits(20000, 7);
    for (const double x : random_in(-half_pi, half_pi, 20000, 8))
        xs.push_back(x);
    for (const double x : {0x1.fffffffffffffp+1023, 0x1p-1022, 0x1p-27, 0x1p-26, half_pi, 1e300, -1e300, 0.0})
        xs.push_back(x);
    const struct {
        const char* name;
        bool has_sine;
        void (*call)(double);
    } functions[] = {
        {"sin", true, [](double x) { sink = cr::sin(x); }},
        {"cos", false, [](double x) { sink = cr::cos(x); }},
        {"sincos", true, [](double x) {
             double s, c;
             cr::sincos(x, s, c);
             sink = s;
             sink = c;
         }},
    };
    constexpr int serious = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    for (const auto& f : functions) {
        SCOPED_TRACE(f.name);
        for (const double x : xs) {
            const bool subnormal = x != 0 && std::fabs(x) < 0x1p-1022;
            std::feclearexcept(FE_ALL_EXCEPT);
            f.call(x);
            const int raised = std::fetestexcept(FE_ALL_EXCEPT);
            ASSERT_EQ(raised & serious, 0) << hex(x);
            ASSERT_EQ((raised & FE_UNDERFLOW) != 0, subnormal && f.has_sine) << hex(x);
        }
        std::feclearexcept(FE_ALL_EXCEPT);
        f.call(INFINITY);
        EXPECT_NE(std::fetestexcept(FE_INVALID), 0);
    }
}

// The committed tables are the values MPFR gives, bit for bit.
TEST(SinCos, TablesMatchMpfr)
{
    namespace t = xyz2geo::math::sin_cos_tables;
    mpfr_t pi, v, w;
    mpfr_inits2(2000, pi, v, w, nullptr);
    mpfr_const_pi(pi, MPFR_RNDN);
    mpfr_ui_div(v, 2, pi, MPFR_RNDN);
    for (const uint64_t word : t::two_over_pi) {  // 2/pi word by word
        mpfr_mul_2ui(v, v, 64, MPFR_RNDN);
        mpfr_floor(w, v);
        EXPECT_EQ(word, mpfr_get_ui(w, MPFR_RNDN));
        mpfr_sub(v, v, w, MPFR_RNDN);
    }
    mpfr_div_2ui(v, pi, 2, MPFR_RNDN);
    for (const uint64_t word : t::pi_over_4) {
        mpfr_mul_2ui(v, v, 64, MPFR_RNDN);
        mpfr_floor(w, v);
        EXPECT_EQ(word, mpfr_get_ui(w, MPFR_RNDN));
        mpfr_sub(v, v, w, MPFR_RNDN);
    }
    mpfr_ui_div(v, 2, pi, MPFR_RNDN);
    EXPECT_EQ(bits(t::inv_pio2), bits(mpfr_get_d(v, MPFR_RNDN)));
    // pi/2 in parts: 33-bit truncations and a rounding, the bound above the true tail.
    mpfr_div_2ui(v, pi, 1, MPFR_RNDN);
    mpfr_t p33;
    mpfr_init2(p33, 33);
    for (const double part : {t::pio2_1, t::pio2_2}) {
        mpfr_set(p33, v, MPFR_RNDZ);
        EXPECT_EQ(bits(part), bits(mpfr_get_d(p33, MPFR_RNDN)));
        mpfr_sub_d(v, v, part, MPFR_RNDN);
    }
    mpfr_clear(p33);
    EXPECT_EQ(bits(t::pio2_3), bits(mpfr_get_d(v, MPFR_RNDN)));
    mpfr_sub_d(v, v, t::pio2_3, MPFR_RNDN);
    EXPECT_LE(std::fabs(mpfr_get_d(v, MPFR_RNDU)) + std::fabs(t::pio2_3) * 0x1p-52, t::pio2_error);
    mpfr_div_2ui(v, pi, 1, MPFR_RNDN);  // pi/2 as a double and the rest
    EXPECT_EQ(bits(t::pio2_hi), bits(mpfr_get_d(v, MPFR_RNDN)));
    mpfr_sub_d(v, v, t::pio2_hi, MPFR_RNDN);
    EXPECT_EQ(bits(t::pio2_lo), bits(mpfr_get_d(v, MPFR_RNDN)));
    // sin(j/256) and cos(j/256): the high part rounded to 26 bits, the rest to nearest.
    mpfr_t h26;
    mpfr_init2(h26, 26);
    int row = 0;
    for (const auto& got : t::table) {
        EXPECT_EQ(bits(got[4]), bits(-got[0])) << "row " << row;
        EXPECT_EQ(bits(got[5]), bits(-got[1])) << "row " << row;
        for (int f = 0; f < 2; ++f) {
            mpfr_set_ui(v, row, MPFR_RNDN);
            mpfr_div_2ui(v, v, 8, MPFR_RNDN);
            f == 0 ? mpfr_sin(v, v, MPFR_RNDN) : mpfr_cos(v, v, MPFR_RNDN);
            mpfr_set(h26, v, MPFR_RNDN);
            const double hi = mpfr_get_d(h26, MPFR_RNDN);
            mpfr_sub_d(v, v, hi, MPFR_RNDN);
            EXPECT_EQ(bits(got[2 * f]), bits(hi)) << "row " << row;
            EXPECT_EQ(bits(got[2 * f + 1]), bits(mpfr_get_d(v, MPFR_RNDN))) << "row " << row;
        }
        ++row;
    }
    mpfr_clears(pi, v, w, h26, nullptr);
}

// The long runs.
TEST(SinCosFull, Latitudes) { EXPECT_EQ(count_wrong(random_in(-half_pi, half_pi, 10000000, 11)), 0); }

TEST(SinCosFull, ShortRange) { EXPECT_EQ(count_wrong(random_in(-0x1p20, 0x1p20, 3000000, 12)), 0); }

TEST(SinCosFull, BitPatterns) { EXPECT_EQ(count_wrong(random_bits(5000000, 13)), 0); }

// Every multiple of pi/2 below 2^20, where the short reduction ends.
TEST(SinCosFull, NearMultiplesOfHalfPi) { EXPECT_EQ(count_wrong(near_multiples_of_half_pi(667544)), 0); }

TEST(SinCosFull, FastPathWithinBound)
{
    std::vector<double> xs = random_in(-half_pi, half_pi, 1000000, 16);
    for (const double x : random_bits(500000, 17))
        if (std::fabs(x) >= 0x1p-27)
            xs.push_back(x);
    std::printf("largest fast-path error: %.3f of its bound\n", largest_error_in_bounds(xs));
}

TEST(SinCosFull, AccuratePathAlone)
{
    std::vector<double> xs = random_in(-half_pi, half_pi, 300000, 14);
    for (const double x : random_bits(300000, 15))
        if (std::fabs(x) >= 0x1p-27)
            xs.push_back(x);
    EXPECT_EQ(count_wrong_accurate(xs), 0);
    EXPECT_EQ(detail::undecided_roundings(), 0u);
}

}  // namespace
