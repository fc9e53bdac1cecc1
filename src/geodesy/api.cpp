// The installed conversion functions, over the same routines that the filter's driver calls.
// SPDX-License-Identifier: MIT
#include <xyz2geo/geodesy.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "geodesy.hpp"

namespace xyz2geo {

namespace {

// The constants block of the filter, made by the filter's own make_geocon when this is
// compiled: its pi and degrees per radian are then those of the program, bit for bit.
constexpr geodesy::geocon filter_gc = geodesy::make_geocon();

// The filter's constants with the ellipsoid e in place of GRS 80.
geodesy::geocon constants(const ellipsoid& e)
{
    geodesy::geocon gc = filter_gc;
    gc.a = e.semi_major_axis_m();
    gc.e2 = e.eccentricity_squared();
    return gc;
}

outcome outcome_of(geodesy::outcome o)
{
    switch (o) {
    case geodesy::outcome::converged:
        break;
    case geodesy::outcome::unsettled:
        return outcome::not_settled;
    case geodesy::outcome::invalid:
        return outcome::invalid_operation;
    case geodesy::outcome::divide_by_zero:
        return outcome::division_by_zero;
    case geodesy::outcome::overflow:
        return outcome::overflow;
    }
    return outcome::converged;
}

}  // namespace

// a - a f rather than a (1 - f): the product a f is small beside a, so its rounding
// error hardly counts, and the result is nearly always the nearest double.
double ellipsoid::semi_minor_axis_m() const noexcept
{
    return a_ - a_ * f_;
}

const char* describe(outcome o) noexcept
{
    switch (o) {
    case outcome::converged:
        return "converged";
    case outcome::not_settled:
        return "not settled: the latitude still moved after 11 estimates";
    case outcome::invalid_operation:
        return "invalid operation: 0/0, or a coordinate that is not a number";
    case outcome::division_by_zero:
        return "division by zero";
    case outcome::overflow:
        return "overflow: a value beyond the double range";
    }
    return "unknown outcome";
}

geodetic_result to_geodetic(const ellipsoid& e, double x_m, double y_m, double z_m) noexcept
{
    // frmxyz takes finite coordinates, as the filter's reader makes them; a NaN would
    // come out of it as an overflow.
    if (std::isnan(x_m) || std::isnan(y_m) || std::isnan(z_m))
        return {outcome::invalid_operation, std::nullopt};
    const geodesy::geocon gc = constants(e);
    double lat = 0.0;
    double lon = 0.0;
    double h = 0.0;
    const outcome status = outcome_of(geodesy::frmxyz(gc, x_m, y_m, z_m, lat, lon, h));
    if (status != outcome::converged)
        return {status, std::nullopt};
    return {status, geodetic_position{lat, lon, lat * gc.rad, lon * gc.rad, h}};
}

std::size_t to_geodetic_batch(const ellipsoid& e, const double* xyz_m, std::size_t count,
                              double* out, outcome* outcomes) noexcept
{
    // frmxyz_batch writes lat, lon, h in radians where to_geodetic's degrees go, and
    // each is then turned into to_geodetic's result in place. A NaN coordinate goes
    // through frmxyz (as an overflow) and is then named as to_geodetic names it.
    const geodesy::geocon gc = constants(e);
    constexpr std::size_t piece = 256;
    geodesy::outcome ended[piece];
    std::size_t failed = 0;
    for (std::size_t i = 0; i < count; i += piece) {
        const std::size_t m = std::min(count - i, piece);
        geodesy::frmxyz_batch(gc, m, xyz_m + 3 * i, out + 3 * i, ended);
        for (std::size_t k = 0; k < m; ++k) {
            const double* c = xyz_m + 3 * (i + k);
            double* r = out + 3 * (i + k);
            const outcome status = std::isnan(c[0]) || std::isnan(c[1]) || std::isnan(c[2])
                                       ? outcome::invalid_operation
                                       : outcome_of(ended[k]);
            outcomes[i + k] = status;
            if (status == outcome::converged) {
                r[0] = r[0] * gc.rad;
                r[1] = r[1] * gc.rad;
            } else {
                r[0] = r[1] = r[2] = std::numeric_limits<double>::quiet_NaN();
                ++failed;
            }
        }
    }
    return failed;
}

cartesian_position to_cartesian_rad(const ellipsoid& e, double latitude_rad, double longitude_rad,
                                    double height_m) noexcept
{
    cartesian_position c{};
    geodesy::toxyz(constants(e), latitude_rad, longitude_rad, height_m, c.x_m, c.y_m, c.z_m);
    return c;
}

cartesian_position to_cartesian_deg(const ellipsoid& e, double latitude_deg, double longitude_deg,
                                    double height_m) noexcept
{
    const double rad = filter_gc.rad;
    return to_cartesian_rad(e, latitude_deg / rad, longitude_deg / rad, height_m);
}

std::optional<dms> split_angle(double angle_rad) noexcept
{
    if (!std::isfinite(angle_rad))
        return std::nullopt;
    // todms writes its normalised angle back; the caller's value stays as it was.
    // todms brings an angle into [-pi, pi] one turn at a time, which would take
    // forever for a large one: beyond three half turns the whole turns go first, by
    // an exact remainder, and todms adds the last one. The program's own angles lie
    // within [-pi, pi] and take the same path as there.
    const geodesy::geocon& gc = filter_gc;
    double angle = angle_rad;
    if (std::fabs(angle) > 3.0 * gc.pi)
        angle = std::fmod(angle, 2.0 * gc.pi);
    std::int32_t deg = 0;
    std::int32_t min = 0;
    std::int32_t sign = 0;
    double sec = 0.0;
    geodesy::todms(gc, angle, deg, min, sec, sign);
    return dms{sign, deg, min, sec};
}

std::optional<std::int64_t> seconds_count(double seconds) noexcept
{
    return geodesy::round_away(seconds * 100000.0);
}

std::optional<std::int64_t> height_mm(double height_m) noexcept
{
    return geodesy::round_away(height_m * 1000.0);
}

}  // namespace xyz2geo
