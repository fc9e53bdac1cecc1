// Earth-centred X Y Z to geodetic latitude, longitude and height and back, as xyz2geo computes.
// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace xyz2geo {

// A rotational ellipsoid: its semi-major axis a (metres), its flattening f = (a - b) / a
// with b the semi-minor axis, and its first eccentricity squared e2 = f (2 - f).
//
// grs80() is the ellipsoid of the xyz2geo program exactly: a = 6378137 m and e2 the
// decimal 0.0066943800229 rounded to a double. That e2 is the published GRS 80 value
// as such, not f (2 - f) computed from f = 1/298.257222101 (the two differ by about
// 8e-16), so conversions with grs80() give the program's digits bit for bit.
//
// Any other ellipsoid comes from from_flattening(a, f), or from
// from_inverse_flattening(a, 1/f) as geodetic datums list it; both refuse values that
// make no ellipsoid by returning no value (std::nullopt). No function of this header
// throws or allocates memory.
class ellipsoid {
public:
    // GRS 80 as the program uses it. Its flattening is that of its e2,
    // 1/298.25722210103514 (not quite the defining 1/298.257222101).
    static ellipsoid grs80() noexcept
    {
        return ellipsoid(6378137.0, 0.0066943800229, 0x1.b775a87361d76p-9);
    }

    // The ellipsoid with semi-major axis a_m (metres, positive and finite) and
    // flattening f (in [0, 1); 0 is a sphere), with e2 = f (2 - f). Returns
    // std::nullopt when a_m is not positive and finite, when f is outside [0, 1) or NaN,
    // and when f is so close to 1 (within about 1e-8) that e2 rounds to 1.
    [[nodiscard]] static std::optional<ellipsoid> from_flattening(double a_m, double f) noexcept
    {
        if (!(std::isfinite(a_m) && a_m > 0.0) || !(f >= 0.0 && f < 1.0))
            return std::nullopt;
        const double e2 = f * (2.0 - f);
        if (!(e2 < 1.0))
            return std::nullopt;
        return ellipsoid(a_m, e2, f);
    }

    // The ellipsoid with semi-major axis a_m (metres, positive and finite) and inverse
    // flattening rf = 1/f, as geodetic datums give them: Bessel 1841 is 6377397.155 m
    // and 299.1528128. rf = 0 stands for a sphere (f = 0), as GDAL writes one;
    // otherwise rf must be finite and above 1, and the ellipsoid is that of
    // from_flattening(a_m, 1 / rf). Returns std::nullopt when a_m is not positive and
    // finite, when rf is neither 0 nor finite and above 1 (NaN included), and when rf
    // is so close to 1 (within about 1e-8) that e2 rounds to 1.
    [[nodiscard]] static std::optional<ellipsoid> from_inverse_flattening(double a_m,
                                                                          double rf) noexcept
    {
        if (rf == 0.0)
            return from_flattening(a_m, 0.0);
        if (!(std::isfinite(rf) && rf > 1.0))
            return std::nullopt;
        return from_flattening(a_m, 1.0 / rf);
    }

    // Semi-major axis, metres.
    double semi_major_axis_m() const noexcept { return a_; }
    // Semi-minor axis b = a (1 - f), metres, in (0, a]; within one unit in the last
    // place of the exact a (1 - f) of a and f.
    double semi_minor_axis_m() const noexcept;
    // Flattening, in [0, 1): the f given to from_flattening, 1 / rf for
    // from_inverse_flattening (0 for a sphere).
    double flattening() const noexcept { return f_; }
    // First eccentricity squared, in [0, 1).
    double eccentricity_squared() const noexcept { return e2_; }

private:
    ellipsoid(double a_m, double e2, double f) noexcept : a_(a_m), e2_(e2), f_(f) {}
    double a_;
    double e2_;
    double f_;
};

