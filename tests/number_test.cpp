// Tests of the conversion of value text to doubles and of repeat-count text to integers.
// SPDX-License-Identifier: MIT
#include "number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace listing {
namespace {

using namespace std::literals;

// Runs parse_real and parse_count over tables that pair a text with the value or the fault it must
// give. The output variable starts at a marker value before the call, so a row checks two things:
// the returned fault, where nullopt means success, and whether the variable was stored or left
// alone. Real rows go through expect_real or expect_real_fault; count rows are checked in the
// loops of their own tests. Texts for exact halfway points are computed by exact_decimal rather
// than typed in. The rows do not depend on one another, so they can be added or moved freely.
constexpr double largest = std::numeric_limits<double>::max();
// Must differ from the value expected by any row: a parser that stored nothing would otherwise
// pass a success row, and one that stored on a fault would go unnoticed.
constexpr double untouched = -1234.5;

// Comparing the 64-bit patterns tells 0.0 from -0.0, which compare equal as doubles, and shows an
// error in the last bit.
std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// The decimal digits of factor * multiplier^power, for exact halfway points between
// doubles, which need more digits than any literal row should hold.
std::string exact_decimal(std::uint64_t factor, unsigned multiplier, int power)
{
    // With the lowest digit first, a multiplication can carry upwards and append new high digits
    // at the end. A factor of zero would leave this empty and give an empty text, so callers pass
    // a nonzero factor.
    std::vector<unsigned> digits;  // least significant first
    for (; factor != 0; factor /= 10)
        digits.push_back(static_cast<unsigned>(factor % 10));
    // Long multiplication, once per power. For factor 3, multiplier 5 and power 2, the digits go
    // from {3} to {5,1} to {5,7}, which reads "75".
    for (int i = 0; i < power; ++i) {
        unsigned carry = 0;
        for (unsigned& d : digits) {
            const unsigned v = d * multiplier + carry;
            d = v % 10;
            carry = v / 10;
        }
        // The carry left after the top digit becomes new digits. It is a single digit for the
        // multipliers 2 and 5 used here; the loop also splits a larger one.
        for (; carry != 0; carry /= 10)
            digits.push_back(carry % 10);
    }
    std::string text;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
        text += static_cast<char>('0' + *it);
    return text;
}

// Owns its text because several rows are joined together at run time and would leave a view
// dangling.
struct real_row {
    std::string text;
    double expected;
};

struct real_fault_row {
    std::string text;
    reports::fault expected;
};

void expect_real(const real_row& row)
{
    double value = untouched;
    const auto fault = parse_real(row.text, value);
    EXPECT_EQ(fault, std::nullopt) << row.text;
    // Hexfloat output shows the exact bits of a wrong result, where default decimal output could
    // print two neighbouring doubles alike.
    EXPECT_EQ(bits(value), bits(row.expected)) << row.text << " gave " << std::hexfloat << value;
}

void expect_real_fault(const real_fault_row& row)
{
    double value = untouched;
    // An empty optional is unequal to any fault, so a text that is wrongly accepted fails here as
    // well.
    EXPECT_EQ(parse_real(row.text, value), row.expected) << row.text;
    EXPECT_EQ(bits(value), bits(untouched)) << row.text << " stored a value";
}

TEST(parse_real, reads_every_written_form)
{
    // A sign directly after the mantissa starts an exponent without a letter, so "3+2" is 3e2, or
    // 300. The last three rows have long runs of zeros in the fraction, the exponent and the
    // mantissa: neither the number of digits nor the size of one part alone may decide the range,
    // as 10^23 with e-23 is still 1.
    const real_row rows[] = {
        {"4075539.506", 4075539.506},
        {"931735.388", 931735.388},
        {"4801629.450", 4801629.45},
        {"-2694045.0", -2694045.0},
        {"5", 5.0},
        {"5.", 5.0},
        {".5", 0.5},
        {"+.5", 0.5},
        {"-.5", -0.5},
        {"5.25", 5.25},
        {"0012.5000", 12.5},
        {"0.1", 0x1.999999999999ap-4},
        {"1.5D3", 1500.0},
        {"1.5d-3", 0x1.89374bc6a7efap-10},
        {"1.5E+3", 1500.0},
        {"-2.5e-1", -0.25},
        {"3+2", 300.0},
        {"1.5+3", 1500.0},
        {"1.5-3", 0x1.89374bc6a7efap-10},
        {".0000000000000000000000000000001e31", 1.0},
        {"1e000000000000000000000000000005", 100000.0},
        {"100000000000000000000000e-23", 1.0},
    };
    for (const auto& row : rows)
        expect_real(row);
}

TEST(parse_real, zero_keeps_the_sign_of_its_text)
{
    // A zero mantissa gives zero whatever the exponent, and a value too small for a double becomes
    // a signed zero without a fault. The twenty-digit exponents exceed 64 bits, so an exponent
    // that wrapped round while being read would show up here. In the last row the second minus
    // begins the exponent.
    const real_row rows[] = {
        {"0", 0.0},
        {"-0", -0.0},
        {"+0.000", 0.0},
        {"-.0", -0.0},
        {"-0e999", -0.0},
        {"0e99999999999999999999", 0.0},
        {"-0D-99999999999999999999", -0.0},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"1e-99999999999999999999", 0.0},
        {"-9-99999999999999999999", -0.0},
    };
    for (const auto& row : rows)
        expect_real(row);
}

