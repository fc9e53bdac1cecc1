// Failure reports, the stop message and the exit processing: every way a run ends.
// SPDX-License-Identifier: MIT
#include "reports.hpp"

#include <cstring>

#include "records.hpp"

namespace listing::reports {

namespace {

// Where a fault arose, as the report names it.
enum class place { read, write, math, storage };

struct row {
    const char* code;  // letter and four-digit number
    place where;
    const char* message;
};

// One row per fault, in the order of the enumeration.
constexpr row table[] = {
    {"F6501", place::read, "end of file encountered"},
    {"F6500", place::read, "file not open for reading or file locked"},
    {"F6407", place::read, "terminal buffer overflow"},
    {"F6102", place::read, "REAL indefinite ( uninitialized or previous error )"},
    {"F6103", place::read, "invalid REAL"},
    {"F6504", place::read, "invalid number in input"},
    {"F6502", place::read, "positive integer expected in repeat field"},
    {"F6503", place::read, "multiple repeat field"},
    {"F6101", place::read, "invalid INTEGER"},
    {"F6100", place::read, "INTEGER overflow on input"},
    {"F6302", place::read, "multiple radix specifiers"},
    {"F6303", place::read, "illegal radix specifier"},
    {"F6422", place::write, "no space left on device"},
    {"F6421", place::write, "file read-only or locked against writing"},
    {"F6700", place::storage, "heap space limit exceeded"},
    {"M6101", place::math, "floating-point error: invalid"},
    {"M6103", place::math, "floating-point error: divide by zero"},
    {"M6104", place::math, "floating-point error: overflow"},
};
static_assert(std::size(table) == math_overflow + 1);

const char* place_text(place where)
{
    switch (where) {
    case place::read:
        return ": READ(CON)\r\n- ";
    case place::write:
        return ": WRITE(CON)\r\n- ";
    case place::math:
        return ": MATH\r\n- ";
    case place::storage:
        break;
    }
    return "\r\n- ";
}

// Appends a NUL-terminated text at out and returns the end.
char* append(char* out, const char* text)
{
    const std::size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return out + n;
}

}  // namespace

void fail(output& out, fault f)
{
    const row& r = table[f];
    char report[128];
    char* end = append(report, "\r\nrun-time error ");
    end = append(end, r.code);
    end = append(end, place_text(r.where));
    end = append(end, r.message);
    end = append(end, "\r\n");

    // The report itself is written without looking at the result.
    out.write_unchecked(2, report, static_cast<std::size_t>(end - report));
    end_run(out, 1);
}

void stop(output& out, std::string_view code, int status)
{
    out.end_pending_line();
    char message[32] = "Return code ";
    char* end = message + std::strlen(message);
    const std::size_t n = code.size() < 16 ? code.size() : 16;
    std::memcpy(end, code.data(), n);
    end = append(end + n, "\r\n");
    out.write_unchecked(1, message, static_cast<std::size_t>(end - message));
    end_run(out, status);
}

void end_run(output& out, int status)
{
    out.finish_output();
    out.end(status);
}

}  // namespace listing::reports
