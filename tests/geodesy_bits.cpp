// The installed geodesy functions on arguments given as bits, their results printed as
// bits: the native side of the comparison with the WebAssembly module
// (tests/wasm_geodesy_bits.mjs).
// SPDX-License-Identifier: MIT
//
// Each line of standard input is one call, each double the 16 hexadecimal digits of its
// bits; each gives one line of output:
//   e KIND A X         ellipsoid (KIND 0 from_flattening(A, X), 1 from_inverse_flattening,
//                      2 grs80): "none", or a f e2 b
//   g KIND A F X Y Z   to_geodetic (KIND 0 the ellipsoid from_flattening(A, F), 2 GRS 80):
//                      the outcome's value, then lat_rad lon_rad lat_deg lon_deg h_m
//   c KIND A F D P Q H to_cartesian_deg (D 1) or to_cartesian_rad (D 0): x y z
//   s ANGLE            split_angle: "none", or sign degrees minutes seconds
//   n SECONDS          seconds_count: "none", or the count in decimal
//   m HEIGHT           height_mm: likewise
#include <xyz2geo/geodesy.hpp>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

double arg()
{
    char text[32];
    if (std::scanf("%31s", text) != 1)
        std::exit(2);
    const std::uint64_t bits = std::strtoull(text, nullptr, 16);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void put(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    std::printf(" %016" PRIx64, bits);
}

std::optional<xyz2geo::ellipsoid> ellipsoid(int kind, double a, double x)
{
    if (kind == 2)
        return xyz2geo::ellipsoid::grs80();
    return kind == 1 ? xyz2geo::ellipsoid::from_inverse_flattening(a, x)
                     : xyz2geo::ellipsoid::from_flattening(a, x);
}

void count(std::optional<std::int64_t> n)
{
    if (n)
        std::printf("%" PRId64, *n);
    else
        std::printf("none");
}

}  // namespace

int main()
{
    char op[4];
    while (std::scanf("%3s", op) == 1) {
        if (op[0] == 'e' || op[0] == 'g' || op[0] == 'c') {
            int kind = 0;
            if (std::scanf("%d", &kind) != 1)
                return 2;
            const double a = arg();
            const double x = arg();
            const std::optional<xyz2geo::ellipsoid> e = ellipsoid(kind, a, x);
            if (op[0] == 'e') {
                if (!e) {
                    std::printf("none");
                } else {
                    std::printf("e");
                    put(e->semi_major_axis_m());
                    put(e->flattening());
                    put(e->eccentricity_squared());
                    put(e->semi_minor_axis_m());
                }
            } else if (!e) {
                return 2;
            } else if (op[0] == 'g') {
                const double px = arg();
                const double py = arg();
                const double pz = arg();
                const xyz2geo::geodetic_result r = xyz2geo::to_geodetic(*e, px, py, pz);
                std::printf("%d", static_cast<int>(r.status));
                if (r.position) {
                    put(r.position->latitude_rad);
                    put(r.position->longitude_rad);
                    put(r.position->latitude_deg);
                    put(r.position->longitude_deg);
                    put(r.position->height_m);
                }
            } else {
                int degrees = 0;
                if (std::scanf("%d", &degrees) != 1)
                    return 2;
                const double p = arg();
                const double q = arg();
                const double h = arg();
                const xyz2geo::cartesian_position c = degrees != 0
                    ? xyz2geo::to_cartesian_deg(*e, p, q, h)
                    : xyz2geo::to_cartesian_rad(*e, p, q, h);
                std::printf("c");
                put(c.x_m);
                put(c.y_m);
                put(c.z_m);
            }
        } else if (op[0] == 's') {
            const std::optional<xyz2geo::dms> d = xyz2geo::split_angle(arg());
            if (d) {
                std::printf("%d %d %d", d->sign, d->degrees, d->minutes);
                put(d->seconds);
            } else {
                std::printf("none");
            }
        } else if (op[0] == 'n') {
            count(xyz2geo::seconds_count(arg()));
        } else if (op[0] == 'm') {
            count(xyz2geo::height_mm(arg()));
        } else {
            return 2;
        }
        std::putchar('\n');
    }
    return 0;
}
