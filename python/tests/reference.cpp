// The C++ library's results as raw bits, for the module's tests to compare with its own.
// SPDX-License-Identifier: MIT
//
// Usage: reference FUNCTION [A_BITS F_BITS] < doubles > words
//
// Reads native doubles from standard input, three per point for to_geodetic,
// to_cartesian_rad and to_cartesian_deg, one for split_angle, seconds_count and
// height_mm, and writes for each point 64-bit words in native order: to_geodetic the
// five fields of the position (0 when there is none) and the outcome; the others
// their fields in the header's order, and for a result with no value the word
// 0x8000000000000000 (seconds_count, height_mm) or four such words (split_angle).
// The ellipsoid is GRS 80, or from_flattening of the doubles with the bits A_BITS and
// F_BITS (hexadecimal).
#include <xyz2geo/geodesy.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

std::uint64_t bits(double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

double from_bits(const char* text)
{
    const std::uint64_t u = std::strtoull(text, nullptr, 16);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

void put(std::uint64_t w)
{
    std::fwrite(&w, sizeof w, 1, stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4)
        return 2;
    xyz2geo::ellipsoid e = xyz2geo::ellipsoid::grs80();
    if (argc == 4) {
        const auto made = xyz2geo::ellipsoid::from_flattening(from_bits(argv[2]), from_bits(argv[3]));
        if (!made)
            return 2;
        e = *made;
    }
    const std::string_view function = argv[1];
    const bool triples = function == "to_geodetic" || function == "to_cartesian_rad" ||
                         function == "to_cartesian_deg";
    constexpr std::uint64_t none = 0x8000000000000000u;
    double v[3];
    while (std::fread(v, sizeof(double), triples ? 3 : 1, stdin) == (triples ? 3u : 1u)) {
        if (function == "to_geodetic") {
            const xyz2geo::geodetic_result r = xyz2geo::to_geodetic(e, v[0], v[1], v[2]);
            const xyz2geo::geodetic_position p = r.position.value_or(xyz2geo::geodetic_position{});
            for (double d : {p.latitude_rad, p.longitude_rad, p.latitude_deg, p.longitude_deg,
                             p.height_m})
                put(bits(d));
            put(static_cast<std::uint64_t>(r.status));
        } else if (triples) {
            const xyz2geo::cartesian_position c = function == "to_cartesian_rad"
                                                      ? xyz2geo::to_cartesian_rad(e, v[0], v[1], v[2])
                                                      : xyz2geo::to_cartesian_deg(e, v[0], v[1], v[2]);
            put(bits(c.x_m));
            put(bits(c.y_m));
            put(bits(c.z_m));
        } else if (function == "split_angle") {
            const auto d = xyz2geo::split_angle(v[0]);
            if (!d) {
                for (int i = 0; i < 4; ++i)
                    put(none);
                continue;
            }
            put(static_cast<std::uint64_t>(static_cast<std::int64_t>(d->sign)));
            put(static_cast<std::uint64_t>(d->degrees));
            put(static_cast<std::uint64_t>(d->minutes));
            put(bits(d->seconds));
        } else if (function == "seconds_count" || function == "height_mm") {
            const auto c = function == "seconds_count" ? xyz2geo::seconds_count(v[0])
                                                       : xyz2geo::height_mm(v[0]);
            put(c ? static_cast<std::uint64_t>(*c) : none);
        } else {
            return 2;
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
