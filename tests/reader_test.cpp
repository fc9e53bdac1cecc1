// Tests of the reader: header records, free-form triples, console rules and input faults.
// SPDX-License-Identifier: MIT
#include "reader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "memory_streams.hpp"
#include "records.hpp"

namespace listing {
namespace {

using namespace std::string_literals;
using testing::memory_streams;
using testing::run_ended;
using testing::status_of;

// Fetch sizes every table runs with: one large block, single bytes, and 7 bytes, so
// that records and values fall across fetches at every position.
constexpr std::size_t chunks[] = {65536, 1, 7};

// The exact bytes of the failure report about reading standard input with this code.
std::string read_report(std::string_view code)
{
    struct entry {
        std::string_view code;
        std::string_view message;
    };
    static constexpr entry messages[] = {
        {"F6501", "end of file encountered"},
        {"F6500", "file not open for reading or file locked"},
        {"F6407", "terminal buffer overflow"},
        {"F6102", "REAL indefinite ( uninitialized or previous error )"},
        {"F6103", "invalid REAL"},
        {"F6504", "invalid number in input"},
        {"F6502", "positive integer expected in repeat field"},
        {"F6503", "multiple repeat field"},
        {"F6101", "invalid INTEGER"},
        {"F6100", "INTEGER overflow on input"},
        {"F6302", "multiple radix specifiers"},
        {"F6303", "illegal radix specifier"},
    };
    for (const entry& e : messages) {
        if (e.code == code)
            return "\r\nrun-time error "s + std::string(code) + ": READ(CON)\r\n- " +
                   std::string(e.message) + "\r\n";
    }
    ADD_FAILURE() << "no message for " << code;
    return {};
}

// A header record's text without the blanks that fill it.
std::string text_of(const header_record& record)
{
    std::string_view text(record.data(), record.size());
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

// The 80 columns a header record holds for a line whose text is `text`.
std::string columns_of(std::string text)
{
    text.resize(80, ' ');
    return text;
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The values x, y, z must hold, compared bit for bit: the sign of a zero and the last
// bit of a rounding both matter.
void expect_values(double x, double y, double z, double want_x, double want_y, double want_z)
{
    EXPECT_EQ(bits(x), bits(want_x)) << "x is " << x << ", expected " << want_x;
    EXPECT_EQ(bits(y), bits(want_y)) << "y is " << y << ", expected " << want_y;
    EXPECT_EQ(bits(z), bits(want_z)) << "z is " << z << ", expected " << want_z;
}

// Every header record of the input, read until end of input, or the report that
// ended the run instead.
struct header_run {
    std::vector<std::string> records;  // all 80 columns of each
    std::string err;
    int status = -1;  // -1: the reads ran to end of input
};

header_run read_headers(const std::string& input, std::size_t chunk, bool device = false)
{
    memory_streams io(input, chunk, device, false);
    output out(io, false);
    reader in(io, out, device);
    header_run run;
    run.status = status_of([&] {
        header_record record;
        while (in.read_header(record))
            run.records.emplace_back(record.data(), record.size());
        // A read after end of input still yields end of input.
        EXPECT_FALSE(in.read_header(record));
    });
    run.err = io.err;
    EXPECT_EQ(io.out, "");
    return run;
}

// One triple read from x = 1, y = 2, z = 3, then one header read to see where the
// next read begins; or the report that ended the run.
struct triple_run {
    double x = 1.0;
    double y = 2.0;
    double z = 3.0;
    std::string next;  // the next header record's text, or "<end>" at end of input
    std::string err;
    int status = -1;  // -1: both reads came back
};

triple_run read_triple_then_header(const std::string& input, std::size_t chunk,
                                   bool device = false)
{
    memory_streams io(input, chunk, device, false);
    output out(io, false);
    reader in(io, out, device);
    triple_run run;
    run.status = status_of([&] {
        in.read_triple(run.x, run.y, run.z);
        header_record record;
        run.next = in.read_header(record) ? text_of(record) : "<end>";
    });
    run.err = io.err;
    EXPECT_EQ(io.out, "");
    return run;
}

constexpr double negative_zero = -0.0;
constexpr double min_subnormal = std::numeric_limits<double>::denorm_min();
constexpr double max_double = std::numeric_limits<double>::max();

// ---------------------------------------------------------------- header records

struct header_row {
    const char* name;
    std::string input;
    std::vector<std::string> texts;  // the records until end of input
};

TEST(reader, header_records)
{
    const std::string eighty(80, 'h');
    const header_row rows[] = {
        {"empty input", "", {}},
        {"marker line", "  adjusted point   1\n", {"  adjusted point   1"}},
        {"100 characters", std::string(80, 'a') + std::string(20, 'b') + "\nnext\n",
         {std::string(80, 'a'), "next"}},
        {"80 characters and LF", eighty + "\nnext\n", {eighty, "next"}},
        {"80 characters and CR LF", eighty + "\r\nnext\n", {eighty, "next"}},
        {"81 characters", eighty + "i\nnext\n", {eighty, "next"}},
        {"CR LF", "abc\r\nnext\n", {"abc", "next"}},
        {"LF", "abc\nnext\n", {"abc", "next"}},
        {"lone CR cuts off its line", "abc\rdef\nnext\n", {"abc", "next"}},
        {"two CRs", "abc\r\rdef\r\nnext\n", {"abc", "next"}},
        {"empty line", "\n\r\nnext\n", {"", "", "next"}},
        {"TAB and NUL kept", "a\tb\0c \n"s, {"a\tb\0c"s}},
        {"bytes from 0x80 kept", "\x80\xff\x1b\n", {"\x80\xff\x1b"}},
        {"last line without LF", "abc\nxyz", {"abc", "xyz"}},
        {"last line a lone CR", "abc\n\r", {"abc", ""}},
        {"last line ends in CR", "abc\nxyz\rq", {"abc", "xyz"}},
        {"marker beyond column 67", std::string(69, ' ') + "adjusted point\n",
         {std::string(69, ' ') + "adjusted po"}},
        {"line of 200000 characters", std::string(200000, 'x') + "\nnext\n",
         {std::string(80, 'x'), "next"}},
        {"0x1A is an ordinary byte in a file", "abc\n\x1a\ndef\x1a\n\x1a",
         {"abc", "\x1a", "def\x1a", "\x1a"}},
    };
    for (const header_row& row : rows) {
        for (std::size_t chunk : chunks) {
            SCOPED_TRACE(row.name + " in chunks of "s + std::to_string(chunk));
            const header_run run = read_headers(row.input, chunk);
            EXPECT_EQ(run.status, -1);
            EXPECT_EQ(run.err, "");
            std::vector<std::string> want;
            for (const std::string& text : row.texts)
                want.push_back(columns_of(text));
            EXPECT_EQ(run.records, want);
        }
    }
}

// ---------------------------------------------------------------- triples that read

struct triple_row {
    std::string input;
    double x;
    double y;
    double z;
    const char* next;  // text of the next header record, or "<end>"
};

TEST(reader, triples)
{
    const triple_row rows[] = {
        // Separators.
        {"4075539.506 931735.388 4801629.450\nnext\n", 4075539.506, 931735.388, 4801629.45,
         "next"},
        {"4075539.506,931735.388,4801629.450\nnext\n", 4075539.506, 931735.388, 4801629.45,
         "next"},
        {"  4075539.506 ,  931735.388\n4801629.450   extra text\nnext\n", 4075539.506,
         931735.388, 4801629.45, "next"},
        {"4075539.506\t931735.388\t4801629.450\r\nnext\n", 4075539.506, 931735.388,
         4801629.45, "next"},
        {"\n    \n7 8 9\nnext\n", 7, 8, 9, "next"},
        {"10\n20\n30 40\nnext\n", 10, 20, 30, "next"},
        {",5,6\nnext\n", 1, 5, 6, "next"},
        {"  \n , 5,6\nnext\n", 1, 5, 6, "next"},
        {"10,,30\nnext\n", 10, 2, 30, "next"},
        {"10 , , 30\nnext\n", 10, 2, 30, "next"},
        {"10,\n,30\nnext\n", 10, 2, 30, "next"},
        {"10\n,20\n,30\nnext\n", 10, 20, 30, "next"},
        {"10 ,20 ,30 ,40\nnext\n", 10, 20, 30, "next"},
        {"10,,\n30\nnext\n", 10, 2, 30, "next"},
        {"10 20/ 99\nnext\n", 10, 20, 3, "next"},
        {"/\nnext\n", 1, 2, 3, "next"},
        {"10/\nnext\n", 10, 2, 3, "next"},
        {"10,/\nnext\n", 10, 2, 3, "next"},
        {"1,2,\n3 4\nnext\n", 1, 2, 3, "next"},
        {"1 2\r3\n4\nnext\n", 1, 2, 4, "next"},
        {"1 2 3", 1, 2, 3, "<end>"},
        {"1 2 3 ", 1, 2, 3, "<end>"},
        {"1 2 3\n", 1, 2, 3, "<end>"},
        {"1 2 3\r", 1, 2, 3, "<end>"},
        {"1 2 3\nnext", 1, 2, 3, "next"},
        // Repeat counts.
        {"3*0\nnext\n", 0, 0, 0, "next"},
        {"2*1.5 7\nnext\n", 1.5, 1.5, 7, "next"},
        {"2*, 9\nnext\n", 1, 2, 9, "next"},
        {"2* 9\nnext\n", 1, 2, 9, "next"},
        {"1*5 6 7\nnext\n", 5, 6, 7, "next"},
        {"1* 5 6 7\nnext\n", 5, 6, 7, "next"},
        {"1*2*5 6\nnext\n", 5, 5, 6, "next"},
        {"16#A*0.5\nnext\n", 0.5, 0.5, 0.5, "next"},
        {"#2*0.5 6\nnext\n", 0.5, 0.5, 6, "next"},
        {"2#11*0.5\nnext\n", 0.5, 0.5, 0.5, "next"},
        {"36#z*0.5\nnext\n", 0.5, 0.5, 0.5, "next"},
        {"2147483647*0.5\nnext\n", 0.5, 0.5, 0.5, "next"},
        {"4 2*5/\nnext\n", 4, 5, 5, "next"},
        {"2*5/\nnext\n", 5, 5, 3, "next"},
        {"3*/\nnext\n", 1, 2, 3, "next"},
        {"9 2*\n\nnext\n", 9, 2, 3, ""},
        // Number syntax.
        {"1.5D3 -2.5e-1 3+2\nnext\n", 1500, -0.25, 300, "next"},
        {"1.5d3 1.5E3 1.5-3\nnext\n", 1500, 1500, 0.0015, "next"},
        {"+.5 5. -0\nnext\n", 0.5, 5, negative_zero, "next"},
        {"-0.0e5 -.0 +0\nnext\n", negative_zero, negative_zero, 0.0, "next"},
        {"1e-400 0 0\nnext\n", 0, 0, 0, "next"},
        {"007 1e+2 1E-0\nnext\n", 7, 100, 1, "next"},
        {"1.7976931348623157e308 -1.7976931348623157e308 0\nnext\n", max_double,
         -max_double, 0, "next"},
        {"1.7976931348623158e308 1 1\nnext\n", max_double, 1, 1, "next"},
        {"0e400 -0e-400 0\nnext\n", 0, negative_zero, 0, "next"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const triple_row& row = rows[i];
        for (std::size_t chunk : chunks) {
            SCOPED_TRACE("row " + std::to_string(i) + " in chunks of " + std::to_string(chunk) +
                         ": " + row.input);
            const triple_run run = read_triple_then_header(row.input, chunk);
            EXPECT_EQ(run.status, -1) << run.err;
            EXPECT_EQ(run.err, "");
            expect_values(run.x, run.y, run.z, row.x, row.y, row.z);
            EXPECT_EQ(run.next, row.next);
        }
    }
}

// ---------------------------------------------------------------- settled points

// Value text runs to 259 characters; the 260th ends the read with F6103 at once, so
// that a repeat count of 260 characters is not read as a count at all.
TEST(reader, value_text_limit)
{
    const triple_row reads[] = {
        {std::string(258, '0') + "5 6 7\nnext\n", 5, 6, 7, "next"},
        {std::string(258, '0') + "2*5 6\nnext\n", 5, 5, 6, "next"},
    };
    for (const triple_row& row : reads) {
        for (std::size_t chunk : chunks) {
            SCOPED_TRACE("chunks of " + std::to_string(chunk));
            const triple_run run = read_triple_then_header(row.input, chunk);
            EXPECT_EQ(run.status, -1) << run.err;
            expect_values(run.x, run.y, run.z, row.x, row.y, row.z);
            EXPECT_EQ(run.next, row.next);
        }
    }
    struct {
        std::string input;
        const char* code;
    } const fails[] = {
        {std::string(259, '0') + "5 6 7\n", "F6103"},
        {std::string(259, '0') + "*5\n", "F6502"},  // 259 characters still make a count
        {std::string(260, '0') + "*5\n", "F6103"},
        {std::string(259, '0') + "2*5\n", "F6103"},
        {std::string(100000, '7') + "\n", "F6103"},
    };
    for (const auto& row : fails) {
        for (std::size_t chunk : chunks) {
            SCOPED_TRACE(row.code + " in chunks of "s + std::to_string(chunk));
            const triple_run run = read_triple_then_header(row.input, chunk);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, read_report(row.code));
        }
    }
}

// An empty value after a repeat count, ended by the end of its line, finishes that
// line: the read does not skip the line after it.
TEST(reader, empty_repeated_value_at_line_end_keeps_next_line)
{
    const triple_row rows[] = {
        {"3*\nnext\n", 1, 2, 3, "next"},
        {"7 8 2*\nnext\n", 7, 8, 3, "next"},
        {"7 2*\r\nnext\n", 7, 2, 3, "next"},
        {"7 2*\rlost\nnext\n", 7, 2, 3, "next"},
        {"7 2*", 7, 2, 3, "<end>"},
    };
    for (const triple_row& row : rows) {
        for (std::size_t chunk : chunks) {
            SCOPED_TRACE(row.input + " in chunks of " + std::to_string(chunk));
            const triple_run run = read_triple_then_header(row.input, chunk);
            EXPECT_EQ(run.status, -1) << run.err;
            expect_values(run.x, run.y, run.z, row.x, row.y, row.z);
            EXPECT_EQ(run.next, row.next);
        }
    }
}

// Conversion rounds correctly, ties to even, into and below the subnormal range.
TEST(reader, conversion_rounding)
{
    const triple_row rows[] = {
        {"9007199254740993 9007199254740995 0.1\nnext\n", 9007199254740992.0,
         9007199254740996.0, 0.1, "next"},
        {"4.9406564584124654e-324 -4.9406564584124654e-324 2.2250738585072011e-308\nnext\n",
         min_subnormal, -min_subnormal, 2.2250738585072009e-308, "next"},
        // Half the smallest subnormal is 2.4703282292062327208...e-324.
        {"2.4703282292062327e-324 2.4703282292062328e-324 -1e-400\nnext\n", 0.0,
         min_subnormal, negative_zero, "next"},
        {"1.00000000000000011102230246251565404236316680908203125 "
         "1.00000000000000011102230246251565404236316680908203126 "
         "1.00000000000000033306690738754696212708950042724609375\nnext\n",
         1.0, 1.0000000000000002, 1.0000000000000004, "next"},
    };
    for (const triple_row& row : rows) {
        SCOPED_TRACE(row.input);
        const triple_run run = read_triple_then_header(row.input, 65536);
        EXPECT_EQ(run.status, -1) << run.err;
        expect_values(run.x, run.y, run.z, row.x, row.y, row.z);
        EXPECT_EQ(run.next, row.next);
    }
}

// ---------------------------------------------------------------- triples that fail

struct failing_row {
    std::string input;
    const char* code;
    double x;  // the values stored before the fault
    double y;
    double z;
};

TEST(reader, failing_triples)
{
    const failing_row rows[] = {
        // End of input.
        {"7 8", "F6501", 7, 8, 3},
        {"7 8\n", "F6501", 7, 8, 3},
        {"7 8\n\n  \n", "F6501", 7, 8, 3},
        {"", "F6501", 1, 2, 3},
        {"7,", "F6501", 7, 2, 3},
        {"7 8\r9", "F6501", 7, 8, 3},  // 9 follows a lone CR and is never seen
        // Value text that is not a number.
        {"7 8 x\n", "F6103", 7, 8, 3},
        {"1.2.3 0 0\n", "F6103", 1, 2, 3},
        {"1E 0 0\n", "F6103", 1, 2, 3},
        {"+ 0 0\n", "F6103", 1, 2, 3},
        {". 0 0\n", "F6103", 1, 2, 3},
        {"-. 0 0\n", "F6103", 1, 2, 3},
        {"1.5+ 0 0\n", "F6103", 1, 2, 3},
        {"1e+ 0 0\n", "F6103", 1, 2, 3},
        {"1e5.0 0 0\n", "F6103", 1, 2, 3},
        {"1d2e3 0 0\n", "F6103", 1, 2, 3},
        {"++1 0 0\n", "F6103", 1, 2, 3},
        {"0x10 0 0\n", "F6103", 1, 2, 3},
        {"inf 0 0\n", "F6103", 1, 2, 3},
        {"nan 0 0\n", "F6103", 1, 2, 3},
        {"1\0 0 0\n"s, "F6103", 1, 2, 3},
        {"7 8 9\x1a\n", "F6103", 7, 8, 3},  // 0x1A is ordinary in a file
        {"7 1'2 0\n", "F6103", 7, 2, 3},     // a quote after text is part of the text
        {"7 1(2 0\n", "F6103", 7, 2, 3},
        {"7 ) 0\n", "F6103", 7, 2, 3},
        {"7;8 0 0\n", "F6103", 1, 2, 3},
        {"adjusted point\n", "F6103", 1, 2, 3},
        {"1.2.3e400 0 0\n", "F6103", 1, 2, 3},  // its leading number is 1.2
        {"0e400x 0 0\n", "F6103", 1, 2, 3},     // a zero mantissa is never out of range
        {"0e400 0e400x0 0\n", "F6103", 0, 2, 3},
        // Beyond the double range.
        {"1e400 0 0\n", "F6102", 1, 2, 3},
        {"7 -1e400 0\n", "F6102", 7, 2, 3},
        {"1e400x 0 0\n", "F6102", 1, 2, 3},
        {"1e309abc 0 0\n", "F6102", 1, 2, 3},
        {"1.7976931348623159e308 0 0\n", "F6102", 1, 2, 3},
        {"2*1e400 0\n", "F6102", 1, 2, 3},
        // Quoted and parenthesised values.
        {"'12' 0 0\n", "F6504", 1, 2, 3},
        {"\"12\" 0 0\n", "F6504", 1, 2, 3},
        {"'' 0 0\n", "F6504", 1, 2, 3},
        {"(1,2) 0 0\n", "F6504", 1, 2, 3},
        {"7 (1,\n2) 0\n", "F6504", 7, 2, 3},
        {"(1 / 0 0\n", "F6504", 1, 2, 3},
        {"7 'ab\ncd\n' 0\n", "F6504", 7, 2, 3},  // a quoted value runs over line ends
        {"2*'a' 0\n", "F6504", 1, 2, 3},
        {"'a\"b' 0 0\n", "F6504", 1, 2, 3},
        {"'a''\n", "F6501", 1, 2, 3},         // a doubled quote does not end the value
        {"'a\r'\n", "F6501", 1, 2, 3},        // the quote after a CR is never seen
        {"'a\r'\nb' 0 0\n", "F6504", 1, 2, 3},
        {"'abc", "F6501", 1, 2, 3},
        {"(1,2", "F6501", 1, 2, 3},
        {"(1,2\r)\n", "F6501", 1, 2, 3},
        // Repeat counts.
        {"0*5\n", "F6502", 1, 2, 3},
        {"-2*5\n", "F6502", 1, 2, 3},
        {"*5\n", "F6502", 1, 2, 3},
        {"+*5\n", "F6502", 1, 2, 3},
        {"-*5\n", "F6502", 1, 2, 3},
        {"7 16#*5\n", "F6502", 7, 2, 3},
        {"7 #*5\n", "F6502", 7, 2, 3},
        {"-16#A*5\n", "F6502", 1, 2, 3},
        {"2*3*4\n", "F6503", 1, 2, 3},
        {"2*0*5\n", "F6503", 1, 2, 3},
        {"1.5*2\n", "F6101", 1, 2, 3},
        {"2*x*5\n", "F6101", 1, 2, 3},
        {"16#-A*5\n", "F6101", 1, 2, 3},
        {"2#2*5\n", "F6101", 1, 2, 3},
        {"16#G*5\n", "F6101", 1, 2, 3},
        {"x99999999999*5\n", "F6101", 1, 2, 3},
        {"2147483648*5\n", "F6100", 1, 2, 3},
        {"-2147483648*5\n", "F6100", 1, 2, 3},
        {"99999999999x*5\n", "F6100", 1, 2, 3},
        {"99999999999#1*5\n", "F6100", 1, 2, 3},
        {"16#80000000*5\n", "F6100", 1, 2, 3},
        {"16#1#2*5\n", "F6302", 1, 2, 3},
        {"##*5\n", "F6302", 1, 2, 3},
        {"1#2#3*5\n", "F6303", 1, 2, 3},
        {"1#1*5\n", "F6303", 1, 2, 3},
        {"37#1*5\n", "F6303", 1, 2, 3},
        {"0#*5\n", "F6303", 1, 2, 3},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const failing_row& row = rows[i];
        for (std::size_t chunk : chunks) {
            SCOPED_TRACE("row " + std::to_string(i) + " in chunks of " + std::to_string(chunk) +
                         ": " + row.input);
            const triple_run run = read_triple_then_header(row.input, chunk);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, read_report(row.code));
            expect_values(run.x, run.y, run.z, row.x, row.y, row.z);
        }
    }
}

// ---------------------------------------------------------------- console rules

// A console delivers at most 132 bytes per read; memory_streams with chunks of 132
// behaves so when every line of interest starts a read.
constexpr std::size_t console = 132;

TEST(reader, console_header_records)
{
    const std::string line130(130, 'c');
    const std::string line131(131, 'c');
    const header_row rows[] = {
        {"130 characters and LF", line130 + "\nnext\n", {line130.substr(0, 80), "next"}},
        {"130 characters and CR LF", line130 + "\r\nnext\n", {line130.substr(0, 80), "next"}},
        {"Ctrl-Z line", "\x1a\nnext\n", {}},
        {"Ctrl-Z ends a line", "abc\x1a\r\nnext\n", {}},
        {"130 characters ending in Ctrl-Z", std::string(129, 'c') + "\x1a\r\nnext\n", {}},
        {"lines before a Ctrl-Z line", "abc\ndef\n\x1a\nnext\n", {"abc", "def"}},
        {"Ctrl-Z inside a line", "a\x1a" "b\nnext\n", {"a\x1a" "b", "next"}},
        {"last line without line end", "abc\nxyz", {"abc", "xyz"}},
    };
    for (const header_row& row : rows) {
        SCOPED_TRACE(row.name);
        const header_run run = read_headers(row.input, console, true);
        EXPECT_EQ(run.status, -1);
        EXPECT_EQ(run.err, "");
        std::vector<std::string> want;
        for (const std::string& text : row.texts)
            want.push_back(columns_of(text));
        EXPECT_EQ(run.records, want);
    }

    struct {
        const char* name;
        std::string input;
        std::size_t records;  // read before the fault
    } const overflows[] = {
        {"131 characters and LF", line131 + "\nnext\n", 0},
        {"131 characters and CR LF", line131 + "\r\nnext\n", 0},
        {"132 bytes without LF", std::string(132, 'c') + "next\n", 0},
        {"131 characters after a line", line130 + "\r\n" + line131 + "\n", 1},
        {"131 characters ending in Ctrl-Z", line130 + "\x1a\n", 0},
    };
    for (const auto& row : overflows) {
        SCOPED_TRACE(row.name);
        const header_run run = read_headers(row.input, console, true);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, read_report("F6407"));
        EXPECT_EQ(run.records.size(), row.records);
    }

    // The same lines from a file are ordinary.
    const header_run file = read_headers(line131 + "\n\x1a\n", console, false);
    EXPECT_EQ(file.status, -1);
    EXPECT_EQ(file.records, (std::vector<std::string>{line131.substr(0, 80), columns_of("\x1a")}));
}

TEST(reader, console_triples)
{
    const std::string blanks125(125, ' ');
    {
        const triple_run run =
            read_triple_then_header("4 5 6" + blanks125 + "\nnext\n", console, true);
        EXPECT_EQ(run.status, -1) << run.err;
        expect_values(run.x, run.y, run.z, 4, 5, 6);
        EXPECT_EQ(run.next, "next");
    }
    const failing_row rows[] = {
        {"4 5 6" + blanks125 + " \nnext\n", "F6407", 1, 2, 3},
        {"7 8\n9\x1a\n", "F6501", 7, 8, 3},  // nothing of the Ctrl-Z line is delivered
        {"7 8\n\x1a\n9\n", "F6501", 7, 8, 3},
        {"'abc\n\x1a\n", "F6501", 1, 2, 3},
    };
    for (const failing_row& row : rows) {
        SCOPED_TRACE(row.input);
        const triple_run run = read_triple_then_header(row.input, console, true);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, read_report(row.code));
        expect_values(run.x, run.y, run.z, row.x, row.y, row.z);
    }
}

// ---------------------------------------------------------------- fetching

// Standard streams whose reads are answered by a function, for fetch sizes, read
// failures and input generated on the fly.
class scripted_streams final : public streams {
public:
    scripted_streams(std::function<long(char*, std::size_t)> read, bool device)
        : read_(std::move(read)), device_(device)
    {
    }

