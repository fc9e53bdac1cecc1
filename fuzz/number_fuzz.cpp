// Fuzz target for the value-text conversion: parse_real and parse_count on any bytes,
// checked against a plain reading of the number forms and the C library's strtod.
// SPDX-License-Identifier: MIT
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "check.hpp"
#include "number.hpp"

namespace {

using listing::reports::fault;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_sign(char c)
{
    return c == '+' || c == '-';
}

// Whether t as a whole is one number: a sign, a mantissa of digits with at most one
// point and at least one digit, and an exponent (a letter E, e, D or d with an optional
// sign, or a sign alone, then digits). Sets mantissa_end to where the exponent begins.
bool is_number(std::string_view t, std::size_t& mantissa_end)
{
    std::size_t i = 0;
    if (i < t.size() && is_sign(t[i]))
        ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (is_digit(t[i]))
            ++digits;
        else if (t[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    mantissa_end = i;
    if (i == t.size())
        return true;
    const char c = t[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        ++i;
        if (i < t.size() && is_sign(t[i]))
            ++i;
    } else if (is_sign(c)) {
        ++i;
    } else {
        return false;
    }
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i) {
        if (!is_digit(t[i]))
            return false;
    }
    return true;
}

// The correctly rounded value of a text that is_number accepts, through strtod with
// the exponent rewritten in the C form.
double reference_value(std::string_view t, std::size_t mantissa_end)
{
    std::string c(t.substr(0, mantissa_end));
    if (mantissa_end < t.size()) {
        std::size_t e = mantissa_end;
        if (!is_sign(t[e]))
            ++e;
        c += 'e';
        c.append(t.substr(e));
    }
    return std::strtod(c.c_str(), nullptr);
}

bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void check_real(std::string_view text)
{
    // The text lies in a buffer of its own size, so that a read past its end is caught.
    const auto copy = std::make_unique<char[]>(text.size());
    std::memcpy(copy.get(), text.data(), text.size());
    double value = 1234.5;
    std::feclearexcept(FE_ALL_EXCEPT);
    const std::optional<fault> result = listing::parse_real({copy.get(), text.size()}, value);
    fuzz::require(!std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW),
                  "parse_real raises no floating-point exception");

    std::size_t mantissa_end = 0;
    if (is_number(text, mantissa_end)) {
        const double expected = reference_value(text, mantissa_end);
        if (std::isinf(expected)) {
            fuzz::require(result == listing::reports::real_out_of_range,
                          "a number beyond the double range is F6102");
            fuzz::require(value == 1234.5, "a fault stores nothing");
        } else {
            fuzz::require(!result, "a number in range converts");
            fuzz::require(same_bits(value, expected), "the nearest double, sign of zero kept");
        }
        return;
    }

    // Not a number: F6102 when the longest leading number is beyond range, else F6103.
    fuzz::require(result.has_value(), "text that is no number is a fault");
    fuzz::require(value == 1234.5, "a fault stores nothing");
    fault expected = listing::reports::invalid_real;
    for (std::size_t n = text.size(); n > 0; --n) {
        if (is_number(text.substr(0, n), mantissa_end)) {
            if (std::isinf(reference_value(text.substr(0, n), mantissa_end)))
                expected = listing::reports::real_out_of_range;
            break;
        }
    }
    fuzz::require(*result == expected, "the fault of text that is no number");
}

// The value of decimal digits, saturating far above the 32-bit range.
std::int64_t decimal_value(std::string_view digits)
{
    std::int64_t v = 0;
    for (const char c : digits)
        v = std::min<std::int64_t>(v * 10 + (c - '0'), std::int64_t{1} << 40);
    return v;
}

int digit_value(char c)
{
    if (is_digit(c))
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

void check_count(std::string_view text)
{
    const auto copy = std::make_unique<char[]>(text.size());
    std::memcpy(copy.get(), text.data(), text.size());
    std::int32_t count = 77;
    const std::optional<fault> result = listing::parse_count({copy.get(), text.size()}, count);

    if (result) {
        fuzz::require(*result == listing::reports::invalid_integer ||
                          *result == listing::reports::integer_overflow ||
                          *result == listing::reports::multiple_radix ||
                          *result == listing::reports::illegal_radix,
                      "a repeat count's fault is one of its four");
        fuzz::require(count == 77, "a fault stores nothing");
    } else {
        for (const char c : text)
            fuzz::require(digit_value(c) < 36 || is_sign(c) || c == '#',
                          "a count holds only signs, digits and radix marks");
    }

    // Decimal: an optional sign and digits; nothing or a sign alone is 0.
    std::size_t i = !text.empty() && is_sign(text[0]) ? 1 : 0;
    const std::string_view digits = text.substr(i);
    if (std::all_of(digits.begin(), digits.end(), is_digit)) {
        const std::int64_t magnitude = decimal_value(digits);
        const bool negative = i == 1 && text[0] == '-';
        if (magnitude <= 2147483647) {
            fuzz::require(!result, "a decimal count in range converts");
            fuzz::require(count == (negative ? -magnitude : magnitude), "a decimal count's value");
        } else if (!negative || magnitude > 2147483648) {
            fuzz::require(result == listing::reports::integer_overflow,
                          "a decimal count beyond 32 bits is F6100");
        }
        return;
    }

    // Radix form without a sign: base digits, "#", then at least one digit.
    const std::size_t hash = text.find('#');
    if (hash == std::string_view::npos || hash > 3 || hash + 1 == text.size())
        return;
    const std::string_view base_text = text.substr(0, hash);
    const std::string_view value_text = text.substr(hash + 1);
    if (!std::all_of(base_text.begin(), base_text.end(), is_digit))
        return;
    if (!std::all_of(value_text.begin(), value_text.end(), [](char c) { return digit_value(c) < 36; }))
        return;
    const std::int64_t base = base_text.empty() ? 16 : decimal_value(base_text);
    if (base < 2 || base > 36) {
        fuzz::require(result == listing::reports::illegal_radix, "a base outside 2 to 36 is F6303");
        return;
    }
    std::int64_t v = 0;
    bool bad_digit = false;
    for (const char c : value_text) {
        bad_digit = bad_digit || digit_value(c) >= base;
        v = std::min<std::int64_t>(v * base + digit_value(c), std::int64_t{1} << 40);
    }
    if (bad_digit) {
        fuzz::require(result == listing::reports::invalid_integer ||
                          result == listing::reports::integer_overflow,
                      "a digit not below its base is F6101");
    } else if (v > 2147483647) {
        fuzz::require(result == listing::reports::integer_overflow, "a radix count beyond 32 bits");
    } else {
        fuzz::require(!result && count == v, "a radix count's value");
    }
}

// The decimal text of the point halfway between a double and the next one up, or a
// text just above or just below it, or empty when the double has no such neighbour or
// the text would not fit a value. Random bytes almost never come this close to a tie.
std::string near_tie(const std::uint8_t* bits, int variant)
{
    double d = 0.0;
    std::memcpy(&d, bits, sizeof d);
    d = std::fabs(d);
    const double up = std::nextafter(d, HUGE_VAL);
    if (!std::isfinite(up))
        return {};
    // The midpoint needs one bit more than a double and is exact in the 64-bit
    // significand of long double; printf writes its decimal expansion exactly.
    const long double half = (static_cast<long double>(d) + static_cast<long double>(up)) / 2;
    char text[1200];
    std::snprintf(text, sizeof text, "%.1100Le", half);
    std::string t(text);
    const std::size_t e = t.find('e');
    std::string mantissa = t.substr(0, e);
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    if (variant == 1)
        mantissa += '1';  // just above the midpoint
    else if (variant == 2 && mantissa.size() > 2)
        mantissa.pop_back();  // just below it, unless the text was the midpoint's only digit
    t = mantissa + t.substr(e);
    return t.size() <= 259 ? t : std::string{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // "~" and eight bytes: a double, whose midpoint with its upper neighbour is checked.
    if (size >= 10 && data[0] == '~') {
        const std::string tie = near_tie(data + 1, data[9] % 3);
        if (!tie.empty())
            check_real(tie);
        return 0;
    }
    // The reader hands over 1 to 259 bytes of value text.
    const std::string_view text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 259));
    if (text.empty())
        return 0;
    check_real(text);
    check_count(text);
    return 0;
}