// Rows beyond the exact fast path: more than 2^53 in the digits, powers of ten past
// 10^22, long mantissas and the halfway points where ties go to even.
TEST(parse_real, rounds_to_nearest_with_ties_to_even)
{
    const std::string pattern = [] {
        std::string s;
        for (int i = 0; i < 10; ++i)
            s += "12345678901234567890";
        return s;
    }();
    // Since 2^-53 equals 5^53 * 10^-53, this text followed by e-53 is exactly 1 + 2^-53, halfway
    // between 1 and the next double. The tie goes to 1, whose last bit is even.
    const std::string one_above_half = exact_decimal((std::uint64_t{1} << 53) + 1, 5, 53);
    // With e-53 this is 1 + 3 * 2^-53, halfway between the first and second doubles above 1. Here
    // the even neighbour is the upper one, so the pair catches a parser that always rounds ties
    // the same way.
    const std::string three_above_half = exact_decimal((std::uint64_t{1} << 53) + 3, 5, 53);
    // Past the digits kept for conversion, a nonzero digit must still break the tie.
    const std::string far_zeros(1000, '0');

    // 9007199254740993 is 2^53 + 1, where doubles are 2 apart, so it ties down to 2^53.
    // 9007199254740995 ties up to 2^53 + 4. A nonzero digit far behind the point makes the first
    // of them more than half and lifts it to 2^53 + 2.
    const real_row rows[] = {
        {"123456789012345678", 0x1.b69b4ba630f35p+56},
        {"9007199254740993", 0x1p53},
        {"9007199254740995", 0x1.0000000000002p53},
        {"9007199254740993.0000000000000000001", 0x1.0000000000001p53},
        {"9173021677453855e2", 0x1.975d2ec4851a8p+59},
        // Twenty significant digits whose value passes 2^64: what is left of it after
        // wrapping around (84) must not pass for the mantissa.
        {"1844674.4073709551700", 1844674.407370955170},
        {"1.7461717949888903e-4", 0x1.6e32e268975e0p-13},
        {"1e23", 0x1.52d02c7e14af6p+76},
        {"1" + std::string(199, '0'), 1e199},
        {std::string(200, '9'), 1e200},
        {"0." + std::string(199, '0') + "1", 1e-200},
        {pattern.substr(0, 100) + "." + pattern.substr(100), 0x1.20fe0ba17f469p+329},
        {"0." + std::string(150, '0') + pattern, 0x1.9dd23c0af87bap-502},
        {one_above_half + "e-53", 1.0},
        {one_above_half + "." + far_zeros + "e-53", 1.0},
        {one_above_half + "." + far_zeros + "1e-53", 0x1.0000000000001p0},
        {three_above_half + "e-53", 0x1.0000000000002p0},
        {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
        {"2.2250738585072014e-308", 0x1p-1022},
    };
    for (const auto& row : rows)
        expect_real(row);
}

TEST(parse_real, rounds_at_the_ends_of_the_double_range)
{
    // 2^-1075, halfway between zero and the smallest subnormal, ties to zero; 3 * 2^-1075
    // ties up to 2^-1073.
    const std::string bottom_half = exact_decimal(1, 5, 1075);
    // The same value written without an exponent: 5^1075 is padded with leading zeros to 1075
    // decimal places, which divides it by 10^1075.
    const std::string bottom_half_point = "0." + std::string(1075 - bottom_half.size(), '0') +
                                          bottom_half;
    // 2^1024 - 2^970, halfway between the largest double and 2^1024, ties to 2^1024.
    std::string top_half = exact_decimal((std::uint64_t{1} << 54) - 1, 2, 970);
    std::string below_top_half = top_half;
    // The decrement below changes one character and cannot borrow; a final '0' would turn into a
    // character that is not a digit.
    ASSERT_NE(below_top_half.back(), '0');
    --below_top_half.back();

    // The decimal neighbours ending in 27 and 28 enclose half the smallest subnormal, so one goes
    // to zero and the other up. At the top, texts slightly greater than the largest double still
    // round down to it as long as they stay below the halfway point.
    const real_row rows[] = {
        {"4.9e-324", 0x1p-1074},
        {"-4.9e-324", -0x1p-1074},
        {"2.4703282292062328e-324", 0x1p-1074},
        {"2.4703282292062327e-324", 0.0},
        {"-2.4703282292062327e-324", -0.0},
        {bottom_half + "e-1075", 0.0},
        {bottom_half_point, 0.0},
        {bottom_half_point + "000000000000000000000000000000000001", 0x1p-1074},
        {exact_decimal(3, 5, 1075) + "e-1075", 0x1p-1073},
        {"1.2345e-320", 0x0.00000000009c3p-1022},
        {"1.7976931348623157e308", largest},
        {"1.7976931348623158e308", largest},
        {"-1.7976931348623158e308", -largest},
        {"1.797693134862315807937289714053e308", largest},
        {below_top_half, largest},
    };
    for (const auto& row : rows)
        expect_real(row);

    // Range is judged after rounding: the exact tie would round to 2^1024, which no finite double
    // holds, so it is a fault although the integer one below it is accepted.
    const real_fault_row faults[] = {
        {"1.7976931348623159e308", reports::real_out_of_range},
        {"1.797693134862315807937289714054e308", reports::real_out_of_range},
        {top_half, reports::real_out_of_range},
        {"-" + top_half, reports::real_out_of_range},
    };
    for (const auto& row : faults)
        expect_real_fault(row);
}

// A text that is not one number is out of range exactly when the number at its start is.
TEST(parse_real, reports_faults_by_the_number_at_the_start)
{
    // For "1e400.5" the leading number is 1e400, hence out of range; for "1.2.3e400" it is 1.2,
    // hence invalid. In "1e++400" the exponent has no digits, so only the 1 counts.
    const real_fault_row rows[] = {
        {"1e400", reports::real_out_of_range},
        {"-1e400", reports::real_out_of_range},
        {"9e308", reports::real_out_of_range},
        {"1e99999999999999999999", reports::real_out_of_range},
        {"1" + std::string(309, '0'), reports::real_out_of_range},
        {"1e400x", reports::real_out_of_range},
        {"1e309abc", reports::real_out_of_range},
        {"1.5+400x", reports::real_out_of_range},
        {"1e400.5", reports::real_out_of_range},
        {"1e400e5", reports::real_out_of_range},
        {"1" + std::string(400, '0') + "x", reports::real_out_of_range},
        {"1" + std::string(400, '0') + ".5.", reports::real_out_of_range},
        {"1.2.3e400", reports::invalid_real},
        {"0e400x", reports::invalid_real},
        {"1e-400x", reports::invalid_real},
        {"1e4x", reports::invalid_real},
        {"1e+x", reports::invalid_real},
        {"1e+400", reports::real_out_of_range},
        {"1e++400", reports::invalid_real},
        {"1d400", reports::real_out_of_range},
        {"1d", reports::invalid_real},
        {"1+", reports::invalid_real},
        {"1+400+", reports::real_out_of_range},
    };
    for (const auto& row : rows)
        expect_real_fault(row);
}

TEST(parse_real, rejects_text_that_is_not_a_number)
{
    // Hexadecimal, infinity and nan spellings, which strtod accepts, must be refused. The s suffix
    // keeps embedded NULs in the text; an octal escape takes at most three digits, so "1\0002"s is
    // '1', NUL, '2'.
    const real_fault_row rows[] = {
        {"", reports::invalid_real},
        {"+", reports::invalid_real},
        {"-", reports::invalid_real},
        {".", reports::invalid_real},
        {"+.", reports::invalid_real},
        {"-.e5", reports::invalid_real},
        {"e5", reports::invalid_real},
        {"D5", reports::invalid_real},
        {"1e", reports::invalid_real},
        {"1E-", reports::invalid_real},
        {"1.5-", reports::invalid_real},
        {"1..2", reports::invalid_real},
        {"0.0.5", reports::invalid_real},
        {"..5", reports::invalid_real},
        {"1.2.3", reports::invalid_real},
        {"1e5e5", reports::invalid_real},
        {"1e5.0", reports::invalid_real},
        {"1.5e3+3", reports::invalid_real},
        {"1+-3", reports::invalid_real},
        {"--1", reports::invalid_real},
        {"+-1", reports::invalid_real},
        {"1x", reports::invalid_real},
        {"abc", reports::invalid_real},
        {"0x10", reports::invalid_real},
        {"0x1p3", reports::invalid_real},
        {"inf", reports::invalid_real},
        {"-infinity", reports::invalid_real},
        {"nan", reports::invalid_real},
        {"1f", reports::invalid_real},
        {"1\0"s, reports::invalid_real},
        {"1\0002"s, reports::invalid_real},
        {"\0001"s, reports::invalid_real},
    };
    for (const auto& row : rows)
        expect_real_fault(row);
}

TEST(parse_real, raises_no_floating_point_exception)
{
    const std::string texts[] = {
        "1e400", "1e309abc", "1.7976931348623159e308", "1.7976931348623158e308",
        "1e-400", "4.9e-324", "2.4703282292062327e-324", "1e99999999999999999999",
        "4075539.506", "1e23", "0.1",
    };
    // The flags are sticky: clearing them once before the loop lets the single check after it
    // cover every text. Inexact and underflow are left out of that check.
    std::feclearexcept(FE_ALL_EXCEPT);
    for (const auto& text : texts) {
        double value = 0.0;
        (void)parse_real(text, value);
    }
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO));
}

