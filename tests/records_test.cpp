// Integer fields, result records, advance sequences and the owed line end.
// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "memory_streams.hpp"
#include "records.hpp"

namespace {

using listing::testing::memory_streams;

// Fills the buffer with question marks first, so a column that put_field leaves unwritten shows up
// when the caller compares the text.
std::string field(std::int64_t value, int width, int min_digits)
{
    std::string text(static_cast<std::size_t>(width), '?');
    char* end = listing::put_field(text.data(), value, width, min_digits);
    // The end pointer must lie one past the field even when the value does not fit, since the rows
    // with asterisks pass through here too.
    EXPECT_EQ(end, text.data() + width);
    return text;
}

TEST(put_field, pads_signs_and_overflows_to_asterisks)
{
    // Digits are zero-filled up to min_digits, then blanks fill the width. A minus sign takes a
    // column of its own: at width 7, -999999 just fits while -1000000 needs eight and turns into
    // asterisks. The value 4294967300 is 2^32 + 4, so cutting it to 32 bits would wrongly print "
    // 004", and the smallest int64 has no positive counterpart to negate into.
    const struct {
        std::int64_t value;
        int width, min_digits;
        const char* text;
    } rows[] = {
        {0, 2, 2, "00"},
        {8, 2, 2, "08"},
        {99, 2, 2, "99"},
        {100, 2, 2, "**"},
        {-1, 2, 2, "**"},
        {0, 7, 7, "0000000"},
        {4203835, 7, 7, "4203835"},
        {-5, 7, 7, "*******"},
        {0, 7, 3, "    000"},
        {4, 7, 3, "    004"},
        {-1, 7, 3, "   -001"},
        {668964, 7, 3, " 668964"},
        {-302496, 7, 3, "-302496"},
        {9999999, 7, 3, "9999999"},
        {-999999, 7, 3, "-999999"},
        {10000000, 7, 3, "*******"},
        {-1000000, 7, 3, "*******"},
        {-1234500, 7, 3, "*******"},
        {-2147483648, 7, 3, "*******"},
        {4294967300, 7, 3, "*******"},
        {std::numeric_limits<std::int64_t>::min(), 7, 3, "*******"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(field(row.value, row.width, row.min_digits), row.text);
    }
}

TEST(format_result, writes_32_characters_after_33_blanks)
{
    const std::string blanks(33, ' ');
    // The field widths are 2, 2, 7, 1, 3, 2, 7, 1 and 7, which add up to 32. In the last row 100
    // and -1 each fill their two columns with asterisks, and the fields behind them keep their
    // places.
    const struct {
        listing::result_values values;
        std::string text;
    } rows[] = {
        {{49, 8, 4203835, 'N', 12, 52, 3883148, 'E', 668964}, "49084203835N012523883148E 668964"},
        {{37, 27, 3685367, 'N', 122, 6, 2235315, 'W', -302496},
         "37273685367N122062235315W-302496"},
        {{33, 51, 1234568, 'S', 151, 12, 3450000, 'E', -12346},
         "33511234568S151123450000E -12346"},
        {{0, 0, 0, 'N', 0, 0, 0, 'E', 0}, "00000000000N000000000000E    000"},
        {{100, -1, 0, 'N', 0, 0, 0, 'E', 0}, "****0000000N000000000000E    000"},
    };
    for (const auto& row : rows) {
        char text[listing::result_text_size];
        listing::format_result(row.values, text);
        // The string is built from the array size, so no terminating null is needed, and the
        // comparison holds only if result_text_size is 33 + 32 = 65.
        EXPECT_EQ(std::string(text, sizeof text), blanks + row.text);
    }
}

listing::header_record header(const std::string& text)
{
    listing::header_record record;
    record.fill(' ');
    // std::string::copy stops at the record size and adds no null, so a short text keeps the
    // blanks behind it and a long one is cut.
    text.copy(record.data(), record.size());
    return record;
}

TEST(output, advance_character_chooses_the_bytes_in_front)
{
    // The 79 blanks are what follows the advance character, which itself must not appear in the
    // output.
    const std::string rest(79, ' ');
    // The second record meets a line end still owed by the first. A blank or an unknown character
    // such as 'A' just pays it, '0' pays it and adds an empty line, while '+' and '1' send their
    // own bytes in its place.
    const struct {
        char advance;
        const char* first;  // in front of the first record
        const char* later;  // in front of a record that follows another
    } rows[] = {
        {'1', "\r\n\f\b \r", "\r\n\f\b \r"},
        {'0', "\r\n", "\r\n\r\n"},
        {'+', "\r", "\r"},
        {' ', "", "\r\n"},
        {'A', "", "\r\n"},
        {'7', "", "\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.advance);
        memory_streams io("");
        listing::output out(io, false);
        out.write_marker(header(std::string(1, row.advance)));
        out.write_marker(header(std::string(1, row.advance)));
        EXPECT_EQ(io.out, row.first + rest + row.later + rest);
    }
}

TEST(output, owes_the_line_end_until_the_next_record_or_the_end)
{
    memory_streams io("");
    listing::output out(io, false);
    out.end_pending_line();
    EXPECT_EQ(io.out, "");
    out.write_error_line();
    // Paying the line end does not cancel it: two calls in a row write two line ends, whereas the
    // call before any record wrote none.
    out.end_pending_line();
    out.end_pending_line();
    EXPECT_EQ(io.out, "error in frmxyz()\r\n\r\n");
}

TEST(output, shares_the_line_end_with_reads_only_on_a_console)
{
    const std::string line = "error in frmxyz()";
    for (bool console : {false, true}) {
        SCOPED_TRACE(console);
        memory_streams io("");
        listing::output out(io, console);
        out.write_error_line();
        // On a console the line end goes out before the read. Otherwise nothing is written and it
        // stays owed, so line_consumed has no effect there and the next error line starts with it.
        out.before_read();
        EXPECT_EQ(io.out, console ? line + "\r\n" : line);
        // Once the read is done with its line, a console owes nothing more.
        out.line_consumed();
        out.write_error_line();
        EXPECT_EQ(io.out, console ? line + "\r\n" + line : line + "\r\n" + line);
        out.line_consumed();
        out.end_pending_line();
        EXPECT_EQ(io.out, console ? line + "\r\n" + line : line + "\r\n" + line + "\r\n");
    }
}

TEST(output, completes_short_and_interrupted_writes)
{
    memory_streams io("");
    int calls = 0;
    // Accepts one byte per call and fails every third call with EINTR. The first two calls take
    // 'e' and 'r', the third takes nothing, and the fourth must offer the second 'r' of "error"
    // again or the text would lose it.
    io.write_output = [&](const char* data, std::size_t) -> long {
        if (++calls % 3 == 0) {
            errno = EINTR;
            return -1;
        }
        io.out.push_back(*data);
        return 1;
    };
    listing::output out(io, false);
    out.write_error_line();
    out.write_error_line();
    EXPECT_EQ(io.out, "error in frmxyz()\r\nerror in frmxyz()");
}

}  // namespace
