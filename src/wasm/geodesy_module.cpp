// The functions of <xyz2geo/geodesy.hpp> as the exports of a WebAssembly library
// module, xyz2geo-geodesy.wasm, for the package's js/geodesy.js.
// SPDX-License-Identifier: MIT
//
// The module is a reactor: js/geodesy.js instantiates it once, calls _initialize, and
// then calls these functions for as long as it likes. It imports nothing. Arguments and
// results are doubles and 32-bit integers; what does not fit a return value goes
// through fixed areas of the module's memory whose addresses the module gives
// (xyz2geo_values and the batch areas), so no call allocates anything.
//
// An ellipsoid crosses as (grs80, a_m, f): grs80 not 0 for ellipsoid::grs80(), whose
// e2 is not f (2 - f); otherwise the ellipsoid of from_flattening(a_m, f), which is also
// every ellipsoid of from_inverse_flattening. The caller passes only the a_m and f of an
// ellipsoid that the module has made.
#include <xyz2geo/geodesy.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>

#define XYZ2GEO_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

using xyz2geo::ellipsoid;

// Points per call of a batch function: the caller moves a longer array through the
// areas in pieces of this many points.
constexpr std::size_t batch_points = 4096;

// Results of one call: a position, a split angle, an ellipsoid's parameters.
double values[8];
double batch_input[3 * batch_points];
double batch_output[3 * batch_points];
std::uint8_t batch_outcomes[batch_points];
xyz2geo::outcome batch_statuses[batch_points];

constexpr double no_value = std::numeric_limits<double>::quiet_NaN();

ellipsoid ellipsoid_of(int grs80, double a_m, double f)
{
    if (grs80 != 0)
        return ellipsoid::grs80();
    if (const auto e = ellipsoid::from_flattening(a_m, f))
        return *e;
    // Not an ellipsoid that this module made: a fault of the caller.
    __builtin_trap();
}

// values[0..3]: a, f, e2, b of e.
int parameters(const std::optional<ellipsoid>& e)
{
    if (!e)
        return 0;
    values[0] = e->semi_major_axis_m();
    values[1] = e->flattening();
    values[2] = e->eccentricity_squared();
    values[3] = e->semi_minor_axis_m();
    return 1;
}

// An int64 of round_away as a double: exact, since it is the truncation of a double;
// NaN for no value.
double count_or_nan(std::optional<std::int64_t> n)
{
    return n ? static_cast<double>(*n) : no_value;
}

}  // namespace

XYZ2GEO_EXPORT(xyz2geo_values) double* values_area() { return values; }
XYZ2GEO_EXPORT(xyz2geo_batch_input) double* batch_input_area() { return batch_input; }
XYZ2GEO_EXPORT(xyz2geo_batch_output) double* batch_output_area() { return batch_output; }
XYZ2GEO_EXPORT(xyz2geo_batch_outcomes) std::uint8_t* batch_outcomes_area() { return batch_outcomes; }
XYZ2GEO_EXPORT(xyz2geo_batch_points) int batch_capacity() { return batch_points; }

// The parameters of grs80() (grs80 not 0), of from_flattening(a_m, x) or of
// from_inverse_flattening(a_m, x) (inverse not 0) in values[0..3]; 0 when the header
// refuses them.
XYZ2GEO_EXPORT(xyz2geo_ellipsoid) int make_ellipsoid(int grs80, int inverse, double a_m, double x)
{
    if (grs80 != 0)
        return parameters(ellipsoid::grs80());
    return parameters(inverse != 0 ? ellipsoid::from_inverse_flattening(a_m, x)
                                   : ellipsoid::from_flattening(a_m, x));
}

