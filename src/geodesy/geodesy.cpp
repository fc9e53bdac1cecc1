// The Cartesian-to-geodetic iteration, its inverse and the degree-minute-second split.
// SPDX-License-Identifier: MIT
#include "geodesy.hpp"

#include <cmath>

#include "crmath.hpp"
#include "sqrt.hpp"

// The sine, cosine, arc tangents and square roots are the project's own, correctly
// rounded, so that the results depend on IEEE arithmetic alone and not on the
// platform's libm.
namespace xyz2geo::geodesy {

// With N the radius of curvature in the prime vertical, a point at latitude phi and
// height h has p = (N + h) cos(phi) and z = (N (1 - e2) + h) sin(phi), so
// p - e2 N cos(phi) = (N + h) cos(phi) - e2 N cos(phi) = (N (1 - e2) + h) cos(phi) and
// z / (p - e2 N cos(phi)) = tan(phi). Since N cos(phi) = a / sqrt(1 + (1 - e2) t^2)
// with t = tan(phi), t is a fixed point of t = z / (p - e2 a / sqrt((1 - e2) t^2 + 1)).
// Near the surface and away from the poles it settles in a handful of estimates.
//
// Every operation is tested where it could leave the double range or divide by zero,
// so that the caller can report the exception instead of carrying on with an infinity.
outcome frmxyz(const geocon& gc, double x, double y, double z, double& lat, double& lon,
               double& h)
{
    const double ae2 = gc.e2 * gc.a;
    const double p = math::sqrt(y * y + x * x);
    if (!std::isfinite(p))
        return outcome::overflow;
    const double one_minus_e2 = 1.0 - gc.e2;

    double latitude;
    if (p == 0.0) {
        // On the polar axis (or so close that the squares of x and y vanish) the
        // tangent is infinite; the latitude is a pole.
        if (z == 0.0)
            return outcome::invalid;
        latitude = std::copysign(gc.pi / 2.0, z);
    } else {
        double t = z / (one_minus_e2 * p);
        if (!std::isfinite(t))
            return outcome::overflow;
        double t_prev = t;
        int n = 0;
        do {
            if (n > 10) {
                if (std::fabs(t - t_prev) <= 1e-14 * std::fabs(t))
                    break;
                lat = 0.0;
                lon = 0.0;
                h = 0.0;
                return outcome::unsettled;
            }
            t_prev = t;
            const double square = t_prev * t_prev;
            if (!std::isfinite(square))
                return outcome::overflow;
            const double denominator = p - ae2 / math::sqrt(square * one_minus_e2 + 1.0);
            if (denominator == 0.0)
                return z == 0.0 ? outcome::invalid : outcome::divide_by_zero;
            t = z / denominator;
            if (!std::isfinite(t))
                return outcome::overflow;
            ++n;
        } while (std::fabs(t - t_prev) > 1e-14);
        latitude = math::atan2(t, 1.0);
    }

    double sin_lat;
    double cos_lat;
    math::sincos(latitude, sin_lat, cos_lat);
    const double longitude = math::atan2(y, x);
    const double w = math::sqrt(1.0 - gc.e2 * sin_lat * sin_lat);
    const double n_radius = gc.a / w;

    // Dividing by the larger of sin and cos keeps the height accurate at all
    // latitudes; 0.7854 is just above pi/4.
    const double height = std::fabs(latitude) > 0.7854
                              ? z / sin_lat + (gc.e2 - 1.0) * n_radius
                              : p / cos_lat - n_radius;
    if (!std::isfinite(height))
        return outcome::overflow;

    lat = latitude;
    lon = longitude;
    h = height;
    return outcome::converged;
}

void todms(const geocon& gc, double& angle, std::int32_t& deg, std::int32_t& min, double& sec,
           std::int32_t& sign)
{
    while (angle > gc.pi)
        angle += -2.0 * gc.pi;
    while (angle < -gc.pi)
        angle += 2.0 * gc.pi;
    sign = angle < 0.0 ? -1 : 1;

    // The magnitude lies in [0, 180] degrees, so each truncation is in range.
    const double v = std::fabs(angle * gc.rad);
    deg = static_cast<std::int32_t>(v);
    const double m = (v - deg) * 60.0;
    min = static_cast<std::int32_t>(m);
    const double s = (m - min) * 60.0;
    sec = s;

    // s lies in [0, 60), so its count of 0.00001 second is at most 6000000.
    const double r = s * 100000.0;
    const auto count = static_cast<std::int32_t>(r >= 0.0 ? r + 0.5 : r - 0.5);
    if (count >= 6000000) {
        sec = 0.0;
        min = min + 1;
    }
    if (min >= 60) {
        min = 0;
        deg = deg + 1;
    }
}

void toxyz(const geocon& gc, double lat, double lon, double h, double& x, double& y, double& z)
{
    double sin_lat;
    double cos_lat;
    math::sincos(lat, sin_lat, cos_lat);
    const double n_radius = gc.a / math::sqrt(1.0 - gc.e2 * sin_lat * sin_lat);
    const double r = (n_radius + h) * cos_lat;
    double sin_lon;
    double cos_lon;
    math::sincos(lon, sin_lon, cos_lon);
    x = r * cos_lon;
    y = r * sin_lon;
    z = (n_radius * (1.0 - gc.e2) + h) * sin_lat;
}

}  // namespace xyz2geo::geodesy
