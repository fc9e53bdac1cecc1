// Start-up, the stop after a failed conversion, failure reports and the exit processing.
// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace listing {

class output;

namespace reports {

// Every fault that ends a run with a failure report on standard error and status 1.
enum fault {
    end_of_file,          // F6501: input ends inside a coordinate triple
    read_failed,          // F6500: reading standard input fails
    terminal_overflow,    // F6407: a console line longer than 130 characters
    real_out_of_range,    // F6102: a number beyond the double range
    invalid_real,         // F6103: a value that is not entirely a number
    invalid_number,       // F6504: a quoted or parenthesised value
    repeat_not_positive,  // F6502: a repeat count below 1
    multiple_repeat,      // F6503: a second repeat count inside one value
    invalid_integer,      // F6101: a repeat count that is not an integer
    integer_overflow,     // F6100: a repeat count beyond 2147483647
    multiple_radix,       // F6302: a repeat count with two radix marks
    illegal_radix,        // F6303: a repeat count with a base outside 2 to 36
    device_full,          // F6422: standard output is full or takes nothing
    write_locked,         // F6421: standard output refuses the write
    heap_exhausted,       // F6700: no memory
    math_invalid,         // M6101: invalid floating-point operation
    math_divide_by_zero,  // M6103: floating-point division by zero
    math_overflow,        // M6104: floating-point overflow
};

// Writes the report for f to standard error, then ends the run with status 1.
[[noreturn]] void fail(output& out, fault f);

// Ends the run after a failed conversion: "Return code " and the code on a line of
// their own on standard output, then the exit processing with the given status.
[[noreturn]] void stop(output& out, std::string_view code, int status);

// The exit processing: writes the line end still owed on standard output, then ends
// the process with the given status. Every orderly end of a run comes through here.
[[noreturn]] void end_run(output& out, int status);

}  // namespace reports
}  // namespace listing
