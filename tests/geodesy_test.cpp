// The installed conversion: ellipsoids, to_geodetic, split_angle and the record's units.
// SPDX-License-Identifier: MIT
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <xyz2geo/geodesy.hpp>

#include "geodesy.hpp"

namespace {

using xyz2geo::outcome;

const xyz2geo::ellipsoid grs80 = xyz2geo::ellipsoid::grs80();

TEST(geocon, holds_the_grs80_constants)
{
    const xyz2geo::geodesy::geocon gc = xyz2geo::geodesy::make_geocon();
    EXPECT_EQ(gc.a, 6378137.0);
    EXPECT_EQ(gc.e2, 0.0066943800229);
    EXPECT_EQ(gc.pi, 3.141592653589793);
    EXPECT_EQ(gc.rad, 57.29577951308232);
    EXPECT_EQ(grs80.semi_major_axis_m(), gc.a);
    EXPECT_EQ(grs80.eccentricity_squared(), gc.e2);
}

TEST(ellipsoid, is_made_from_an_axis_and_a_flattening_that_make_one)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double a, f;
        bool made;
    } rows[] = {
        {6378137.0, 1 / 298.257222101, true},
        {1.0, 0.0, true},  // a sphere
        // The largest flattening below 1 whose e2 is still below 1 in doubles.
        {1.0, 1 - 0x1p-53, true},
        {1.0, 1 - 0x1p-52, false},
        {0.0, 0.0, false},
        {-6378137.0, 0.0, false},
        {inf, 0.0, false},
        {nan, 0.0, false},
        {6378137.0, -1e-300, false},
        {6378137.0, 1.0, false},
        {6378137.0, nan, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.a << ' ' << row.f);
        const auto e = xyz2geo::ellipsoid::from_flattening(row.a, row.f);
        ASSERT_EQ(e.has_value(), row.made);
        if (e) {
            EXPECT_EQ(e->semi_major_axis_m(), row.a);
            EXPECT_EQ(e->flattening(), row.f);
            EXPECT_EQ(e->eccentricity_squared(), row.f * (2 - row.f));
        }
    }
    // GRS 80 from its flattening is not quite the program's ellipsoid.
    const auto from_f = xyz2geo::ellipsoid::from_flattening(6378137.0, 1 / 298.257222101);
    EXPECT_NE(from_f->eccentricity_squared(), grs80.eccentricity_squared());
    EXPECT_NEAR(from_f->eccentricity_squared(), grs80.eccentricity_squared(), 1e-15);
}

