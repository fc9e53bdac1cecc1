// The scan of a listing: markers, their two coordinate triples and the result records.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "geodesy.hpp"
#include "records.hpp"
#include "streams.hpp"

namespace listing {

// The conversion core, by the short name the listing code uses for it.
namespace geodesy = xyz2geo::geodesy;

// The values of a result record for a converted position: lat and lon (radians) split
// into degrees, minutes and seconds counts with hemisphere letters, h (metres) in
// millimetres. False when a count has no 64-bit integer (an invalid operation).
bool record_values(const geodesy::geocon& gc, double lat, double lon, double h,
                   result_values& v);

// The column (1 to 67) at which "adjusted point" starts in the header record, or 0.
int find_marker(const header_record& record);

// Runs the whole filter on the given streams and ends the process through them:
// status 0 at the end of the input, 666 after a triple that does not convert, 1
// after a failure report.
[[noreturn]] void run(streams& io);

}  // namespace listing
