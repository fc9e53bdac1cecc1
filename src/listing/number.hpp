// Conversion of free-form value text: numbers to doubles, repeat counts to integers.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "reports.hpp"

namespace listing {

// Converts the text of one value (1 to 259 bytes, no blanks, separators or line ends
// in it) to the nearest double, ties to even. The text is an optional sign, digits
// with at most one decimal point (at least one digit), and an optional exponent: one
// of E, e, D, d followed by an optional sign and digits, or a sign and digits right
// after the mantissa (1.5+3 is 1500). A zero mantissa gives zero of the text's sign;
// magnitudes too small to round to the smallest subnormal give zero of the
// text's sign.
// Returns no fault and stores the value, or returns reports::invalid_real (the text is
// not one such number) or reports::real_out_of_range (the longest leading part of the
// text that is such a number rounds beyond the largest finite double), storing nothing.
// Raises no floating-point exception.
std::optional<reports::fault> parse_real(std::string_view text, double& value);

// Converts the text in front of a repeat count's asterisk to a 32-bit signed integer:
// an optional sign, then decimal digits, or a base in decimal, "#" and digits of that
// base (0-9, a-z in either case; no base means 16). Empty text and a sign alone read
// as 0. Returns no fault and stores the count, or the first fault met reading left to
// right: reports::invalid_integer, integer_overflow, multiple_radix or illegal_radix.
std::optional<reports::fault> parse_count(std::string_view text, std::int32_t& count);

}  // namespace listing
