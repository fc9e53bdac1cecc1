// Header records and free-form coordinate triples from standard input.
// SPDX-License-Identifier: MIT
#include "reader.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "number.hpp"
#include "reports.hpp"

namespace listing {

namespace {

// A console delivers one typed line per read; 132 bytes hold 130 characters and CR LF.
constexpr std::size_t console_fetch = 132;
constexpr std::size_t console_line = 130;

// The bytes that are value text wherever they stand: all but line ends, blanks, TABs,
// the separators, the asterisk of a repeat count, and the opening parenthesis and
// quotes, which start a value of another kind when they come first.
constexpr auto is_plain_text = [] {
    std::array<bool, 256> plain{};
    plain.fill(true);
    for (unsigned char c : {'\r', '\n', ' ', '\t', ',', '/', '*', '(', '\'', '"'})
        plain[c] = false;
    return plain;
}();

}  // namespace

reader::reader(streams& io, output& out, bool terminal) : io_(io), out_(out), terminal_(terminal)
{
}

int reader::next()
{
    if (pos_ == size_ && !fetch())
        return end_of_input;
    return static_cast<unsigned char>(buffer_[pos_++]);
}

int reader::peek()
{
    if (pos_ == size_ && !fetch())
        return end_of_input;
    return static_cast<unsigned char>(buffer_[pos_]);
}

// Refills the buffer; false at end of input. A short read is no end: only a read that
// delivers nothing is. Input that has not arrived yet on a non-blocking descriptor is
// waited for.
bool reader::fetch()
{
    pos_ = 0;
    size_ = 0;
    while (size_ == 0) {
        if (after_ == after_fetch::overflow)
            reports::fail(out_, reports::terminal_overflow);
        if (after_ == after_fetch::end)
            return end_input();
        const std::size_t capacity = terminal_ ? console_fetch : buffer_.size();
        out_.before_fetch();
        const long n = io_.read_input(buffer_.data(), capacity);
        if (n < 0 && (errno == EINTR || (would_block(errno) && io_.wait_until_ready(0))))
            continue;
        if (n < 0)
            reports::fail(out_, reports::read_failed);
        if (n == 0)
            return end_input();
        size_ = static_cast<std::size_t>(n);
        out_.block_fetched();
        if (terminal_)
            apply_console_rules();
    }
    line_complete_ = buffer_[size_ - 1] == '\n';
    return true;
}

// Input has ended. A last line without a line end still gets one.
bool reader::end_input()
{
    after_ = after_fetch::end;
    if (line_complete_)
        return false;
    buffer_[0] = '\n';
    size_ = 1;
    line_complete_ = true;
    return true;
}

// Checks each line of what a console delivered. The lines in front of an overlong line
// or of a line that ends in 0x1A are delivered; the fault or the end of input comes when
// the next fetch is due.
void reader::apply_console_rules()
{
    std::size_t start = 0;
    while (start < size_) {
        const void* lf = std::memchr(buffer_.data() + start, '\n', size_ - start);
        const std::size_t end =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data()) : size_;
        std::size_t length = end - start;
        if (lf && length > 0 && buffer_[end - 1] == '\r')
            --length;
        // A console line of more than 130 characters fills the 132 bytes before its
        // line end is seen, so the overflow comes before a 0x1A at its end could count.
        if (length > console_line) {
            after_ = after_fetch::overflow;
            size_ = start;
            return;
        }
        if (lf && length > 0 && buffer_[start + length - 1] == '\x1a') {
            after_ = after_fetch::end;
            size_ = start;
            return;
        }
        start = end + 1;
    }
}

// Passes over the blanks and TABs at the reading position, within the bytes fetched.
void reader::skip_blanks()
{
    std::size_t pos = pos_;
    while (pos != size_ && (buffer_[pos] == ' ' || buffer_[pos] == '\t'))
        ++pos;
    pos_ = pos;
}

// Appends to the value text the plain text bytes at the reading position, within the
// bytes fetched and while the text has room; the byte after them takes the slow road.
void reader::collect_text(scan& s)
{
    // Local copies: stores of chars could alias the members, which would then be
    // reloaded for every byte.
    const char* const start = buffer_.data() + pos_;
    const std::size_t room = value_capacity - s.size;
    const std::size_t length = size_ - pos_ > room ? room : size_ - pos_;
    std::size_t n = 0;
    while (n != length && is_plain_text[static_cast<unsigned char>(start[n])])
        ++n;
    std::memcpy(s.text + s.size, start, n);
    s.size += n;
    pos_ += n;
}

// Skips the rest of the current line, through its LF.
void reader::skip_line()
{
    for (;;) {
        if (pos_ == size_ && !fetch())
            return;
        const void* lf = std::memchr(buffer_.data() + pos_, '\n', size_ - pos_);
        if (lf) {
            pos_ = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data()) + 1;
            return;
        }
        pos_ = size_;
    }
}