struct count_row {
    std::string_view text;
    std::int32_t expected;
};

struct count_fault_row {
    std::string_view text;
    reports::fault expected;
};

TEST(parse_count, reads_decimal_and_radix_counts)
{
    // A text without digits counts as 0, not as a fault. A bare # means radix 16, and the radix
    // itself is read as decimal even with a leading zero, so "010#99" is 99. A sign stands before
    // the radix and applies to the result. "36#zZ" is 35 * 36 + 35, or 1295.
    const count_row rows[] = {
        {"", 0},
        {"+", 0},
        {"-", 0},
        {"#", 0},
        {"16#", 0},
        {"-#", 0},
        {"5", 5},
        {"-5", -5},
        {"+5", 5},
        {"0003", 3},
        {"+16#A", 10},
        {"-16#A", -10},
        {"16#a", 10},
        {"#ff", 255},
        {"2#1011", 11},
        {"8#777", 511},
        {"36#zZ", 1295},
        {"010#99", 99},
        {"2147483647", 2147483647},
        {"-2147483647", -2147483647},
        {"16#7FFFFFFF", 2147483647},
        {"2#1111111111111111111111111111111", 2147483647},
        {"36#zik0zj", 2147483647},
    };
    for (const auto& row : rows) {
        // No row expects -99, so the rows that expect 0 prove that a zero was really stored.
        std::int32_t count = -99;
        EXPECT_EQ(parse_count(row.text, count), std::nullopt) << row.text;
        EXPECT_EQ(count, row.expected) << row.text;
    }
}

