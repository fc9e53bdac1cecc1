// Converts one point both ways with the installed conversion and runs a listing through the filter.
//   consumer LISTING OUTPUT: prints the point, writes the filter's output for LISTING to OUTPUT.
// SPDX-License-Identifier: MIT
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <xyz2geo/filter.hpp>
#include <xyz2geo/geodesy.hpp>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const xyz2geo::ellipsoid grs80 = xyz2geo::ellipsoid::grs80();
    const xyz2geo::geodetic_result r =
        xyz2geo::to_geodetic(grs80, 4075539.506, 931735.388, 4801629.450);
    if (r.status != xyz2geo::outcome::converged || !r.position)
        return 1;
    const xyz2geo::geodetic_position& p = *r.position;

    const std::optional<xyz2geo::dms> lat = xyz2geo::split_angle(p.latitude_rad);
    const std::optional<xyz2geo::dms> lon = xyz2geo::split_angle(p.longitude_rad);
    const std::optional<std::int64_t> lat_count = xyz2geo::seconds_count(lat->seconds);
    const std::optional<std::int64_t> lon_count = xyz2geo::seconds_count(lon->seconds);
    const std::optional<std::int64_t> h_mm = xyz2geo::height_mm(p.height_m);
    std::printf("%02d %02d %08.5f %c\n", lat->degrees, lat->minutes, lat->seconds,
                lat->sign > 0 ? 'N' : 'S');
    std::printf("%03d %02d %08.5f %c\n", lon->degrees, lon->minutes, lon->seconds,
                lon->sign > 0 ? 'E' : 'W');
    std::printf("%.3f m\n", p.height_m);
    // The same fields as the filter's result record writes them.
    std::printf("%02d%02d%07lld%c%03d%02d%07lld%c%7.3lld\n", lat->degrees, lat->minutes,
                static_cast<long long>(*lat_count), lat->sign > 0 ? 'N' : 'S', lon->degrees,
                lon->minutes, static_cast<long long>(*lon_count), lon->sign > 0 ? 'E' : 'W',
                static_cast<long long>(*h_mm));

    const xyz2geo::cartesian_position c =
        xyz2geo::to_cartesian_rad(grs80, p.latitude_rad, p.longitude_rad, p.height_m);
    std::printf("%.3f %.3f %.3f\n", c.x_m, c.y_m, c.z_m);

    std::ifstream in(argv[1], std::ios::binary);
    const std::string listing{std::istreambuf_iterator<char>(in), {}};
    const xyz2geo::filter_result result = xyz2geo::run(listing);
    std::ofstream(argv[2], std::ios::binary) << result.standard_output;
    std::printf("run: status %d, %zu bytes of report\n", result.status,
                result.standard_error.size());
}