// to_geodetic: returns the outcome's value in the enumeration; a converged position in
// values[0..4] as latitude_rad, longitude_rad, latitude_deg, longitude_deg, height_m.
XYZ2GEO_EXPORT(xyz2geo_to_geodetic)
int to_geodetic(int grs80, double a_m, double f, double x_m, double y_m, double z_m)
{
    const xyz2geo::geodetic_result r = xyz2geo::to_geodetic(ellipsoid_of(grs80, a_m, f), x_m, y_m, z_m);
    if (r.position) {
        values[0] = r.position->latitude_rad;
        values[1] = r.position->longitude_rad;
        values[2] = r.position->latitude_deg;
        values[3] = r.position->longitude_deg;
        values[4] = r.position->height_m;
    }
    return static_cast<int>(r.status);
}

// to_geodetic on the first count points (x, y, z) of the input area: latitude_deg,
// longitude_deg and height_m of each in the output area (NaN for a point that did not
// converge) and its outcome in the outcomes area. Returns how many did not converge.
XYZ2GEO_EXPORT(xyz2geo_to_geodetic_batch)
int to_geodetic_batch(int grs80, double a_m, double f, int count)
{
    const std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
    const std::size_t m = n < batch_points ? n : batch_points;
    const std::size_t failed = xyz2geo::to_geodetic_batch(ellipsoid_of(grs80, a_m, f), batch_input, m,
                                                          batch_output, batch_statuses);
    for (std::size_t i = 0; i < m; ++i)
        batch_outcomes[i] = static_cast<std::uint8_t>(batch_statuses[i]);
    return static_cast<int>(failed);
}

// to_cartesian_deg (degrees not 0) or to_cartesian_rad: x_m, y_m, z_m in values[0..2].
XYZ2GEO_EXPORT(xyz2geo_to_cartesian)
void to_cartesian(int grs80, double a_m, double f, int degrees, double latitude, double longitude,
                  double height_m)
{
    const ellipsoid e = ellipsoid_of(grs80, a_m, f);
    const xyz2geo::cartesian_position c =
        degrees != 0 ? xyz2geo::to_cartesian_deg(e, latitude, longitude, height_m)
                     : xyz2geo::to_cartesian_rad(e, latitude, longitude, height_m);
    values[0] = c.x_m;
    values[1] = c.y_m;
    values[2] = c.z_m;
}

// to_cartesian on the first count points (latitude, longitude, height_m) of the input
// area, x_m, y_m, z_m of each in the output area.
XYZ2GEO_EXPORT(xyz2geo_to_cartesian_batch)
void to_cartesian_batch(int grs80, double a_m, double f, int degrees, int count)
{
    const ellipsoid e = ellipsoid_of(grs80, a_m, f);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count) && i < batch_points; ++i) {
        const double* in = batch_input + 3 * i;
        const xyz2geo::cartesian_position c =
            degrees != 0 ? xyz2geo::to_cartesian_deg(e, in[0], in[1], in[2])
                         : xyz2geo::to_cartesian_rad(e, in[0], in[1], in[2]);
        double* out = batch_output + 3 * i;
        out[0] = c.x_m;
        out[1] = c.y_m;
        out[2] = c.z_m;
    }
}

// split_angle: sign, degrees, minutes and seconds in values[0..3]; 0 for no value.
XYZ2GEO_EXPORT(xyz2geo_split_angle) int split_angle(double angle_rad)
{
    const std::optional<xyz2geo::dms> d = xyz2geo::split_angle(angle_rad);
    if (!d)
        return 0;
    values[0] = d->sign;
    values[1] = d->degrees;
    values[2] = d->minutes;
    values[3] = d->seconds;
    return 1;
}

XYZ2GEO_EXPORT(xyz2geo_seconds_count) double seconds_count(double seconds)
{
    return count_or_nan(xyz2geo::seconds_count(seconds));
}

XYZ2GEO_EXPORT(xyz2geo_height_mm) double height_mm(double height_m)
{
    return count_or_nan(xyz2geo::height_mm(height_m));
}

// describe's text of the outcome with value o, NUL-terminated.
XYZ2GEO_EXPORT(xyz2geo_describe) const char* describe(int o)
{
    return xyz2geo::describe(static_cast<xyz2geo::outcome>(o));
}
