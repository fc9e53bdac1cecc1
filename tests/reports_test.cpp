// The bytes of every failure report, of the stop and of the exit processing.
// SPDX-License-Identifier: MIT
#include "reports.hpp"

#include <gtest/gtest.h>

#include <string>

#include "memory_streams.hpp"
#include "records.hpp"

namespace listing {
namespace {

using testing::memory_streams;
using testing::status_of;

struct report_row {
    reports::fault fault;
    // Also serves as the trace text when a row fails.
    const char* bytes;  // everything written to standard error
};

// Every row of the report table, the one that no run can provoke (F6700) included.
const report_row report_rows[] = {
    {reports::end_of_file, "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n"},
    {reports::read_failed,
     "\r\nrun-time error F6500: READ(CON)\r\n- file not open for reading or file locked\r\n"},
    {reports::terminal_overflow, "\r\nrun-time error F6407: READ(CON)\r\n- terminal buffer overflow\r\n"},
    {reports::real_out_of_range,
     "\r\nrun-time error F6102: READ(CON)\r\n- REAL indefinite ( uninitialized or previous error )\r\n"},
    {reports::invalid_real, "\r\nrun-time error F6103: READ(CON)\r\n- invalid REAL\r\n"},
    {reports::invalid_number, "\r\nrun-time error F6504: READ(CON)\r\n- invalid number in input\r\n"},
    {reports::repeat_not_positive,
     "\r\nrun-time error F6502: READ(CON)\r\n- positive integer expected in repeat field\r\n"},
    {reports::multiple_repeat, "\r\nrun-time error F6503: READ(CON)\r\n- multiple repeat field\r\n"},
    {reports::invalid_integer, "\r\nrun-time error F6101: READ(CON)\r\n- invalid INTEGER\r\n"},
    {reports::integer_overflow, "\r\nrun-time error F6100: READ(CON)\r\n- INTEGER overflow on input\r\n"},
    {reports::multiple_radix, "\r\nrun-time error F6302: READ(CON)\r\n- multiple radix specifiers\r\n"},
    {reports::illegal_radix, "\r\nrun-time error F6303: READ(CON)\r\n- illegal radix specifier\r\n"},
    {reports::device_full, "\r\nrun-time error F6422: WRITE(CON)\r\n- no space left on device\r\n"},
    {reports::write_locked,
     "\r\nrun-time error F6421: WRITE(CON)\r\n- file read-only or locked against writing\r\n"},
    {reports::heap_exhausted, "\r\nrun-time error F6700\r\n- heap space limit exceeded\r\n"},
    {reports::math_invalid, "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n"},
    {reports::math_divide_by_zero,
     "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n"},
    {reports::math_overflow, "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n"},
};

TEST(fail, writes_each_report_to_standard_error_and_ends_with_status_1)
{
    // Relies on the faults being numbered from 0 with math_overflow last. A fault inserted before
    // it without a row stops the build, but one added after it would go unnoticed.
    static_assert(std::size(report_rows) == reports::math_overflow + 1);
    for (const report_row& row : report_rows) {
        // Skips the leading carriage return and line feed, so the trace starts at the words of the
        // report.
        SCOPED_TRACE(row.bytes + 2);
        // Fresh streams for each row keep the reports apart and leave no line end owed, which is
        // why standard output must stay empty below.
        memory_streams io("");
        output out(io, false);
        // fail ends the run instead of returning to its caller. status_of turns that ending into a
        // value, which lets the loop go on to the next row.
        EXPECT_EQ(status_of([&] { reports::fail(out, row.fault); }), 1);
        EXPECT_EQ(io.err, row.bytes);
        EXPECT_EQ(io.out, "");
    }
}

// Standard output as a list of writes, each with the number of bytes that standard
// error held when it was made, so that the order of the two streams shows.
struct ordered_output {
    memory_streams& io;
    std::string log;

    explicit ordered_output(memory_streams& streams) : io(streams)
    {
        // The lambda holds this object's address and stays behind in io, so the object must not be
        // copied or moved and must live as long as writes can happen.
        io.write_output = [this](const char* data, std::size_t size) -> long {
            // Reports the full size as written, so one request gives one entry. The entry opens
            // with the length of io.err at that moment.
            log += "[" + std::to_string(io.err.size()) + "]" + std::string(data, size);
            return static_cast<long>(size);
        };
    }
};

TEST(fail, writes_the_owed_line_end_after_the_report)
{
    memory_streams io("");
    ordered_output stdout_writes(io);
    output out(io, false);
    out.write_error_line();
    EXPECT_EQ(status_of([&] { reports::fail(out, reports::invalid_real); }), 1);
    const std::string report = "\r\nrun-time error F6103: READ(CON)\r\n- invalid REAL\r\n";
    EXPECT_EQ(io.err, report);
    // The report is 51 bytes long, so the log must read [0], the error text, [51] and the line
    // end: the text went out before the report, the line end after the whole of it. The text must
    // also arrive in a single write, or more bracketed numbers would appear.
    EXPECT_EQ(stdout_writes.log,
              "[0]error in frmxyz()[" + std::to_string(report.size()) + "]\r\n");
}

TEST(stop, writes_the_code_on_a_line_of_its_own_and_the_owed_line_end_twice)
{
    memory_streams io("");
    output out(io, false);
    out.write_error_line();
    // The full 666 is expected here, although a POSIX parent process that waits for an exit status
    // sees just the low eight bits, 154.
    EXPECT_EQ(status_of([&] { reports::stop(out, "666", 666); }), 666);
    // The first line end is the one owed by the error line, the second belongs to the code line,
    // and the third is the owed one again, because paying it does not clear it.
    EXPECT_EQ(io.out, "error in frmxyz()\r\nReturn code 666\r\n\r\n");
    EXPECT_EQ(io.err, "");
}

TEST(stop, writes_no_line_end_in_front_when_none_is_owed)
{
    memory_streams io("");
    output out(io, false);
    EXPECT_EQ(status_of([&] { reports::stop(out, "666", 666); }), 666);
    // The line end behind the code is written regardless. With nothing owed, neither the one in
    // front nor the extra one at the end appears.
    EXPECT_EQ(io.out, "Return code 666\r\n");
}

TEST(end_run, writes_the_owed_line_end_once_and_ends_with_the_status)
{
    memory_streams io("");
    output out(io, false);
    // With no record written before it, ending the run must add no bytes at all.
    EXPECT_EQ(status_of([&] { reports::end_run(out, 0); }), 0);
    EXPECT_EQ(io.out, "");

    // Goes on with the same streams and output object, so the expected text covers both endings,
    // and the first one must have left nothing behind.
    out.write_error_line();
    EXPECT_EQ(status_of([&] { reports::end_run(out, 0); }), 0);
    EXPECT_EQ(io.out, "error in frmxyz()\r\n");
    EXPECT_EQ(io.err, "");
}

}  // namespace
}  // namespace listing