    std::string out;
    std::string err;

    long read_input(char* buffer, std::size_t size) override { return read_(buffer, size); }

    long write(int fd, const char* data, std::size_t size) override
    {
        (fd == 1 ? out : err).append(data, size);
        return static_cast<long>(size);
    }

    bool is_character_device(int) override { return device_; }

    [[noreturn]] void exit(int status) override { throw run_ended{status}; }

private:
    std::function<long(char*, std::size_t)> read_;
    bool device_;
};

// Serves `text` in reads of the size asked for, recording each size asked for and
// counting the reads made after one that returned nothing.
struct recorded_input {
    std::string text;
    std::size_t at = 0;
    std::vector<std::size_t> sizes;
    int reads_after_end = 0;
    bool ended = false;

    long operator()(char* buffer, std::size_t size)
    {
        sizes.push_back(size);
        if (ended)
            ++reads_after_end;
        const std::size_t n = std::min(size, text.size() - at);
        text.copy(buffer, n, at);
        at += n;
        ended = ended || n == 0;
        return static_cast<long>(n);
    }
};

TEST(reader, fetch_sizes_and_end_of_input)
{
    for (bool device : {false, true}) {
        SCOPED_TRACE(device ? "device" : "file");
        recorded_input input;
        input.text = "abc\n1 2\n3\nxyz";
        scripted_streams io(std::ref(input), device);
        output out(io, false);
        reader in(io, out, device);
        header_record record;
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(in.read_header(record));
        in.read_triple(x, y, z);
        expect_values(x, y, z, 1, 2, 3);
        ASSERT_TRUE(in.read_header(record));
        EXPECT_EQ(text_of(record), "xyz");
        EXPECT_FALSE(in.read_header(record));
        EXPECT_FALSE(in.read_header(record));
        const int status = status_of([&] { in.read_triple(x, y, z); });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(io.err, read_report("F6501"));
        // Once a read has returned nothing, no further read is made.
        EXPECT_EQ(input.reads_after_end, 0);
        ASSERT_FALSE(input.sizes.empty());
        for (std::size_t size : input.sizes)
            EXPECT_EQ(size, device ? 132u : 65536u);
    }
}

TEST(reader, read_failure_and_interrupted_reads)
{
    // A failed read at a header read and inside a triple: F6500.
    for (int reads_before_failure : {0, 1}) {
        int reads = 0;
        scripted_streams io(
            [&](char* buffer, std::size_t) -> long {
                if (reads++ < reads_before_failure) {
                    std::memcpy(buffer, "1 2\n", 4);
                    return 4;
                }
                errno = EIO;
                return -1;
            },
            false);
        output out(io, false);
        reader in(io, out, false);
        double x = 1, y = 2, z = 3;
        const int status = status_of([&] {
            header_record record;
            if (reads_before_failure == 0)
                in.read_header(record);
            else
                in.read_triple(x, y, z);
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(io.err, read_report("F6500"));
        EXPECT_EQ(io.out, "");
    }

    // An interrupted read is repeated.
    int reads = 0;
    scripted_streams io(
        [&](char* buffer, std::size_t) -> long {
            if (reads++ % 2 == 0) {
                errno = EINTR;
                return -1;
            }
            if (reads > 4)
                return 0;
            std::memcpy(buffer, "abc\n", 4);
            return 4;
        },
        false);
    output out(io, false);
    reader in(io, out, false);
    header_record record;
    EXPECT_TRUE(in.read_header(record));
    EXPECT_TRUE(in.read_header(record));
    EXPECT_FALSE(in.read_header(record));
    EXPECT_EQ(io.err, "");
}

// Serves head, then `length` bytes of `fill`, then tail, without holding them.
struct generated_input {
    std::string head;
    std::size_t length;
    char fill;
    std::string tail;
    std::size_t at = 0;

    long operator()(char* buffer, std::size_t size)
    {
        std::size_t n = 0;
        while (n < size) {
            std::size_t part = 0;
            if (at < head.size()) {
                part = head.copy(buffer + n, size - n, at);
            } else if (at < head.size() + length) {
                part = std::min(size - n, head.size() + length - at);
                std::memset(buffer + n, fill, part);
            } else {
                part = tail.copy(buffer + n, size - n,
                                 std::min(tail.size(), at - head.size() - length));
            }
            if (part == 0)
                break;
            n += part;
            at += part;
        }
        return static_cast<long>(n);
    }
};

// A line of 100 MB and a quoted value of 10 MB pass through the fixed buffer.
TEST(reader, huge_line_and_quoted_value)
{
    {
        generated_input input{"abc", 100u << 20, 'x', "\n1 2 3 " + std::string(1000, 'y') +
                                                          "\nnext\n"};
        scripted_streams io(std::ref(input), false);
        output out(io, false);
        reader in(io, out, false);
        header_record record;
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(in.read_header(record));
        EXPECT_EQ(std::string(record.data(), record.size()), "abc" + std::string(77, 'x'));
        in.read_triple(x, y, z);
        expect_values(x, y, z, 1, 2, 3);
        ASSERT_TRUE(in.read_header(record));
        EXPECT_EQ(text_of(record), "next");
    }
    {
        generated_input input{"7 '", 10u << 20, 'q', "' 0\n"};
        scripted_streams io(std::ref(input), false);
        output out(io, false);
        reader in(io, out, false);
        double x = 1, y = 2, z = 3;
        EXPECT_EQ(status_of([&] { in.read_triple(x, y, z); }), 1);
        EXPECT_EQ(io.err, read_report("F6504"));
        expect_values(x, y, z, 7, 2, 3);
    }
}

// ---------------------------------------------------------------- shared console

// With standard input and output both character devices, a read first writes the line
// end owed by the last record, and the input line that the read is done with pays it:
// the next record needs no line end of its own. A failed read has not finished its
// last line, so the exit processing writes the line end once more.
TEST(reader, shared_console_line_ends)
{
    header_record marker;
    std::memcpy(marker.data(), " adjusted point", 15);
    std::memset(marker.data() + 15, ' ', marker.size() - 15);
    const std::string marker_text(marker.data() + 1, marker.size() - 1);
    const std::string error_line = "error in frmxyz()";

    struct {
        const char* name;
        std::string input;
        bool shared;
        std::string after_read;  // standard output once the triple read has come back
        std::string at_end;      // and after the error line, or after the fault
        int status;
    } const rows[] = {
        {"one line", "1 2 3\n", true, marker_text + "\r\n", marker_text + "\r\n" + error_line,
         -1},
        {"lines", "1\n2\n\n3\n", true, marker_text + "\r\n",
         marker_text + "\r\n" + error_line, -1},
        {"slash", "1 /\n", true, marker_text + "\r\n", marker_text + "\r\n" + error_line, -1},
        {"files", "1 2 3\n", false, marker_text, marker_text + "\r\n" + error_line, -1},
        {"fault on the first line", "x 0 0\n", true, "", marker_text + "\r\n\r\n", 1},
        {"fault in a value ended by its line end", "1 2 x\n", true, "",
         marker_text + "\r\n\r\n", 1},
        {"fault after a line end passed over", "1 2\nx\n", true, "",
         marker_text + "\r\n", 1},
        {"fault after blank lines passed over", "\n\nx\n", true, "", marker_text + "\r\n",
         1},
        {"fault inside a quoted value over lines", "'a\nb' 0 0\n", true, "",
         marker_text + "\r\n", 1},
        {"end of input after a line", "1 2\n", true, "", marker_text + "\r\n", 1},
        {"files, fault", "x\n", false, "", marker_text + "\r\n", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        memory_streams io(row.input, console, row.shared, row.shared);
        output out(io, row.shared);
        reader in(io, out, row.shared);
        double x = 0, y = 0, z = 0;
        std::string after_read;
        const int status = status_of([&] {
            out.write_marker(marker);
            in.read_triple(x, y, z);
            after_read = io.out;
            out.write_error_line();
        });
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(after_read, row.after_read);
        EXPECT_EQ(io.err.empty(), row.status != 1);
        EXPECT_EQ(io.out, row.at_end);
    }

    // A header read pays the owed line end as well, and at end of input it is still owed.
    memory_streams io("abc\n", console, true, true);
    output out(io, true);
    reader in(io, out, true);
    header_record record;
    out.write_marker(marker);
    EXPECT_TRUE(in.read_header(record));
    EXPECT_EQ(io.out, marker_text + "\r\n");
    out.write_marker(marker);
    EXPECT_FALSE(in.read_header(record));
    EXPECT_EQ(io.out, marker_text + "\r\n" + marker_text + "\r\n");
    out.end_pending_line();
    EXPECT_EQ(io.out, marker_text + "\r\n" + marker_text + "\r\n\r\n");
}

}  // namespace
}  // namespace listing
