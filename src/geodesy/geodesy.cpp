// The Cartesian-to-geodetic iteration, its inverse and the degree-minute-second split.
// SPDX-License-Identifier: MIT
#include "geodesy.hpp"

#include <cmath>
#include <cstddef>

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
//
// frmxyz runs in three parts, so that frmxyz_batch can run the same parts on several
// points at once: the start (p and the first estimate), one estimate at a time, and
// the position from the latitude.
namespace {

// One point on its way through frmxyz: its coordinates, its distance p from the polar
// axis, the last two estimates t and t_prev of the tangent of its latitude, and how
// many estimates the loop has made.
struct tangent_iteration {
    double x;
    double y;
    double z;
    double p;
    double t;
    double t_prev;
    int n;
};

// p and the first estimate t = z / ((1 - e2) p). Returns true when the loop is to run
// (`ended` converged so far); false when the point needs none: `ended` is then
// converged with a pole in latitude (p = 0), or the fault.
inline bool first_estimate(const geocon& gc, double x, double y, double z, tangent_iteration& it,
                           double& latitude, outcome& ended)
{
    it = {x, y, z, math::sqrt(y * y + x * x), 0.0, 0.0, 0};
    if (!std::isfinite(it.p)) {
        ended = outcome::overflow;
        return false;
    }
    if (it.p == 0.0) {
        // On the polar axis (or so close that the squares of x and y vanish) the
        // tangent is infinite; the latitude is a pole.
        ended = z == 0.0 ? outcome::invalid : outcome::converged;
        latitude = std::copysign(gc.pi / 2.0, z);
        return false;
    }
    it.t = z / ((1.0 - gc.e2) * it.p);
    it.t_prev = it.t;
    if (!std::isfinite(it.t)) {
        ended = outcome::overflow;
        return false;
    }
    ended = outcome::converged;
    return true;
}

// One pass of the loop: the next estimate from the last, with ae2 = e2 a and
// one_minus_e2 = 1 - e2 of the ellipsoid. Returns true while the loop
// goes on; false when it stops, with `ended` converged when it.t is the tangent, and
// otherwise unsettled or the fault. The loop stops when two estimates differ by at most
// 1e-14, or after 11 estimates, when the last lies within 1e-14 of the one before
// relative to its size (near a pole, where they may alternate) or is unsettled.
inline bool next_estimate(double ae2, double one_minus_e2, tangent_iteration& it, outcome& ended)
{
    if (it.n > 10) {
        ended = std::fabs(it.t - it.t_prev) <= 1e-14 * std::fabs(it.t) ? outcome::converged
                                                                       : outcome::unsettled;
        return false;
    }
    it.t_prev = it.t;
    const double square = it.t_prev * it.t_prev;
    if (!std::isfinite(square)) {
        ended = outcome::overflow;
        return false;
    }
    const double denominator = it.p - ae2 / math::sqrt(square * one_minus_e2 + 1.0);
    if (denominator == 0.0) {
        ended = it.z == 0.0 ? outcome::invalid : outcome::divide_by_zero;
        return false;
    }
    it.t = it.z / denominator;
    if (!std::isfinite(it.t)) {
        ended = outcome::overflow;
        return false;
    }
    ++it.n;
    ended = outcome::converged;
    return std::fabs(it.t - it.t_prev) > 1e-14;
}

// The end of frmxyz: for a point whose iteration converged, the longitude and height at
// the latitude (radians) into lat, lon and h; zeros for an unsettled one; a fault
// leaves them as they were. Returns the outcome.
inline outcome position(const geocon& gc, const tangent_iteration& it, double latitude,
                        outcome ended, double& lat, double& lon, double& h)
{
    if (ended != outcome::converged) {
        if (ended == outcome::unsettled) {
            lat = 0.0;
            lon = 0.0;
            h = 0.0;
        }
        return ended;
    }
    double sin_lat;
    double cos_lat;
    math::sincos(latitude, sin_lat, cos_lat);
    const double longitude = math::atan2(it.y, it.x);
    const double w = math::sqrt(1.0 - gc.e2 * sin_lat * sin_lat);
    const double n_radius = gc.a / w;

    // Dividing by the larger of sin and cos keeps the height accurate at all
    // latitudes; 0.7854 is just above pi/4.
    const double height = std::fabs(latitude) > 0.7854
                              ? it.z / sin_lat + (gc.e2 - 1.0) * n_radius
                              : it.p / cos_lat - n_radius;
    if (!std::isfinite(height))
        return outcome::overflow;

    lat = latitude;
    lon = longitude;
    h = height;
    return outcome::converged;
}

}  // namespace

outcome frmxyz(const geocon& gc, double x, double y, double z, double& lat, double& lon,
               double& h)
{
    tangent_iteration it;
    double latitude = 0.0;
    outcome ended;
    if (first_estimate(gc, x, y, z, it, latitude, ended)) {
        const double ae2 = gc.e2 * gc.a;
        const double one_minus_e2 = 1.0 - gc.e2;
        while (next_estimate(ae2, one_minus_e2, it, ended)) {
        }
        if (ended == outcome::converged)
            latitude = math::atan2(it.t, 1.0);
    }
    return position(gc, it, latitude, ended, lat, lon, h);
}

// Each step of the loop is a square root and two divisions, each waiting for the one
// before: the processor has little else to do while one point iterates. Four points
// that iterate side by side keep it busy four times over. Each point goes through the
// same operations as in frmxyz and stops where frmxyz stops it, so its results are
// frmxyz's bit for bit; only the order of the independent points' operations differs.
void frmxyz_batch(const geocon& gc, std::size_t count, const double* xyz, double* llh,
                  outcome* outcomes)
{
    constexpr std::size_t lanes = 4;
    const double ae2 = gc.e2 * gc.a;
    const double one_minus_e2 = 1.0 - gc.e2;
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        tangent_iteration it[lanes];
        double latitude[lanes] = {};
        outcome ended[lanes];
        bool going[lanes];
        bool any = false;
        for (std::size_t k = 0; k < lanes; ++k) {
            const double* c = xyz + 3 * (i + k);
            going[k] = first_estimate(gc, c[0], c[1], c[2], it[k], latitude[k], ended[k]);
            any = any || going[k];
        }
        while (any) {
            any = false;
            for (std::size_t k = 0; k < lanes; ++k) {
                if (going[k]) {
                    going[k] = next_estimate(ae2, one_minus_e2, it[k], ended[k]);
                    any = any || going[k];
                }
            }
        }
        for (std::size_t k = 0; k < lanes; ++k) {
            // Off the polar axis a converged point has its tangent; on it, its pole.
            if (it[k].p != 0.0 && ended[k] == outcome::converged)
                latitude[k] = math::atan2(it[k].t, 1.0);
        }
        for (std::size_t k = 0; k < lanes; ++k) {
            double* r = llh + 3 * (i + k);
            outcomes[i + k] = position(gc, it[k], latitude[k], ended[k], r[0], r[1], r[2]);
        }
    }
    for (; i < count; ++i) {
        const double* c = xyz + 3 * i;
        double* r = llh + 3 * i;
        outcomes[i] = frmxyz(gc, c[0], c[1], c[2], r[0], r[1], r[2]);
    }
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