bool reader::read_header(header_record& record)
{
    out_.before_read();
    if (peek() == end_of_input)
        return false;
    // The columns are blanks unless they take the bytes in front of the first CR or
    // LF; those come in runs from the buffer, since a line may go on in the next
    // fetch. c is the byte that ended the text, if any.
    record.fill(' ');
    std::size_t column = 0;
    int c = 0;
    while (column < record.size()) {
        if (pos_ == size_ && !fetch()) {
            c = end_of_input;
            break;
        }
        const char* const start = buffer_.data() + pos_;
        const std::size_t length = std::min(size_ - pos_, record.size() - column);
        std::size_t n = 0;
        while (n != length && start[n] != '\n' && start[n] != '\r')
            ++n;
        std::memcpy(record.data() + column, start, n);
        column += n;
        pos_ += n;
        if (n != length) {
            c = static_cast<unsigned char>(buffer_[pos_++]);
            break;
        }
    }
    if (c != '\n')
        skip_line();
    out_.line_consumed();
    return true;
}

void reader::read_triple(double& x, double& y, double& z)
{
    out_.before_read();
    scan s;
    double value = 0.0;
    bool has_value = false;
    for (double* variable : {&x, &y, &z}) {
        if (s.separator == '/' && s.repeat == 0)
            break;
        if (s.repeat > 0) {
            --s.repeat;
        } else {
            scan_value(s);
            has_value = s.size > 0;
            if (has_value) {
                if (auto fault = parse_real({s.text, s.size}, value))
                    reports::fail(out_, *fault);
            }
        }
        if (has_value)
            *variable = value;
    }
    // A value ended by its line end has finished that line already.
    if (!s.ended_by_line_end)
        skip_line();
    out_.line_consumed();
}

// Scans one value: its text, or nothing for an empty value, and the separator that
// ends it. A line end counts as a blank; blanks and line ends around a comma form one
// separator with it.
void reader::scan_value(scan& s)
{
    // When the last value ended with its line, the read is done with that line only
    // now, as the scan goes on to the next one: a value that fails to convert leaves
    // its line unfinished.
    if (s.ended_by_line_end)
        out_.line_consumed();
    s.size = 0;
    for (;;) {
        // Blanks in front of a value and the plain bytes of its text go by in runs;
        // every other byte, and the first of a new fetch, takes the switch.
        if (s.size == 0 && s.repeat == 0)
            skip_blanks();
        collect_text(s);
        const int c = next();
        switch (c) {
        case end_of_input:
            reports::fail(out_, reports::end_of_file);
        case '\r':
            skip_line();
            [[fallthrough]];
        case '\n':
            if (s.size == 0 && s.repeat == 0) {
                out_.line_consumed();
                continue;
            }
            s.separator = ' ';
            s.ended_by_line_end = true;
            return;
        case ' ':
        case '\t':
            if (s.size == 0 && s.repeat == 0)
                continue;
            s.separator = ' ';
            s.ended_by_line_end = false;
            return;
        case ',':
            if (s.size == 0 && s.repeat == 0 && s.separator == ' ') {
                s.separator = ',';
                continue;
            }
            s.separator = ',';
            s.ended_by_line_end = false;
            return;
        case '/':
            s.separator = '/';
            s.ended_by_line_end = false;
            return;
        case '*': {
            std::int32_t count = 0;
            if (auto fault = parse_count({s.text, s.size}, count))
                reports::fail(out_, *fault);
            if (s.repeat > 0)
                reports::fail(out_, reports::multiple_repeat);
            if (count < 1)
                reports::fail(out_, reports::repeat_not_positive);
            s.repeat = count - 1;
            s.size = 0;
            continue;
        }
        case '(':
            if (s.size == 0)
                reject_parenthesised();
            break;
        case '\'':
        case '"':
            if (s.size == 0)
                reject_quoted(c);
            break;
        default:
            break;
        }
        if (s.size == value_capacity)
            reports::fail(out_, reports::invalid_real);
        s.text[s.size++] = static_cast<char>(c);
    }
}

// A quoted value, a text, runs to the next lone quote of its kind (a doubled quote
// stands for one) and may span lines. No coordinate can take it.
void reader::reject_quoted(int quote)
{
    for (;;) {
        const int c = next();
        if (c == end_of_input)
            reports::fail(out_, reports::end_of_file);
        if (c == '\r')
            skip_line();
        if (c == '\r' || c == '\n') {
            out_.line_consumed();
        } else if (c == quote) {
            if (peek() != quote)
                reports::fail(out_, reports::invalid_number);
            next();
        }
    }
}

// A parenthesised value, a pair of numbers, runs to its closing parenthesis or a
// slash and may span lines. No coordinate can take it.
void reader::reject_parenthesised()
{
    for (;;) {
        const int c = next();
        if (c == end_of_input)
            reports::fail(out_, reports::end_of_file);
        if (c == ')' || c == '/')
            reports::fail(out_, reports::invalid_number);
        if (c == '\r')
            skip_line();
        if (c == '\r' || c == '\n')
            out_.line_consumed();
    }
}

}  // namespace listing