// How a conversion from X Y Z ended. Only `converged` comes with a position.
enum class outcome {
    converged,          // the iteration met its tolerance; the position is there
    not_settled,        // 11 estimates of the latitude did not settle (the program's
                        // "error in frmxyz()" and status 666)
    invalid_operation,  // the computation meets 0/0: the centre 0 0 0, or a zero
                        // denominator with z = 0 (the program's report M6101); and
                        // a coordinate that is NaN
    division_by_zero,   // a zero denominator with z not 0 (report M6103)
    overflow,           // a square, a quotient or the height beyond the double range
                        // (report M6104); an infinite coordinate
};

// The outcome in words, for a message: "converged", "not settled: the latitude still
// moved after 11 estimates", "invalid operation: 0/0, or a coordinate that is not a
// number", "division by zero", "overflow: a value beyond the double range"; "unknown
// outcome" for a value outside the enumeration. A NUL-terminated string of static
// storage, never null.
[[nodiscard]] const char* describe(outcome o) noexcept;

// A geodetic position. Latitude and longitude come in both units: the degrees are the
// radians times the program's degrees per radian, 180 / pi (pi the double nearest the
// circle constant), exactly as the program computes them.
struct geodetic_position {
    double latitude_rad;   // [-pi/2, pi/2], north positive
    double longitude_rad;  // [-pi, pi], east positive
    double latitude_deg;   // [-90, 90]
    double longitude_deg;  // [-180, 180]
    double height_m;       // above the ellipsoid, along its normal, metres
};

// The result of to_geodetic: the outcome, and the position exactly when the outcome is
// outcome::converged. A conversion that did not converge has no position at all, so
// nothing can be mistaken for one.
struct geodetic_result {
    outcome status;
    std::optional<geodetic_position> position;
};

// Converts Earth-centred Cartesian coordinates x_m, y_m, z_m (metres; the z
// axis through the north pole, the x axis through latitude 0 and longitude 0) to
// geodetic latitude, longitude and height on the ellipsoid e.
//
// Method: with p = sqrt(y^2 + x^2) the distance from the polar axis, the tangent t of
// the latitude is a fixed point of t = z / (p - e2 a / sqrt((1 - e2) t^2 + 1)), started
// at t = z / ((1 - e2) p) and iterated until two estimates differ by at most 1e-14
// (absolute, on the tangent), at most 11 estimates. Near a pole the last estimates may
// alternate between neighbouring doubles; the 11th is then accepted when it lies within
// 1e-14 of the previous one relative to its size. A point on the polar axis (p = 0,
// z not 0) gets a pole without iteration. The height is z / sin(lat) + (e2 - 1) N above
// |lat| = 0.7854 rad, p / cos(lat) - N below, with N = a / sqrt(1 - e2 sin^2(lat)).
//
// Domain, for GRS 80 (other Earth-like ellipsoids behave alike):
// - Near the surface (heights from -10 km to beyond geostationary orbit) the position
//   is right to far better than 1e-9 degree and 1 micrometre, and the iteration
//   converges at every latitude, the poles included; it takes a handful of estimates at
//   mid-latitudes.
// - Far inside the Earth the iteration may not settle: outcome::not_settled (for
//   example 10000 0 10000). Where depends on the direction: nowhere in the equatorial
//   plane or on the polar axis; at 1 degree of geocentric latitude from about 36 to
//   51 km from the centre, at 45 degrees from about 9 to 476 km, and near the axis from
//   a few km to about 800 km. Beyond 800 km every point settles.
// - Within about 43 km of the centre (e2 a) more than one surface normal passes through
//   a point, so the latitude found there is one of several and may lie in the other
//   hemisphere; the height is measured along that normal.
// - The centre 0 0 0 has no latitude (outcome::invalid_operation). Coordinates beyond
//   about 1.3e154 m, or a z beyond about 1.3e154 times p, overflow.
// - A coordinate that is NaN gives outcome::invalid_operation; one that is infinite
//   gives outcome::overflow, unless another is NaN.
//
// The conversion assumes the default floating-point environment: rounding to nearest,
// no exception trapped, no flushing of subnormals to zero. With traps enabled, a point
// that would give one of the three faults raises the trapped exception instead.
// Thread-safe; it keeps no state between calls.
[[nodiscard]] geodetic_result to_geodetic(const ellipsoid& e, double x_m, double y_m,
                                          double z_m) noexcept;

