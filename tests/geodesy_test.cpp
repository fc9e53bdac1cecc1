// Conversion of Earth-centred coordinates to degrees, minutes, seconds counts and millimetres.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "driver.hpp"
#include "geodesy.hpp"

namespace {

using geodesy::outcome;

const geodesy::geocon gc = geodesy::make_geocon();

TEST(geocon, holds_the_grs80_constants)
{
    EXPECT_EQ(gc.a, 6378137.0);
    EXPECT_EQ(gc.e2, 0.0066943800229);
    EXPECT_EQ(gc.pi, 3.141592653589793);
    EXPECT_EQ(gc.rad, 57.29577951308232);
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

TEST(frmxyz, converts_points_to_record_values)
{
    for (const point& row : points) {
        SCOPED_TRACE(testing::Message() << row.x << ' ' << row.y << ' ' << row.z);
        double lat = 0, lon = 0, h = 0;
        ASSERT_EQ(geodesy::frmxyz(gc, row.x, row.y, row.z, lat, lon, h), outcome::converged);
        std::int32_t deg, min, sign;
        double sec;
        geodesy::todms(gc, lat, deg, min, sec, sign);
        EXPECT_EQ(deg, row.lat_deg);
        EXPECT_EQ(min, row.lat_min);
        EXPECT_EQ(listing::round_away(sec * 100000.0), row.lat_count);
        EXPECT_EQ(sign > 0 ? 'N' : 'S', row.lat_letter);
        geodesy::todms(gc, lon, deg, min, sec, sign);
        EXPECT_EQ(deg, row.lon_deg);
        EXPECT_EQ(min, row.lon_min);
        EXPECT_EQ(listing::round_away(sec * 100000.0), row.lon_count);
        EXPECT_EQ(sign > 0 ? 'E' : 'W', row.lon_letter);
        EXPECT_EQ(listing::round_away(h * 1000.0), row.h_mm);
    }
}

TEST(frmxyz, reports_what_it_cannot_convert)
{
    const struct {
        double x, y, z;
        outcome expected;
    } rows[] = {
        {0, 0, 0, outcome::invalid},
        // The iteration's denominator p - e2 a / sqrt(...) is exactly zero.
        {42697.672916119336, 0, 1e-5, outcome::divide_by_zero},
        {42697.672916119336, 0, 0, outcome::invalid},
        // The first estimate of the tangent is beyond the double range.
        {1e-100, 0, 1e300, outcome::overflow},
        // The square of x, or of the tangent, is beyond the double range.
        {1e155, 0, 0, outcome::overflow},
        {1e150, 0, 1e305, outcome::overflow},
        // A point 14 km from the centre whose estimates are still moving after 11.
        {10000, 0, 10000, outcome::unsettled},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << ' ' << row.y << ' ' << row.z);
        double lat = 7, lon = 7, h = 7;
        EXPECT_EQ(geodesy::frmxyz(gc, row.x, row.y, row.z, lat, lon, h), row.expected);
        if (row.expected == outcome::unsettled) {
            EXPECT_EQ(lat, 0.0);
            EXPECT_EQ(lon, 0.0);
            EXPECT_EQ(h, 0.0);
        }
    }
}

TEST(frmxyz, height_formula_switches_just_above_45_degrees)
{
    // Both sides of the switch at 0.7854 rad give the height of the point back.
    for (double lat_deg : {45.0, 45.01}) {
        double x, y, z;
        geodesy::toxyz(gc, lat_deg / gc.rad, 0.3, 1234.5, x, y, z);
        double lat, lon, h;
        ASSERT_EQ(geodesy::frmxyz(gc, x, y, z, lat, lon, h), outcome::converged);
        EXPECT_NEAR(lat * gc.rad, lat_deg, 1e-12);
        EXPECT_NEAR(h, 1234.5, 1e-8);
    }
}

TEST(todms, normalises_the_angle_it_is_given)
{
    const struct {
        double angle, normalised;
        int deg, min, sign;
    } rows[] = {
        {gc.pi, gc.pi, 180, 0, 1},
        {-gc.pi, -gc.pi, 180, 0, -1},
        {gc.pi + 0.5, gc.pi + 0.5 + -2.0 * gc.pi, 151, 21, -1},
        {-gc.pi - 0.5, -gc.pi - 0.5 + 2.0 * gc.pi, 151, 21, 1},
        {-0.0, -0.0, 0, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        double angle = row.angle;
        std::int32_t deg, min, sign;
        double sec;
        geodesy::todms(gc, angle, deg, min, sec, sign);
        EXPECT_EQ(angle, row.normalised);
        EXPECT_EQ(deg, row.deg);
        EXPECT_EQ(min, row.min);
        EXPECT_EQ(sign, row.sign);
    }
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
        EXPECT_EQ(listing::round_away(row.v), row.expected);
    }
}

}  // namespace