// The expected values are the doubles nearest the exact f = 1/rf, e2 = f (2 - f) and
// b = a (1 - f) of the double inputs, worked out in rational arithmetic; the
// International ellipsoid's e2 is the one where f (2 - f) in doubles, as
// from_flattening computes it, lies one unit in the last place below.
TEST(ellipsoid, is_made_from_an_axis_and_an_inverse_flattening_as_datums_give_them)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double a, rf;
        bool made;
        double f, e2, b;
    } rows[] = {
        {"Bessel 1841", 6377397.155, 299.1528128, true, 0x1.b624dafda3516p-9,
         0x1.b5696274f8c20p-8, 0x1.83f1bbd9ed02ep+22},
        {"WGS 84", 6378137.0, 298.257223563, true, 0x1.b775a84f3e128p-9,
         0x1.b6b90f1fe94f0p-8, 0x1.83fc4141c97d0p+22},
        {"Clarke 1866", 6378206.4, 294.9786982, true, 0x1.bc580d1fc35f0p-9,
         0x1.bb973cbccf91fp-8, 0x1.83f99f3332eedp+22},
        {"International 1924", 6378388.0, 297.0, true, 0x1.b951e2b18ff23p-9,
         0x1.b893afe341b26p-8, 0x1.83febfc8d5c3bp+22},
        {"sphere", 6371000.0, 0.0, true, 0.0, 0.0, 6371000.0},
        {"sphere of negative zero", 6371000.0, -0.0, true, 0.0, 0.0, 6371000.0},
        // e2 = 1 - (1 - f)^2 stays below 1 in doubles only while 1 - f exceeds 2^-27.
        {"nearly flat", 1.0, 1 + 0x1p-26, true, 0x1.ffffff8000002p-1, 0x1.ffffffffffffep-1,
         0x1.ffffff8p-27},
        {"too flat", 1.0, 1 + 0x1p-27, false, 0, 0, 0},
        {"rf 1", 6378137.0, 1.0, false, 0, 0, 0},
        {"rf below 1", 6378137.0, 0.5, false, 0, 0, 0},
        {"rf negative", 6378137.0, -298.257223563, false, 0, 0, 0},
        {"rf infinite", 6378137.0, inf, false, 0, 0, 0},
        {"rf NaN", 6378137.0, nan, false, 0, 0, 0},
        {"a zero", 0.0, 298.257223563, false, 0, 0, 0},
        {"a infinite", inf, 298.257223563, false, 0, 0, 0},
        {"a NaN", nan, 0.0, false, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto e = xyz2geo::ellipsoid::from_inverse_flattening(row.a, row.rf);
        ASSERT_EQ(e.has_value(), row.made);
        if (!e)
            continue;
        EXPECT_EQ(e->semi_major_axis_m(), row.a);
        EXPECT_EQ(e->flattening(), row.f);
        EXPECT_EQ(e->eccentricity_squared(), row.e2);
        EXPECT_EQ(e->semi_minor_axis_m(), row.b);
    }
    // Bessel's semi-minor axis as tables give it, to the millimetre.
    const auto bessel = xyz2geo::ellipsoid::from_inverse_flattening(6377397.155, 299.1528128);
    EXPECT_NEAR(bessel->semi_minor_axis_m(), 6356078.963, 5e-4);

    // GRS 80 keeps the program's e2, and its f and b are those of that e2: 1/f is
    // 298.25722210103514, b = a sqrt(1 - e2) = 6356752.314140358 m.
    EXPECT_EQ(grs80.flattening(), 0x1.b775a87361d76p-9);
    EXPECT_EQ(grs80.semi_minor_axis_m(), 0x1.83fc4141ae029p+22);
}

// On a sphere the latitude is the angle above the equator and the height the distance
// from the surface: a wrong eccentricity shows at once.
TEST(ellipsoid, another_ellipsoid_is_used_for_the_conversion)
{
    const auto sphere = xyz2geo::ellipsoid::from_flattening(1000.0, 0.0);
    const xyz2geo::geodetic_result r = xyz2geo::to_geodetic(*sphere, 0.0, 600.0, 800.0);
    ASSERT_EQ(r.status, outcome::converged);
    EXPECT_NEAR(r.position->latitude_deg, std::atan2(800.0, 600.0) * 57.29577951308232, 1e-12);
    EXPECT_EQ(r.position->longitude_deg, 90.0);
    EXPECT_NEAR(r.position->height_m, 0.0, 1e-9);

    // Bessel 1841: back and forth at a point of Europe.
    const auto bessel = xyz2geo::ellipsoid::from_flattening(6377397.155, 1 / 299.1528128);
    const xyz2geo::cartesian_position c = xyz2geo::to_cartesian_deg(*bessel, 50.5, 7.25, 321.0);
    const xyz2geo::geodetic_result back = xyz2geo::to_geodetic(*bessel, c.x_m, c.y_m, c.z_m);
    ASSERT_EQ(back.status, outcome::converged);
    EXPECT_NEAR(back.position->latitude_deg, 50.5, 1e-12);
    EXPECT_NEAR(back.position->longitude_deg, 7.25, 1e-12);
    EXPECT_NEAR(back.position->height_m, 321.0, 1e-7);
    // The same coordinates on GRS 80 lie elsewhere.
    const auto on_grs80 = xyz2geo::to_geodetic(grs80, c.x_m, c.y_m, c.z_m).position;
    EXPECT_GT(std::fabs(on_grs80->height_m - 321.0), 100.0);
}

// What the driver makes of one point: the values of a result record.
struct point {
    double x, y, z;
    int lat_deg, lat_min;
    std::int64_t lat_count;
    char lat_letter;
    int lon_deg, lon_min;
    std::int64_t lon_count;
    char lon_letter;
    std::int64_t h_mm;
};

