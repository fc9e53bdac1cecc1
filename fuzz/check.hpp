// What the fuzz targets share: the property check, the report table as a reader of
// standard error sees it, and a console that delivers one typed line per read.
// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "streams.hpp"

namespace fuzz {

// Stops the fuzzer with a finding when a property does not hold. libFuzzer treats the
// abort like a crash and keeps the input that caused it.
inline void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

// One row of the failure-report table, written out here on its own so that the check
// does not trust the program's copy of it.
struct report_row {
    std::string_view code;
    std::string_view place;
    std::string_view message;
};

inline constexpr std::string_view read_place = ": READ(CON)\r\n- ";
inline constexpr std::string_view write_place = ": WRITE(CON)\r\n- ";
inline constexpr std::string_view math_place = ": MATH\r\n- ";

inline constexpr report_row report_rows[] = {
    {"F6501", read_place, "end of file encountered"},
    {"F6500", read_place, "file not open for reading or file locked"},
    {"F6407", read_place, "terminal buffer overflow"},
    {"F6102", read_place, "REAL indefinite ( uninitialized or previous error )"},
    {"F6103", read_place, "invalid REAL"},
    {"F6504", read_place, "invalid number in input"},
    {"F6502", read_place, "positive integer expected in repeat field"},
    {"F6503", read_place, "multiple repeat field"},
    {"F6101", read_place, "invalid INTEGER"},
    {"F6100", read_place, "INTEGER overflow on input"},
    {"F6302", read_place, "multiple radix specifiers"},
    {"F6303", read_place, "illegal radix specifier"},
    {"F6422", write_place, "no space left on device"},
    {"F6421", write_place, "file read-only or locked against writing"},
    {"F6700", "\r\n- ", "heap space limit exceeded"},
    {"M6101", math_place, "floating-point error: invalid"},
    {"M6103", math_place, "floating-point error: divide by zero"},
    {"M6104", math_place, "floating-point error: overflow"},
};

// The bytes of the report with the given code.
inline std::string report_text(std::string_view code)
{
    for (const report_row& row : report_rows) {
        if (row.code == code) {
            std::string text = "\r\nrun-time error ";
            text.append(row.code).append(row.place).append(row.message).append("\r\n");
            return text;
        }
    }
    require(false, "report_text of a code outside the table");
    return {};
}

// The code of the one report that err holds exactly, or an empty view when err holds
// anything else.
inline std::string_view report_code(std::string_view err)
{
    for (const report_row& row : report_rows) {
        if (err == report_text(row.code))
            return row.code;
    }
    return {};
}

// Whether code is one of the reports that reading a listing can give: the input
// faults and the arithmetic ones, without the output faults and the memory fault.
// The console overflow counts only when the input is a console.
inline bool is_reading_report(std::string_view code, bool console)
{
    if (code == "F6407")
        return console;
    return code.size() == 5 && code != "F6500" && code != "F6422" && code != "F6421" &&
           code != "F6700";
}

// Standard input as a console in line mode delivers it: each read returns at most one
// line, through its LF. Standard output and error are collected. The two standard
// handles count as character devices as asked; the exit throws the status.
class console_streams final : public listing::streams {
public:
    struct ended {
        int status;
    };

    console_streams(std::string_view input, bool output_is_device)
        : input_(input), output_is_device_(output_is_device)
    {
    }

    std::string out;
    std::string err;

    long read_input(char* buffer, std::size_t size) override
    {
        const std::string_view rest = input_.substr(at_);
        const std::size_t lf = rest.find('\n');
        const std::size_t line = lf == std::string_view::npos ? rest.size() : lf + 1;
        const std::size_t n = std::min(size, line);
        std::memcpy(buffer, rest.data(), n);
        at_ += n;
        return static_cast<long>(n);
    }

    long write(int fd, const char* data, std::size_t size) override
    {
        (fd == 1 ? out : err).append(data, size);
        return static_cast<long>(size);
    }

    bool is_character_device(int fd) override { return fd == 0 || output_is_device_; }

    [[noreturn]] void exit(int status) override { throw ended{status}; }

private:
    std::string_view input_;
    std::size_t at_ = 0;
    bool output_is_device_;
};

// A hash of the input, to pick a chunk size or a fault position that stays the same
// for the same input.
inline std::size_t input_hash(const unsigned char* data, std::size_t size)
{
    std::size_t h = 1469598103934665603u;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211u;
    return h;
}

}  // namespace fuzz
