// Output records: advance sequences, the result record's fields and the owed line end.
// SPDX-License-Identifier: MIT
#include "records.hpp"

#include <array>
#include <cstdlib>
#include <cstring>

#include "reports.hpp"
#include "writer_start.hpp"

namespace listing {

namespace {

constexpr std::string_view crlf = "\r\n";

// The control bytes that the advance character puts in front of a record's text.
std::string_view advance_sequence(char advance, bool pending_line_end)
{
    switch (advance) {
    case '1':
        return "\r\n\f\b \r";
    case '0':
        return pending_line_end ? "\r\n\r\n" : "\r\n";
    case '+':
        return "\r";
    default:
        return pending_line_end ? crlf : std::string_view{};
    }
}

// 10^0 to 10^19: a magnitude fits in n columns when it is below the nth.
constexpr std::uint64_t power_of_ten[20] = {
    1u,
    10u,
    100u,
    1000u,
    10000u,
    100000u,
    1000000u,
    10000000u,
    100000000u,
    1000000000u,
    10000000000u,
    100000000000u,
    1000000000000u,
    10000000000000u,
    100000000000000u,
    1000000000000000u,
    10000000000000000u,
    100000000000000000u,
    1000000000000000000u,
    10000000000000000000u,
};

// "00" to "99": one division by 100 yields two digits, which halves the chain of
// dependent divisions in a field.
constexpr auto digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the last `count` decimal digits of v, zeros in front included, so that they
// end just before `end`.
template <typename unsigned_integer>
void put_digits(char* end, unsigned_integer v, int count)
{
    char* out = end;
    for (; count >= 2; count -= 2) {
        out -= 2;
        std::memcpy(out, &digit_pairs[static_cast<std::size_t>(2 * (v % 100))], 2);
        v /= 100;
    }
    if (count == 1)
        *--out = static_cast<char>('0' + v % 10);
}

}  // namespace

char* put_field(char* field, std::int64_t value, int width, int min_digits)
{
    const bool negative = value < 0;
    // The magnitude in unsigned arithmetic, so that the most negative value has one.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value);
    char* const end = field + width;
    // The columns left for digits once the sign has its own.
    const int room = width - (negative ? 1 : 0);
    if (room < 0 || min_digits > room ||
        (room < 20 && magnitude >= power_of_ten[static_cast<std::size_t>(room)])) {
        std::memset(field, '*', static_cast<std::size_t>(width));
        return end;
    }
    // Every column gets a digit first, zeros in front included, so that the work does
    // not depend on the value; 32-bit arithmetic is enough below ten digits and faster.
    if (width <= 9)
        put_digits(end, static_cast<std::uint32_t>(magnitude), width);
    else
        put_digits(end, magnitude, width);
    // Zeros in front of both the first significant digit and the last min_digits
    // columns become blanks, with the sign in the last of them. A negative value
    // leaves its first column a zero, since the value fits the room.
    char* first = field;
    while (first < end - min_digits && *first == '0')
        ++first;
    if (negative)
        *--first = '-';
    while (first != field)
        *--first = ' ';
    return end;
}

void format_result(const result_values& v, char* text)
{
    std::memset(text, ' ', 33);
    char* out = text + 33;
    out = put_field(out, v.lat_deg, 2, 2);
    out = put_field(out, v.lat_min, 2, 2);
    out = put_field(out, v.lat_count, 7, 7);
    *out++ = v.lat_letter;
    out = put_field(out, v.lon_deg, 3, 3);
    out = put_field(out, v.lon_min, 2, 2);
    out = put_field(out, v.lon_count, 7, 7);
    *out++ = v.lon_letter;
    put_field(out, v.h_mm, 7, 3);
}

output::output(streams& io, bool shared_console, bool line_end_owed)
    : io_(io), direct_(io), shared_console_(shared_console), pending_line_end_(line_end_owed)
{
}

output::~output() = default;

void output::write_marker(const header_record& header)
{
    write_record(header[0], {header.data() + 1, header.size() - 1});
}

void output::write_result(const result_values& values)
{
    char text[result_text_size];
    format_result(values, text);
    write_record(' ', {text, sizeof text});
}

void output::write_error_line()
{
    write_record(' ', "error in frmxyz()");
}

void output::end_pending_line()
{
    if (pending_line_end_)
        writes_->unchecked(1, crlf.data(), crlf.size());
}

void output::finish_output()
{
    end_pending_line();
}

void output::before_read()
{
    if (shared_console_)
        end_pending_line();
}

void output::line_consumed()
{
    if (shared_console_)
        pending_line_end_ = false;
}

void output::write_unchecked(int fd, const char* bytes, std::size_t size)
{
    writes_->unchecked(fd, bytes, size);
}

void output::end(int status)
{
    writes_->end(status);
    // An end that comes back would run on past the end of the run.
    std::abort();
}

void output::block_fetched()
{
    // The first block is all that a small listing needs; only a run that goes on to a
    // second one pays for starting a thread. Until the switch every write has been made
    // at once, so the writer thread starts with nothing owed.
    if (blocks_fetched_ == 2 || ++blocks_fetched_ != 2 || !writer_thread_allowed_ ||
        !io_.may_use_threads())
        return;
    thread_ = start_writer_thread(io_);
    if (thread_)
        writes_ = thread_.get();
}

// The advance sequence and the text go out in one write (direct_writes::record).
void output::write_record(char advance, std::string_view text)
{
    const std::string_view advance_bytes = advance_sequence(advance, pending_line_end_);
    char record[6 + 131] = {};
    advance_bytes.copy(record, advance_bytes.size());
    text.copy(record + advance_bytes.size(), text.size());
    writes_->record(record, advance_bytes.size() + text.size(), advance_bytes.size(),
                    pending_line_end_);
    pending_line_end_ = true;
}

}  // namespace listing
