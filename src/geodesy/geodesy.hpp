// The conversion core in the filter's own terms: geocon, frmxyz, todms, toxyz, round_away.
// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

// The installed header <xyz2geo/geodesy.hpp> speaks plain words over these routines;
// the filter's driver calls them directly. This header is not installed.
namespace xyz2geo::geodesy {

// The constants block: the ellipsoid and the circle constant, filled once by
// make_geocon and only read afterwards.
struct geocon {
    double a;    // semi-major axis, metres
    double e2;   // first eccentricity squared
    double pi;   // the double nearest the circle constant
    double rad;  // degrees per radian, 180 / pi
};

// GRS 80: a = 6378137 m, e2 = 0.0066943800229 as a decimal rounded to double (not
// derived from the flattening), pi the double nearest the circle constant (the bits
// of 4 atan(1)), rad = 180 / pi. A constant expression, so that a block made once
// needs no guard at run time.
constexpr geocon make_geocon() noexcept
{
    constexpr double pi = 0x1.921fb54442d18p+1;
    return {6378137.0, 0.0066943800229, pi, 180.0 / pi};
}

// How frmxyz ended. Only `converged` writes a position; `unsettled` writes zeros; the
// three faults name the floating-point exception that the conversion would raise and
// leave lat, lon and h as they were.
enum class outcome {
    converged,       // lat, lon, h written
    unsettled,       // the iteration did not settle in 11 estimates; lat = lon = h = 0
    invalid,         // 0/0: the origin, or a zero denominator with z = 0
    divide_by_zero,  // a zero denominator with z not 0
    overflow,        // a quotient, square or height beyond the double range
};

// Converts Earth-centred coordinates x, y, z (metres, finite) to geodetic latitude
// lat in [-pi/2, pi/2] and longitude lon in [-pi, pi] (radians, east positive) and
// the height h above the ellipsoid (metres).
//
// Fixed-point iteration on t = tan(lat), from t = z / ((1 - e2) p) with p the
// distance from the polar axis, until two estimates differ by at most 1e-14 (an
// absolute bound on the tangent); at most 11 estimates. Near the poles the tangent is
// large and the last two estimates may alternate between neighbouring doubles; the
// 11th estimate is then accepted when it lies within 1e-14 of the previous one
// relative to its size. Points on the polar axis (p = 0, z not 0) get lat = +-pi/2
// without iteration.
outcome frmxyz(const geocon& gc, double x, double y, double z, double& lat, double& lon,
               double& h);

// frmxyz on count points: x, y, z of point i at xyz[3 i], xyz[3 i + 1], xyz[3 i + 2];
// its lat, lon and h written to llh[3 i], llh[3 i + 1], llh[3 i + 2] as frmxyz writes
// them, its outcome to outcomes[i]. The same doubles and outcomes as frmxyz on each
// point in turn; faster, since the iterations of neighbouring points overlap.
void frmxyz_batch(const geocon& gc, std::size_t count, const double* xyz, double* llh,
                  outcome* outcomes);

// Splits an angle (radians) into sign (+1 or -1), whole degrees, whole minutes and
// seconds of its magnitude. The angle is first brought into [-pi, pi] and written
// back. Seconds that would round to 60.00000 (in units of 0.00001 second) carry into
// the minutes, with sec set to 0; 60 minutes carry into the degrees. Degrees do not
// carry further: they can reach 90 for a latitude and 180 for a longitude.
void todms(const geocon& gc, double& angle, std::int32_t& deg, std::int32_t& min, double& sec,
           std::int32_t& sign);

// Converts geodetic lat, lon (radians) and h (metres) to Earth-centred x, y, z
// (metres), in closed form: the inverse of frmxyz.
void toxyz(const geocon& gc, double lat, double lon, double h, double& x, double& y, double& z);

// Rounds v to the nearest integer, halves away from zero (v + 0.5 or v - 0.5,
// truncated toward zero). Returns nothing when v is not finite or the sum has a
// magnitude of 2^63 or more: no 64-bit integer holds it. Inline: the driver rounds
// three values per triple.
inline std::optional<std::int64_t> round_away(double v)
{
    const double r = v >= 0.0 ? v + 0.5 : v - 0.5;
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (!(std::fabs(r) < limit))
        return std::nullopt;
    return static_cast<std::int64_t>(r);
}

}  // namespace xyz2geo::geodesy
