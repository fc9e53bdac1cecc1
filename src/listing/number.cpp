// Conversion of free-form value text: numbers to doubles, repeat counts to integers.
// SPDX-License-Identifier: MIT
#include "number.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include <fast_float/fast_float.h>

namespace listing {

namespace {

// Significant mantissa digits kept for the final conversion. Every point halfway
// between two adjacent doubles has at most 767 significant decimal digits, so a
// mantissa cut after this many digits, with a single nonzero digit standing in for
// any nonzero digits cut off, rounds exactly as the whole mantissa does.
constexpr std::size_t kept_digits_max = 800;

// An exponent is read up to this magnitude and then saturates; anything beyond it is
// far outside the double range, whatever the mantissa.
constexpr std::int64_t exponent_saturation = 1'000'000'000;

// Decimal exponents of the first significant digit beyond these bounds give a
// magnitude above the largest double (at least 1e311) or below half the smallest
// subnormal (below 1e-344), so they need no conversion.
constexpr std::int64_t first_digit_exponent_max = 310;
constexpr std::int64_t first_digit_exponent_min = -344;

// Powers of ten that are exact doubles, for the fast path.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int exact_power_max = 22;

// Room for "e", a sign and the digits of any 64-bit exponent.
constexpr std::size_t exponent_room = 2 + 20;

// Integers up to 2^53 are exact doubles.
constexpr std::uint64_t exact_integer_max = std::uint64_t{1} << 53;

// A nonzero number read from value text: sign, significant digits and exponent.
// Its magnitude is 0.d1 d2 d3 ... times 10 to the power point_exponent, where the
// digits d are the significant digits (those from the first nonzero digit on).
struct decimal {
    bool negative;
    std::size_t significant;  // significant digits in the mantissa
    std::uint64_t leading;    // value of the first (up to) 19 of them
    const char* first;        // the text from the first significant digit to the end of
    const char* last;         // the mantissa: those digits and perhaps the point
    std::int64_t point_exponent;
};

enum class magnitude { finite, too_large };

constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Appends the decimal form of e at out and returns the end of what it wrote.
char* write_exponent(char* out, std::int64_t e)
{
    if (e < 0) {
        *out++ = '-';
        e = -e;
    }
    char reversed[24];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + e % 10);
        e /= 10;
    } while (e != 0);
    while (n > 0)
        *out++ = reversed[--n];
    return out;
}

// The conversion of any decimal that the fast path cannot take: the significant
// digits go to fast_float's from_chars as an integer with an exponent, the first
// kept_digits_max of them and a nonzero digit standing in for any nonzero digits
// beyond. The bounds on the first digit's exponent, tested before, keep every exponent
// written here to a few digits. It is the one conversion on every platform, whatever
// its C++ library offers, so that a text gives the same double everywhere. Kept apart,
// so that the common number's path stays small enough to inline.
magnitude convert_by_text(const decimal& d, double& value)
{
    char digits[kept_digits_max + 1 + exponent_room];
    std::size_t kept = 0;
    bool dropped_nonzero = false;
    for (const char* q = d.first; q != d.last; ++q) {
        if (*q == '.')
            continue;
        if (kept < kept_digits_max)
            digits[kept++] = *q;
        else if (*q != '0')
            dropped_nonzero = true;
    }
    char* end = digits + kept;
    std::int64_t written = static_cast<std::int64_t>(kept);
    if (dropped_nonzero) {
        *end++ = '1';
        ++written;
    }
    *end++ = 'e';
    end = write_exponent(end, d.point_exponent - written);

    // The text is digits and an exponent, always a number: nothing can fail but the
    // range. A magnitude beyond the largest double comes back as infinity, one below
    // half the smallest subnormal as zero, which is the result.
    double result = 0.0;
    (void)fast_float::from_chars(digits, end, result);
    if (std::isinf(result))
        return magnitude::too_large;
    value = d.negative ? -result : result;
    return magnitude::finite;
}

// Rounds a nonzero decimal to the nearest double, ties to even, and stores it unless
// its magnitude rounds beyond the largest finite double. Magnitudes that round to
// zero give zero of the decimal's sign.
magnitude convert(const decimal& d, double& value)
{
    // The exponent of the first significant digit in scientific form, d1.d2d3...
    const std::int64_t first_exponent = d.point_exponent - 1;
    if (first_exponent > first_digit_exponent_max)
        return magnitude::too_large;
    if (first_exponent < first_digit_exponent_min) {
        value = d.negative ? -0.0 : 0.0;
        return magnitude::finite;
    }

    // The magnitude is the integer formed by all significant digits times 10^scale.
    const std::int64_t significant = static_cast<std::int64_t>(d.significant);
    const std::int64_t scale = d.point_exponent - significant;

    // With an integer part and a power of ten that are both exact doubles, one
    // correctly rounded multiplication or division gives the correctly rounded result.
    if (d.significant <= 19 && d.leading <= exact_integer_max && scale >= -exact_power_max &&
        scale <= exact_power_max) {
        const double integer = static_cast<double>(d.leading);
        const double result = scale >= 0 ? integer * exact_powers_of_ten[scale]
                                         : integer / exact_powers_of_ten[-scale];
        value = d.negative ? -result : result;
        return magnitude::finite;
    }

    return convert_by_text(d, value);
}

}  // namespace