const point points[] = {
    {6378137, 0, 0, 0, 0, 0, 'N', 0, 0, 0, 'E', 0},
    {0, 6378137, 0, 0, 0, 0, 'N', 90, 0, 0, 'E', 0},
    // Longitude exactly pi stays east; exactly -pi (y negative zero) is west.
    {-6378137, 0, 0, 0, 0, 0, 'N', 180, 0, 0, 'E', 0},
    {-6378137, -0.0, 0, 0, 0, 0, 'N', 180, 0, 0, 'W', 0},
    // A longitude of negative zero is not below zero: east.
    {6378137, -0.0, 0, 0, 0, 0, 'N', 0, 0, 0, 'E', 0},
    {4075539.506, 931735.388, 4801629.450, 49, 8, 4203835, 'N', 12, 52, 3883148, 'E', 668964},
    {-1288398.132, -4721697.287, 4078625.311, 39, 59, 4223331, 'N', 105, 15, 4536406, 'W',
     1648504},
    {-2694045.0, -4293642.0, 3857878.0, 37, 27, 3685367, 'N', 122, 6, 2235315, 'W', -302496},
    // 10 59 59.9999973 E carries through 60 seconds and 60 minutes to 11 degrees.
    {4395920.193, 854480.326, 4526540.531, 45, 29, 5999968, 'N', 11, 0, 0, 'E', 100010},
    // 33 29 59.9999951 S carries to 33 30; the height -20.000108 m rounds to -20000 mm.
    {-4667739.625, 2560809.650, -3500323.249, 33, 30, 0, 'S', 151, 14, 5999998, 'E', -20000},
    // A pole: on the polar axis the latitude is 90 degrees without iteration.
    {0, 0, 6356752.314, 90, 0, 0, 'N', 0, 0, 0, 'E', 0},
    {0, 0, -6356752.314, 90, 0, 0, 'S', 0, 0, 0, 'E', 0},
    // Squares of x and y that vanish put the point on the axis too.
    {1e-200, -1e-200, 6356753.314, 90, 0, 0, 'N', 45, 0, 0, 'W', 1000},
    // Near the pole the iteration ends alternating between two neighbouring tangents;
    // the point lies 22.7 km below the ellipsoid.
    {49294, 0, 6333871, 89, 33, 2553934, 'N', 0, 0, 0, 'E', -22690788},
};

TEST(to_geodetic, gives_the_fields_of_the_result_record)
{
    for (const point& row : points) {
        SCOPED_TRACE(testing::Message() << row.x << ' ' << row.y << ' ' << row.z);
        const xyz2geo::geodetic_result r = xyz2geo::to_geodetic(grs80, row.x, row.y, row.z);
        ASSERT_EQ(r.status, outcome::converged);
        ASSERT_TRUE(r.position);
        const xyz2geo::geodetic_position& p = *r.position;
        EXPECT_EQ(p.latitude_deg, p.latitude_rad * 57.29577951308232);
        EXPECT_EQ(p.longitude_deg, p.longitude_rad * 57.29577951308232);

        const auto lat = xyz2geo::split_angle(p.latitude_rad);
        ASSERT_TRUE(lat);
        EXPECT_EQ(lat->degrees, row.lat_deg);
        EXPECT_EQ(lat->minutes, row.lat_min);
        EXPECT_EQ(xyz2geo::seconds_count(lat->seconds), row.lat_count);
        EXPECT_EQ(lat->sign > 0 ? 'N' : 'S', row.lat_letter);
        const auto lon = xyz2geo::split_angle(p.longitude_rad);
        ASSERT_TRUE(lon);
        EXPECT_EQ(lon->degrees, row.lon_deg);
        EXPECT_EQ(lon->minutes, row.lon_min);
        EXPECT_EQ(xyz2geo::seconds_count(lon->seconds), row.lon_count);
        EXPECT_EQ(lon->sign > 0 ? 'E' : 'W', row.lon_letter);
        EXPECT_EQ(xyz2geo::height_mm(p.height_m), row.h_mm);
    }
}