// to_geodetic on count points at once, for arrays of them. Point i is xyz_m[3 i],
// xyz_m[3 i + 1], xyz_m[3 i + 2] (x_m, y_m, z_m). Writes its latitude_deg, longitude_deg
// and height_m to out[3 i], out[3 i + 1], out[3 i + 2] when it converged, NaN to all
// three otherwise, and its outcome to outcomes[i]. Returns how many points did not
// converge. Every value is to_geodetic's on the same point, bit for bit; the batch is
// faster per point, since the iterations of neighbouring points overlap. out may not
// overlap xyz_m.
std::size_t to_geodetic_batch(const ellipsoid& e, const double* xyz_m, std::size_t count,
                              double* out, outcome* outcomes) noexcept;

// Earth-centred Cartesian coordinates, metres.
struct cartesian_position {
    double x_m;
    double y_m;
    double z_m;
};

// The inverse of to_geodetic, in closed form: x = (N + h) cos(lat) cos(lon),
// y = (N + h) cos(lat) sin(lon), z = (N (1 - e2) + h) sin(lat). Latitude and longitude
// in radians (any finite value; latitude meant in [-pi/2, pi/2]), height in metres.
// Finite for every finite input short of heights near the double range. The same
// assumption on the floating-point environment holds as for to_geodetic.
[[nodiscard]] cartesian_position to_cartesian_rad(const ellipsoid& e, double latitude_rad,
                                                  double longitude_rad, double height_m) noexcept;

// As to_cartesian_rad, with latitude and longitude in degrees (divided by the program's
// degrees per radian, 180 / pi).
[[nodiscard]] cartesian_position to_cartesian_deg(const ellipsoid& e, double latitude_deg,
                                                  double longitude_deg, double height_m) noexcept;

// An angle as sign, degrees, minutes and seconds of its magnitude.
struct dms {
    int sign;        // +1 or -1: -1 exactly when the angle is below zero (-0 gives +1);
                     // the program writes N or E for +1, S or W for -1
    int degrees;     // [0, 180]; 90 or 180 when the seconds and minutes carry into them
    int minutes;     // [0, 59]
    double seconds;  // [0, 60): 0 when they carried into the minutes
};

// Splits angle_rad (radians) the way the program splits a latitude or a longitude. The
// angle is first brought into [-pi, pi] by adding multiples of 2 pi (pi itself stays,
// so a longitude of exactly pi is east); the argument is not modified. Seconds that
// would round to 60.00000 (see seconds_count) become 0 and add one minute; 60 minutes
// become 0 and add one degree; degrees do not carry further. The seconds are those
// before rounding: pass them to seconds_count for the program's field. Returns
// std::nullopt for an angle that is not finite.
[[nodiscard]] std::optional<dms> split_angle(double angle_rad) noexcept;

// The seconds of a dms in the program's unit of 0.00001 arc-second: seconds * 100000,
// rounded to the nearest integer with halves away from zero. In [0, 5999999] for the
// seconds of split_angle. Returns std::nullopt when no 64-bit integer holds the result
// (seconds not finite or of magnitude 2^63 / 100000 or more), where the program ends
// with report M6101.
[[nodiscard]] std::optional<std::int64_t> seconds_count(double seconds) noexcept;

// A height (metres) in whole millimetres as the program writes it: height_m * 1000,
// rounded to the nearest integer with halves away from zero (-20.000108 m gives
// -20000). Returns std::nullopt when no 64-bit integer holds the result, where the
// program ends with report M6101. The program's height field holds -999999 to 9999999;
// it writes seven asterisks for any other value.
[[nodiscard]] std::optional<std::int64_t> height_mm(double height_m) noexcept;

}  // namespace xyz2geo
