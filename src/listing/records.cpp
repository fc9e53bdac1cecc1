// Output records: advance sequences, the result record's fields and the owed line end.
#include "records.hpp"

#include <cerrno>
#include <cstring>

#include "reports.hpp"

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

}  // namespace

char* put_field(char* field, std::int64_t value, int width, int min_digits)
{
    char digits[20];
    int n = 0;
    // The magnitude in unsigned arithmetic, so that the most negative value has one.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                        : static_cast<std::uint64_t>(value);
    while (magnitude != 0) {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    const int zeros = n < min_digits ? min_digits - n : 0;
    const int length = (value < 0 ? 1 : 0) + zeros + n;
    if (length > width) {
        std::memset(field, '*', static_cast<std::size_t>(width));
        return field + width;
    }
    char* out = field;
    for (int i = length; i < width; ++i)
        *out++ = ' ';
    if (value < 0)
        *out++ = '-';
    for (int i = 0; i < zeros; ++i)
        *out++ = '0';
    while (n > 0)
        *out++ = digits[--n];
    return out;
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

output::output(streams& io, bool shared_console) : io_(io), shared_console_(shared_console) {}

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
    if (pending_line_end_) {
        int error = 0;
        write_all(io_, 1, crlf.data(), crlf.size(), error);
    }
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

// The advance sequence and the text go out in one write. A failure while bytes of the
// advance sequence are still unwritten drops the rest of the sequence without a word,
// and the text is then written on its own: only a failure of the text is reported, as
// if the two had been written separately.
void output::write_record(char advance, std::string_view text)
{
    const std::string_view advance_bytes = advance_sequence(advance, pending_line_end_);
    char record[6 + 131] = {};
    advance_bytes.copy(record, advance_bytes.size());
    text.copy(record + advance_bytes.size(), text.size());
    const std::size_t size = advance_bytes.size() + text.size();

    int error = 0;
    std::size_t done = write_all(io_, 1, record, size, error);
    if (done < advance_bytes.size()) {
        error = 0;
        done = advance_bytes.size() +
               write_all(io_, 1, record + advance_bytes.size(), text.size(), error);
    }
    if (done < size) {
        // A device that is full or takes nothing, or one that refuses writing, ends
        // the run. Any other failure, a reader that has gone away above all, loses the
        // rest of the record and the run goes on.
        if (error == 0 || error == ENOSPC || error == EDQUOT)
            reports::fail(*this, reports::device_full);
        if (error == EACCES || error == EPERM)
            reports::fail(*this, reports::write_locked);
    }
    pending_line_end_ = true;
}

}  // namespace listing
