// Round trips of the installed conversion: latitude, longitude, height to X Y Z and back.
// SPDX-License-Identifier: MIT
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xyz2geo/geodesy.hpp>

namespace {

using xyz2geo::outcome;

constexpr double degree_tolerance = 1e-9;
constexpr double metre_tolerance = 1e-6;

const xyz2geo::ellipsoid grs80 = xyz2geo::ellipsoid::grs80();

// The inverse conversion on its own, against GeographicLib's CartConvert for GRS 80
// (-e 6378137 1/298.257222101, whose e2 differs from 0.0066943800229 by 8e-16, far
// below a micrometre here). A round trip alone cannot see an error that to_cartesian and
// to_geodetic share.
TEST(to_cartesian, matches_an_independent_conversion)
{
    struct row {
        double lat, lon, h;  // degrees, degrees, metres
        double x, y, z;      // metres
    };
    const row rows[] = {
        {0, 0, 0, 6378137, 0, 0},
        {90, 0, 0, 0, 0, 6356752.314140356},
        {-90, 0, 1000, 0, 0, -6357752.314140356},
        {47.80123456, 13.04567890, 1288.412, 4182181.283812492, 969045.222544821,
         4703014.291922339},
        {-33.45011923, -70.66332154, 714.22, 1764105.719061506, -5027176.130442,
         -3496113.236104263},
        {6.89201873, 79.87412211, -95.37, 1113283.184132454, 6233627.476910959,
         760268.715551362},
        {45, 180, 35786000, -29822114.150427848, 0, 29791871.680296585},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.lat << ' ' << r.lon << ' ' << r.h);
        const xyz2geo::cartesian_position c = xyz2geo::to_cartesian_deg(grs80, r.lat, r.lon, r.h);
        EXPECT_NEAR(c.x_m, r.x, metre_tolerance);
        EXPECT_NEAR(c.y_m, r.y, metre_tolerance);
        EXPECT_NEAR(c.z_m, r.z, metre_tolerance);
    }
}

// Latitudes every degree from pole to pole and ever closer to the poles, longitudes
// all round, heights from a deep mine to beyond geostationary orbit.
std::vector<double> latitudes()
{
    std::vector<double> values;
    for (int lat = -90; lat <= 90; ++lat)
        values.push_back(lat);
    for (double near_pole : {45.01, 88.5, 89.5, 89.9, 89.99, 89.999, 89.99999, 89.9999999,
                             89.999999999}) {
        values.push_back(near_pole);
        values.push_back(-near_pole);
    }
    return values;
}

const double longitudes[] = {-180, -179.999999, -135, -90, -45.5, -1e-7, 0, 1e-7,
                             12.345678, 90, 135, 179.999999, 180};

const double heights[] = {-10000,  -1000,    -0.001,   0,        0.001,     100,     1000,
                          8848,    10000,    100000,   1000000,  20200000,  35786000,
                          40000000};

// to_geodetic(to_cartesian(lat, lon, h)) gives lat, lon and h back to 1e-9 degree and 1e-6 m at
// every point of the grid, the poles included: there to_cartesian leaves x and y at about
// 1e-9 m (cos(pi/2) is not 0 in doubles), and the tangent of the latitude lies near
// 1e16, where the iteration may end alternating between neighbouring doubles; the
// estimate it accepts is still right to far below the tolerances.
TEST(roundtrip, every_point_of_the_grid_comes_back)
{
    int points = 0;
    std::vector<std::string> misses;
    for (double lat : latitudes()) {
        for (double lon : longitudes) {
            for (double h : heights) {
                ++points;
                const xyz2geo::cartesian_position c = xyz2geo::to_cartesian_deg(grs80, lat, lon, h);
                const xyz2geo::geodetic_result back =
                    xyz2geo::to_geodetic(grs80, c.x_m, c.y_m, c.z_m);
                const outcome result = back.status;
                const xyz2geo::geodetic_position p =
                    back.position.value_or(xyz2geo::geodetic_position{});
                const double lat_error = std::fabs(p.latitude_deg - lat);
                // 180 and -180 degrees are one meridian.
                const double lon_error = std::fabs(std::remainder(p.longitude_deg - lon, 360.0));
                const double h_error = std::fabs(p.height_m - h);
                if (result != outcome::converged || !(lat_error <= degree_tolerance) ||
                    !(lon_error <= degree_tolerance) || !(h_error <= metre_tolerance)) {
                    misses.push_back((testing::Message()
                                      << lat << ' ' << lon << ' ' << h << ": outcome "
                                      << static_cast<int>(result) << ", errors " << lat_error
                                      << " deg, " << lon_error << " deg, " << h_error << " m")
                                         .GetString());
                }
            }
        }
    }
    EXPECT_EQ(points, 199 * 13 * 14);
    for (const std::string& miss : misses)
        ADD_FAILURE() << miss;
}

// On the polar axis itself (x = y = 0) the latitude is a pole without iteration, and
// the height comes from z alone.
TEST(roundtrip, points_on_the_polar_axis_come_back)
{
    for (double pole : {90.0, -90.0}) {
        for (double h : heights) {
            SCOPED_TRACE(testing::Message() << pole << ' ' << h);
            const double z = xyz2geo::to_cartesian_deg(grs80, pole, 0, h).z_m;
            const xyz2geo::geodetic_result back = xyz2geo::to_geodetic(grs80, 0, 0, z);
            ASSERT_EQ(back.status, outcome::converged);
            EXPECT_EQ(back.position->latitude_rad, std::copysign(3.141592653589793 / 2, pole));
            EXPECT_EQ(back.position->latitude_deg, pole);
            EXPECT_EQ(back.position->longitude_rad, 0.0);
            EXPECT_NEAR(back.position->height_m, h, metre_tolerance);
        }
    }
}

}  // namespace