TEST(to_geodetic, names_what_it_cannot_convert_and_gives_no_position)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double x, y, z;
        outcome expected;
    } rows[] = {
        {0, 0, 0, outcome::invalid_operation},
        // The iteration's denominator p - e2 a / sqrt(...) is exactly zero.
        {42697.672916119336, 0, 1e-5, outcome::division_by_zero},
        {42697.672916119336, 0, 0, outcome::invalid_operation},
        // The first estimate of the tangent is beyond the double range.
        {1e-100, 0, 1e300, outcome::overflow},
        // The square of x, or of the tangent, is beyond the double range.
        {1e155, 0, 0, outcome::overflow},
        {1e150, 0, 1e305, outcome::overflow},
        // A point 14 km from the centre whose estimates are still moving after 11.
        {10000, 0, 10000, outcome::not_settled},
        // A NaN is no number at all, not one beyond the range; an infinity is beyond it.
        {nan, 0, 0, outcome::invalid_operation},
        {4075539.506, nan, 4801629.450, outcome::invalid_operation},
        {4075539.506, 931735.388, nan, outcome::invalid_operation},
        {inf, nan, 0, outcome::invalid_operation},
        {inf, 0, 0, outcome::overflow},
        {4075539.506, 931735.388, -inf, outcome::overflow},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << ' ' << row.y << ' ' << row.z);
        const xyz2geo::geodetic_result r = xyz2geo::to_geodetic(grs80, row.x, row.y, row.z);
        EXPECT_EQ(r.status, row.expected);
        EXPECT_FALSE(r.position);
    }
}

TEST(to_geodetic_batch, gives_the_single_calls_bits_in_every_place_of_a_batch)
{
    // Points of every outcome, and near-surface points whose iterations take from two to
    // eleven estimates, so that points that converge side by side stop at different steps.
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> xyz = {
        0, 0, 0,  0, 0, 6356752.314,  -0.0, 0, -1e10,  1e-200, -1e-200, 6356753.314,
        49294, 0, 6333871,  42697.672916119336, 0, 1e-5,  42697.672916119336, 0, 0,
        1e-100, 0, 1e300,  1e155, 0, 0,  1e150, 0, 1e305,  10000, 0, 10000,
        nan, 0, 0,  4075539.506, 931735.388, nan,  inf, nan, 0,  inf, 0, 0,
        4075539.506, 931735.388, -inf,  6378137, 0, 0,  -6378137, -0.0, 0,
    };
    for (int i = 0; i < 700; ++i) {
        const xyz2geo::cartesian_position c = xyz2geo::to_cartesian_deg(
            grs80, -90.0 + 180.0 * i / 699.0, -179.5 + 0.51 * i, -11000.0 + 73.0 * i);
        xyz.insert(xyz.end(), {c.x_m, c.y_m, c.z_m});
    }
    const std::size_t points = xyz.size() / 3;
    const auto same = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    // From every first point up to four in, with counts not a multiple of four.
    for (std::size_t first = 0; first < 4; ++first) {
        const std::size_t count = points - first;
        std::vector<double> out(3 * count);
        std::vector<outcome> outcomes(count);
        const std::size_t failed = xyz2geo::to_geodetic_batch(grs80, xyz.data() + 3 * first, count,
                                                              out.data(), outcomes.data());
        std::size_t single_failed = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double* c = xyz.data() + 3 * (first + i);
            SCOPED_TRACE(testing::Message() << "first " << first << ", point " << i << ": " << c[0]
                                            << ' ' << c[1] << ' ' << c[2]);
            const xyz2geo::geodetic_result r = xyz2geo::to_geodetic(grs80, c[0], c[1], c[2]);
            EXPECT_EQ(outcomes[i], r.status);
            if (!r.position) {
                ++single_failed;
                EXPECT_TRUE(std::isnan(out[3 * i]) && std::isnan(out[3 * i + 1]) &&
                            std::isnan(out[3 * i + 2]));
                continue;
            }
            EXPECT_TRUE(same(out[3 * i], r.position->latitude_deg));
            EXPECT_TRUE(same(out[3 * i + 1], r.position->longitude_deg));
            EXPECT_TRUE(same(out[3 * i + 2], r.position->height_m));
        }
        EXPECT_EQ(failed, single_failed);
    }
}