TEST(parse_count, reports_the_first_fault_met)
{
    // The text is judged from left to right. "99999999999x" overflows before the x is met, while
    // "1x99999999999" stops at the x. "1#2#3" fails on radix 1 before its second #, but "16#1#2"
    // has a valid radix and so reports the second #. Radixes run from 2 to 36, and -2147483648 is
    // refused although an int32 could hold it.
    const count_fault_row rows[] = {
        {"2147483648", reports::integer_overflow},
        {"-2147483648", reports::integer_overflow},
        {"16#80000000", reports::integer_overflow},
        {"36#zik0zk", reports::integer_overflow},
        {"99999999999#1", reports::integer_overflow},
        {"99999999999x", reports::integer_overflow},
        {"16#FFFFFFFFF#", reports::integer_overflow},
        {"1#2#3", reports::illegal_radix},
        {"0#1", reports::illegal_radix},
        {"1#1", reports::illegal_radix},
        {"37#1", reports::illegal_radix},
        {"37#1#2", reports::illegal_radix},
        {"16#1#2", reports::multiple_radix},
        {"##", reports::multiple_radix},
        {"16#1#x", reports::multiple_radix},
        {"2#102", reports::invalid_integer},
        {"2#2#", reports::invalid_integer},
        {"8#9", reports::invalid_integer},
        {"16#g", reports::invalid_integer},
        {"16#-A", reports::invalid_integer},
        {"1+2", reports::invalid_integer},
        {"++1", reports::invalid_integer},
        {"1.0", reports::invalid_integer},
        {"1a", reports::invalid_integer},
        {"1e3", reports::invalid_integer},
        {"A#1", reports::invalid_integer},
        {"1x99999999999", reports::invalid_integer},
        {"1\0"sv, reports::invalid_integer},
    };
    for (const auto& row : rows) {
        std::int32_t count = -99;
        EXPECT_EQ(parse_count(row.text, count), row.expected) << row.text;
        EXPECT_EQ(count, -99) << row.text << " stored a count";
    }
}

}  // namespace
}  // namespace listing