std::optional<reports::fault> parse_real(std::string_view text, double& value)
{
    const char* p = text.data();
    const char* const end = p + text.size();

    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }

    // The mantissa: digits with at most one point. Zeros in front of the first nonzero
    // digit are not significant; those after the point move the number's point right.
    bool any_zero = false;
    bool seen_point = false;
    std::int64_t fraction_zeros = 0;
    for (; p != end; ++p) {
        if (*p == '0') {
            any_zero = true;
            if (seen_point)
                ++fraction_zeros;
        } else if (*p == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    // The significant digits make an integer for the fast path. Past 19 digits it
    // wraps around, unused: the fast path takes no such number, and any other number
    // goes back to the text for its digits. Where the digits and the point lie gives
    // their counts, so the loop does no counting.
    const char* const first_significant = p;
    const char* point = nullptr;  // a point among the significant digits
    std::uint64_t leading = 0;
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit <= 9) {
            leading = leading * 10 + digit;
        } else if (*p == '.' && !seen_point) {
            seen_point = true;
            point = p;
        } else {
            break;
        }
    }
    const char* const mantissa_end = p;
    const auto significant =
        static_cast<std::size_t>(mantissa_end - first_significant) - (point ? 1 : 0);
    // Significant digits in front of the point: none when the point came before them.
    std::size_t integer_digits = significant;
    if (point)
        integer_digits = static_cast<std::size_t>(point - first_significant);
    else if (seen_point)
        integer_digits = 0;
    if (!any_zero && significant == 0)
        return reports::invalid_real;

    // The exponent: a letter, an optional sign and digits, or a sign and digits. If no
    // digit follows, the number read so far ends before the letter or sign.
    std::int64_t exponent = 0;
    if (p != end) {
        const char c = *p;
        const char* q = p;
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            ++q;
            if (q != end && (*q == '+' || *q == '-'))
                ++q;
        } else if (c == '+' || c == '-') {
            ++q;
        }
        if (q != p) {
            const bool exponent_negative = q[-1] == '-';
            const char* const exponent_digits = q;
            for (; q != end && is_digit(*q); ++q) {
                if (exponent < exponent_saturation)
                    exponent = exponent * 10 + (*q - '0');
            }
            if (q != exponent_digits) {
                p = q;
                if (exponent_negative)
                    exponent = -exponent;
            }
        }
    }

    // Only now is the text known to be one number or not. Text that is not decides
    // its fault by the number at its start: one too large for a double makes the
    // whole out of range.
    const bool whole = p == end;
    double result = 0.0;
    if (significant == 0) {
        result = negative ? -0.0 : 0.0;
    } else {
        const decimal d{negative,
                        significant,
                        leading,
                        first_significant,
                        mantissa_end,
                        static_cast<std::int64_t>(integer_digits) - fraction_zeros +
                            exponent};
        if (convert(d, result) == magnitude::too_large)
            return reports::real_out_of_range;
    }
    if (!whole)
        return reports::invalid_real;
    value = result;
    return std::nullopt;
}

std::optional<reports::fault> parse_count(std::string_view text, std::int32_t& count)
{
    constexpr std::int64_t count_max = std::numeric_limits<std::int32_t>::max();

    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }

    // The digits read so far are the base until a "#" makes them so, then the value.
    // Both stay within count_max, so one more step cannot overflow 64 bits.
    std::int64_t accumulated = 0;
    bool any_digit = false;
    int base = 10;
    bool seen_radix = false;
    for (; p != end; ++p) {
        const char c = *p;
        if (c == '#') {
            if (seen_radix)
                return reports::multiple_radix;
            const std::int64_t radix = any_digit ? accumulated : 16;
            if (radix < 2 || radix > 36)
                return reports::illegal_radix;
            base = static_cast<int>(radix);
            seen_radix = true;
            accumulated = 0;
            continue;
        }
        // Letters are digits from 10 up, so before a "#" they fail the base 10 test.
        int digit = base;  // anything that is no digit of any base
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z')
            digit = c - 'A' + 10;
        if (digit >= base)
            return reports::invalid_integer;
        accumulated = accumulated * base + digit;
        if (accumulated > count_max)
            return reports::integer_overflow;
        any_digit = true;
    }

    const auto magnitude = static_cast<std::int32_t>(accumulated);
    count = negative ? -magnitude : magnitude;
    return std::nullopt;
}

}  // namespace listing