TEST(outcome, is_described_in_words)
{
    const struct {
        outcome o;
        const char* words;
    } rows[] = {
        {outcome::converged, "converged"},
        {outcome::not_settled, "not settled: the latitude still moved after 11 estimates"},
        {outcome::invalid_operation,
         "invalid operation: 0/0, or a coordinate that is not a number"},
        {outcome::division_by_zero, "division by zero"},
        {outcome::overflow, "overflow: a value beyond the double range"},
        {static_cast<outcome>(99), "unknown outcome"},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(xyz2geo::describe(row.o), row.words);
}

TEST(to_geodetic, height_formula_switches_just_above_45_degrees)
{
    // Both sides of the switch at 0.7854 rad give the height of the point back.
    for (double lat_deg : {45.0, 45.01}) {
        const xyz2geo::cartesian_position c =
            xyz2geo::to_cartesian_deg(grs80, lat_deg, 17.2, 1234.5);
        const xyz2geo::geodetic_result r = xyz2geo::to_geodetic(grs80, c.x_m, c.y_m, c.z_m);
        ASSERT_EQ(r.status, outcome::converged);
        EXPECT_NEAR(r.position->latitude_deg, lat_deg, 1e-12);
        EXPECT_NEAR(r.position->height_m, 1234.5, 1e-8);
    }
}

TEST(split_angle, brings_the_angle_into_one_turn)
{
    constexpr double pi = 3.141592653589793;
    const struct {
        double angle;
        int sign, deg, min;
        std::int64_t count;  // seconds_count of the seconds
    } rows[] = {
        {pi, 1, 180, 0, 0},
        {-pi, -1, 180, 0, 0},
        {pi + 0.5, -1, 151, 21, 759688},
        {-pi - 0.5, 1, 151, 21, 759688},
        {-0.0, 1, 0, 0, 0},
        // Far beyond one turn the whole turns go by an exact remainder, not turn by
        // turn: 1e8 is 15915494 turns of 2 pi and 1.9426951384021862 rad, which is
        // 111 18 29.63632; a walk of that many turns would gather a rounding at each.
        {2000 * pi + 0.1, 1, 5, 43, 4648062},
        {1e8, 1, 111, 18, 2963632},
        {-1e300, 1, 41, 26, 5746822},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        const std::optional<xyz2geo::dms> d = xyz2geo::split_angle(row.angle);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->sign, row.sign);
        EXPECT_EQ(d->degrees, row.deg);
        EXPECT_EQ(d->minutes, row.min);
        EXPECT_EQ(xyz2geo::seconds_count(d->seconds), row.count);
    }
    // Only a value that is no angle has no split.
    EXPECT_FALSE(xyz2geo::split_angle(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(xyz2geo::split_angle(std::numeric_limits<double>::quiet_NaN()));
}

TEST(round_away, rounds_halves_away_from_zero_and_refuses_what_no_integer_holds)
{
    const struct {
        double v;
        std::optional<std::int64_t> expected;
    } rows[] = {
        {0.0, 0},
        {0.5, 1},
        {-0.5, -1},
        {2.4999999, 2},
        {-2.5, -3},
        {-20000.108, -20000},
        {4.999999993621863e18, 4999999993621863424},
        {9223372036854774784.0, 9223372036854774784},
        {9223372036854775808.0, std::nullopt},
        {-9223372036854775808.0, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.v);
        EXPECT_EQ(xyz2geo::geodesy::round_away(row.v), row.expected);
    }
    // The record's units: seconds in 0.00001 arc-second, the height in millimetres.
    EXPECT_EQ(xyz2geo::seconds_count(42.0383451), 4203835);
    EXPECT_EQ(xyz2geo::height_mm(-20.0001), -20000);
    EXPECT_EQ(xyz2geo::height_mm(9999999993621864.0), std::nullopt);
    EXPECT_EQ(xyz2geo::height_mm(4999999993621863.0), 4999999993621863424);
}

}  // namespace
