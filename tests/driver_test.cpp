// The whole filter in memory: markers, result records, the stop and arithmetic faults.
// SPDX-License-Identifier: MIT
#include <string>

#include <gtest/gtest.h>

#include "driver.hpp"
#include "memory_streams.hpp"

namespace {

using listing::testing::memory_streams;
using listing::testing::status_of;

const std::string blanks33(33, ' ');

std::string marker_line()
{
    return "adjusted point" + std::string(65, ' ');
}

TEST(find_marker, looks_in_the_80_columns_with_exact_case)
{
    const struct {
        std::string text;
        int column;
    } rows[] = {
        {" adjusted point", 2},
        {"adjusted point", 1},
        {std::string(66, ' ') + "adjusted point", 67},
        {std::string(67, ' ') + "adjusted point", 0},
        {"Adjusted Point", 0},
        {"adjusted  point", 0},
        {"no marker here", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        listing::header_record record;
        record.fill(' ');
        row.text.copy(record.data(), record.size());
        EXPECT_EQ(listing::find_marker(record), row.column);
    }
}

struct run_result {
    std::string out, err;
    int status;
};

run_result run(const std::string& input)
{
    memory_streams io(input);
    const int status = status_of([&] { listing::run(io); });
    return {io.out, io.err, status};
}

TEST(run, converts_the_two_triples_after_each_marker)
{
    const auto r = run("header line\n adjusted point\n6378137 0 0\n0 6378137 0\n"
                       "other\n adjusted point\n4075539.506 931735.388 4801629.450\n"
                       "-2694045.0 -4293642.0 3857878.0\n trailer adjusted point\n");
    EXPECT_EQ(r.status, 1);  // the last marker has no triple
    EXPECT_EQ(r.out, marker_line() + "\r\n" + blanks33 + "00000000000N000000000000E    000\r\n" +
                         blanks33 + "00000000000N090000000000E    000\r\n" + marker_line() +
                         "\r\n" + blanks33 + "49084203835N012523883148E 668964\r\n" + blanks33 +
                         "37273685367N122062235315W-302496\r\n" + "trailer adjusted point" +
                         std::string(57, ' ') + "\r\n");
    EXPECT_EQ(r.err, "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n");
}

TEST(run, writes_nothing_for_a_listing_without_markers)
{
    for (const char* input : {"", "\n", "adjusted\n", "  Adjusted Point\n"}) {
        SCOPED_TRACE(input);
        const auto r = run(input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

TEST(run, never_searches_the_lines_that_hold_triples)
{
    // The second marker stands where the first triple is expected.
    const auto r = run(" adjusted point\nadjusted point\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "\r\nrun-time error F6103: READ(CON)\r\n- invalid REAL\r\n");
}

TEST(run, stops_with_code_666_after_a_triple_that_does_not_settle)
{
    const auto first = run(" adjusted point\n10000 0 10000\n6378137 0 0\n");
    EXPECT_EQ(first.status, 666);
    EXPECT_EQ(first.out, marker_line() + "\r\nerror in frmxyz()\r\nReturn code 666\r\n\r\n");
    EXPECT_EQ(first.err, "");

    const auto second = run(" adjusted point\n6378137 0 0\n10000 0 10000\n");
    EXPECT_EQ(second.status, 666);
    EXPECT_EQ(second.out, marker_line() + "\r\n" + blanks33 +
                              "00000000000N000000000000E    000\r\nerror in frmxyz()\r\n"
                              "Return code 666\r\n\r\n");
}

// The iteration settles on a change of at most 1e-14 from one estimate to the next; after
// the eleventh estimate it settles on a change of at most 1e-14 times the tangent, or
// not at all. Points a few kilometres from the centre, whose estimates settle slowly,
// on either side of those bounds.
TEST(run, settles_within_eleven_estimates_or_stops)
{
    const std::string stop = "error in frmxyz()\r\nReturn code 666\r\n\r\n";
    const struct {
        const char* triple;
        std::string out;  // after the marker record
        int status;
    } rows[] = {
        // The eleventh estimate is the first within 1e-14 of the one before.
        {"-3430.062 1833.076 6061.646",
         blanks33 + "08594753716S151524545098E*******\r\n" + blanks33 +
             "08594753716S151524545098E*******\r\n",
         0},
        // The eleventh changes by 5.1e-13 (2.5e-12 times the tangent); the thirteenth
        // would settle.
        {"2669.558 -1480.686 7974.302", stop, 666},
        // The eleventh changes by 1.07e-14, 6.0e-14 times the tangent: just too much.
        {"-9399.098 -7260.761 5395.789", stop, 666},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.triple);
        const std::string triple = std::string(row.triple) + "\n";
        const auto r = run(" adjusted point\n" + triple + triple);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.out, marker_line() + "\r\n" + row.out);
        EXPECT_EQ(r.err, "");
    }
}

TEST(run, shows_heights_beyond_the_32_bit_range_as_asterisks)
{
    // 4294967.3 m would wrap to 4 mm in 32 bits.
    const auto r = run(" adjusted point\n10673104.3 0 0\n5e15 0 0\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, marker_line() + "\r\n" + blanks33 + "00000000000N000000000000E*******\r\n" +
                         blanks33 + "00000000000N000000000000E*******\r\n");
}

TEST(run, ends_arithmetic_faults_with_a_report_and_no_part_of_the_record)
{
    const std::string math = "\r\nrun-time error M61";
    const struct {
        const char* triple;
        std::string report;
    } rows[] = {
        {"0 0 0", math + "01: MATH\r\n- floating-point error: invalid\r\n"},
        {"1e16 0 0", math + "01: MATH\r\n- floating-point error: invalid\r\n"},
        {"42697.672916119336 0 1e-5", math + "03: MATH\r\n- floating-point error: divide by zero\r\n"},
        {"1e-100 0 1e300", math + "04: MATH\r\n- floating-point error: overflow\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.triple);
        const auto r = run(std::string(" adjusted point\n6378137 0 0\n") + row.triple + "\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, marker_line() + "\r\n" + blanks33 + "00000000000N000000000000E    000\r\n");
        EXPECT_EQ(r.err, row.report);
    }
}

}  // namespace
