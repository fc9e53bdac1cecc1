// One point to latitude, longitude and height, its fields in the program's record, and back.
// SPDX-License-Identifier: MIT
#include <cstdio>

#include <xyz2geo/geodesy.hpp>

int main()
{
    const xyz2geo::ellipsoid grs80 = xyz2geo::ellipsoid::grs80();
    const xyz2geo::geodetic_result r =
        xyz2geo::to_geodetic(grs80, 4075539.506, 931735.388, 4801629.450);
    if (!r.position)
        return 1;
    const xyz2geo::geodetic_position& p = *r.position;
    std::printf("%.9f %.9f %.3f\n", p.latitude_deg, p.longitude_deg, p.height_m);

    // The program's fields: degrees, minutes, seconds in 0.00001", letter; millimetres.
    const auto lat = xyz2geo::split_angle(p.latitude_rad);
    const auto lon = xyz2geo::split_angle(p.longitude_rad);
    std::printf("%02d%02d%07lld%c%03d%02d%07lld%c%7.3lld\n", lat->degrees, lat->minutes,
                static_cast<long long>(*xyz2geo::seconds_count(lat->seconds)),
                lat->sign > 0 ? 'N' : 'S', lon->degrees, lon->minutes,
                static_cast<long long>(*xyz2geo::seconds_count(lon->seconds)),
                lon->sign > 0 ? 'E' : 'W',
                static_cast<long long>(*xyz2geo::height_mm(p.height_m)));

    const xyz2geo::cartesian_position c =
        xyz2geo::to_cartesian_rad(grs80, p.latitude_rad, p.longitude_rad, p.height_m);
    std::printf("%.3f %.3f %.3f\n", c.x_m, c.y_m, c.z_m);
}
