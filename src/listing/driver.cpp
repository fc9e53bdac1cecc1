// The driver: reads header records, finds the markers and converts the triples after them.
// SPDX-License-Identifier: MIT
#include "driver.hpp"

#include <string_view>

#include "geodesy.hpp"
#include "reader.hpp"
#include "reports.hpp"

namespace listing {

namespace {

constexpr std::string_view marker_text = "adjusted point";

// Reads one triple, converts it and writes its result record, or ends the run: with
// the error line and the stop when the iteration does not settle, with a failure
// report for an arithmetic fault. x, y and z keep their values from earlier triples.
void convert_triple(const geodesy::geocon& gc, reader& in, output& out, double& x, double& y,
                    double& z)
{
    in.read_triple(x, y, z);

    double lat = 0.0;
    double lon = 0.0;
    double h = 0.0;
    switch (geodesy::frmxyz(gc, x, y, z, lat, lon, h)) {
    case geodesy::outcome::converged:
        break;
    case geodesy::outcome::unsettled:
        out.write_error_line();
        reports::stop(out, "666", 666);
    case geodesy::outcome::invalid:
        reports::fail(out, reports::math_invalid);
    case geodesy::outcome::divide_by_zero:
        reports::fail(out, reports::math_divide_by_zero);
    case geodesy::outcome::overflow:
        reports::fail(out, reports::math_overflow);
    }

    // Everything is computed before anything of the record is written, so a fault
    // leaves no part of it behind.
    result_values v{};
    if (!record_values(gc, lat, lon, h, v))
        reports::fail(out, reports::math_invalid);
    out.write_result(v);
}

}  // namespace

bool record_values(const geodesy::geocon& gc, double lat, double lon, double h,
                   result_values& v)
{
    std::int32_t sign = 0;
    double lat_sec = 0.0;
    double lon_sec = 0.0;
    geodesy::todms(gc, lat, v.lat_deg, v.lat_min, lat_sec, sign);
    v.lat_letter = sign > 0 ? 'N' : 'S';
    geodesy::todms(gc, lon, v.lon_deg, v.lon_min, lon_sec, sign);
    v.lon_letter = sign > 0 ? 'E' : 'W';

    // A seconds value that todms carried into the minutes is 0 and counts 0. A height
    // too large for a double in millimetres has no integer either.
    const auto lat_count = geodesy::round_away(lat_sec * 100000.0);
    const auto lon_count = geodesy::round_away(lon_sec * 100000.0);
    const auto h_mm = geodesy::round_away(h * 1000.0);
    if (!lat_count || !lon_count || !h_mm)
        return false;
    v.lat_count = *lat_count;
    v.lon_count = *lon_count;
    v.h_mm = *h_mm;
    return true;
}

int find_marker(const header_record& record)
{
    const std::string_view columns(record.data(), record.size());
    const std::size_t at = columns.find(marker_text);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void run(streams& io)
{
    const bool console_input = io.is_character_device(0);
    output out(io, console_input && io.is_character_device(1));
    reader in(io, out, console_input);
    // From a file or a pipe, the writes of a long run may go on beside the conversion.
    if (!console_input)
        out.allow_writer_thread();
    const geodesy::geocon gc = geodesy::make_geocon();

    header_record header;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    while (in.read_header(header)) {
        if (find_marker(header) <= 0)
            continue;
        out.write_marker(header);
        convert_triple(gc, in, out, x, y, z);
        convert_triple(gc, in, out, x, y, z);
    }
    reports::end_run(out, 0);
}

}  // namespace listing
