// Output records on standard output, and the line end that each of them owes.
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "streams.hpp"
#include "writes.hpp"

namespace listing {

// One input line seen as 80 columns: its text up to the first CR or LF, cut at 80
// and filled with blanks.
using header_record = std::array<char, 80>;

// The nine values of a result record. Counts are kept in 64 bits so that a rounded
// value beyond the 32-bit range shows as asterisks instead of wrapping.
struct result_values {
    std::int32_t lat_deg;
    std::int32_t lat_min;
    std::int64_t lat_count;  // seconds of latitude, units of 0.00001 second
    char lat_letter;         // 'N' or 'S'
    std::int32_t lon_deg;
    std::int32_t lon_min;
    std::int64_t lon_count;  // seconds of longitude, units of 0.00001 second
    char lon_letter;         // 'E' or 'W'
    std::int64_t h_mm;       // height, millimetres
};

// Writes value right-justified into a field of `width` characters with at least
// `min_digits` digits (zeros in front) and a minus sign when negative, or `width`
// asterisks when that does not fit. Returns the end of the field.
char* put_field(char* field, std::int64_t value, int width, int min_digits);

// Number of written characters of a result record, and the bytes it holds.
inline constexpr std::size_t result_text_size = 65;
void format_result(const result_values& values, char* text);

// Standard output as a sequence of records. The first character of each record is
// not written: it chooses the control bytes written in front of the rest ("1" a new
// page, "0" a blank line, "+" a return to the start of the line, anything else a new
// line). A record's line end is owed until the next output, the stop message or the
// exit, and in shared console mode (standard input and output both character
// devices) a read pays it too.
//
// Every write goes through `writes`: performed at once, or, once the run has handed
// them to a writer thread, performed there in the same order.
class output {
public:
    // line_end_owed: the state of the line end at the start, as after a record.
    output(streams& io, bool shared_console, bool line_end_owed = false);
    ~output();
    output(const output&) = delete;
    output& operator=(const output&) = delete;

    // The header record as read: column 1 is its advance character, so 79 bytes of
    // text are written.
    void write_marker(const header_record& header);

    // 33 blanks and 32 characters of degrees, minutes, seconds counts, hemisphere
    // letters and the height.
    void write_result(const result_values& values);

    // "error in frmxyz()" on a line of its own.
    void write_error_line();

    // Writes CR LF when a line end is owed; it stays owed.
    void end_pending_line();

    // The last output of a run, at every orderly end: CR LF when a line end is owed.
    void finish_output();

    // Shared console mode only: a read begins, so an owed line end is written first
    // (and stays owed), and a read is done with an input line, which ends the line
    // on the console.
    void before_read();
    void line_consumed();

    // Bytes for fd 1 or 2 whose write is not checked: the stop message, a report.
    void write_unchecked(int fd, const char* bytes, std::size_t size);

    // Ends the run with the status, once everything before it is written.
    [[noreturn]] void end(int status);

    // Lets a run that needs a second input block go on with its writes on a second
    // thread (writer_thread), when the streams allow it. Only for input that is not a
    // character device: a console's reads and writes alternate.
    void allow_writer_thread() { writer_thread_allowed_ = true; }

    // Called before each read of standard input: returns once every write handed over
    // so far has been made. Then after each read that delivered bytes.
    void before_fetch() { writes_->settle(); }
    void block_fetched();

private:
    void write_record(char advance, std::string_view text);

    streams& io_;
    direct_writes direct_;
    writes* writes_ = &direct_;
    std::unique_ptr<writes> thread_;
    bool shared_console_;
    bool pending_line_end_;
    bool writer_thread_allowed_ = false;
    int blocks_fetched_ = 0;
};

}  // namespace listing
