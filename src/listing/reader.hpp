// Standard input as header records and free-form coordinate triples.
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "records.hpp"
#include "streams.hpp"

namespace listing {

// Reads standard input as raw bytes, cut into lines at LF; a CR hides the rest of its
// line, so CR LF and LF both end a line, and a last line without LF is a whole line.
// Every read starts at the beginning of a line and takes whole lines.
//
// From a character device (a console) each fetch takes at most 132 bytes, one typed
// line, and two console rules hold: a line of more than 130 characters before its line
// end is a fault, and a line whose last character is the byte 0x1A ends the input.
//
// When standard input and output are both character devices, each read first writes
// the line end that the last output record owes, and the input lines a read is done
// with pay it (output::before_read, output::line_consumed). Each fetch first waits
// until every write handed over before it has been made (output::before_fetch).
//
// Faults end the run through reports::fail; only the end of input at a header record
// comes back to the caller.
class reader {
public:
    reader(streams& io, output& out, bool terminal);

    // Reads the next line as a header record; false at end of input.
    bool read_header(header_record& record);

    // Reads three values in free form into x, y and z, leaving unchanged those that
    // the input leaves out. Values are separated by blanks, TABs, line ends or a
    // comma (with blanks around it); two commas enclose an empty value; "r*" repeats
    // the next value r times; "/" ends the triple early. The rest of the last line
    // read is skipped.
    void read_triple(double& x, double& y, double& z);

private:
    static constexpr int end_of_input = -1;
    static constexpr std::size_t value_capacity = 259;

    // What the input holds after the bytes already fetched.
    enum class after_fetch { more, end, overflow };

    // The state of one free-form read.
    struct scan {
        char separator = ',';     // the separator that ended the last value
        std::int32_t repeat = 0;  // repetitions still owed to later variables
        std::size_t size = 0;     // bytes of value text collected
        bool ended_by_line_end = false;
        char text[value_capacity];
    };

    int next();
    int peek();
    bool fetch();
    bool end_input();
    void apply_console_rules();
    void skip_line();
    void skip_blanks();
    void collect_text(scan& s);
    void scan_value(scan& s);
    [[noreturn]] void reject_quoted(int quote);
    [[noreturn]] void reject_parenthesised();

    streams& io_;
    output& out_;
    const bool terminal_;
    after_fetch after_ = after_fetch::more;
    bool line_complete_ = true;  // the bytes fetched so far end with LF
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    std::array<char, 65536> buffer_;
};

}  // namespace listing
