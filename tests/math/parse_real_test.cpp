// The conversion of value text to doubles against MPFR's correctly rounded one, on the
// texts that are hardest to round: near the points halfway between two doubles.
// SPDX-License-Identifier: MIT
#include "number.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The longest value text that a listing can hold.
constexpr std::size_t text_max = 259;

// The double nearest the decimal text (MPFR's syntax: digits, a point, "e" and an
// exponent), subnormals included, or infinity beyond the largest double.
double mpfr_nearest(const std::string& text)
{
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_t v;
    mpfr_init2(v, 53);
    int t = mpfr_strtofr(v, text.c_str(), nullptr, 10, MPFR_RNDN);
    t = mpfr_check_range(v, t, MPFR_RNDN);
    mpfr_subnormalize(v, t, MPFR_RNDN);
    const double d = mpfr_get_d(v, MPFR_RNDN);
    mpfr_clear(v);
    return d;
}

// A decimal written as significant digits and the exponent of the first, d.ddd e X.
struct decimal {
    bool negative;
    std::string digits;
    long exponent;
};

// The first `count` significant digits of the exact value of the binary number m * 2^e
// (m below 2^54), cut off (toward zero) or raised by one in the last place.
decimal digits_of(std::uint64_t m, int e, bool negative, std::size_t count, bool raise)
{
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    mpfr_t v;
    mpfr_init2(v, 64);
    mpfr_set_ui_2exp(v, static_cast<unsigned long>(m), e, MPFR_RNDN);
    mpfr_exp_t exponent = 0;
    char* s = mpfr_get_str(nullptr, &exponent, 10, count, v, raise ? MPFR_RNDU : MPFR_RNDZ);
    decimal d{negative, s, static_cast<long>(exponent) - 1};
    mpfr_free_str(s);
    mpfr_clear(v);
    return d;
}

// The decimal in one of the forms the reader takes: plain with an E, e, D or d
// exponent, with the point moved into the digits, with an exponent of a sign alone
// (1.5+3), with leading and trailing zeros.
std::string written(const decimal& d, int form)
{
    const std::string sign = d.negative ? "-" : (form % 3 == 0 ? "+" : "");
    const std::string& g = d.digits;
    auto exp = [](long e, bool plus) { return (e >= 0 && plus ? "+" : "") + std::to_string(e); };
    switch (form) {
    case 0: return sign + g.substr(0, 1) + "." + g.substr(1) + "E" + exp(d.exponent, true);
    case 1: return sign + g.substr(0, 1) + "." + g.substr(1) + "e" + exp(d.exponent, false);
    case 2: return sign + g + "D" + exp(d.exponent - static_cast<long>(g.size()) + 1, false);
    case 3: return sign + "0." + g + "d" + exp(d.exponent + 1, true);
    case 4: {
        // An exponent of a sign alone needs a sign: a positive exponent gets "+".
        const long e = d.exponent - static_cast<long>(g.size()) + 1;
        return sign + g + (e >= 0 ? "+" : "") + std::to_string(e);
    }
    case 5: {
        const std::size_t split = g.size() / 2;
        return sign + "000" + g.substr(0, split) + "." + g.substr(split) + "000e" +
               exp(d.exponent - static_cast<long>(split) + 1, false);
    }
    default: {
        const long e = d.exponent + 1;
        return sign + "." + g + (e > 0 ? "+" : "-") + std::to_string(e > 0 ? e : -e);
    }
    }
}

constexpr int form_count = 7;

std::string mpfr_form(const decimal& d)
{
    return (d.negative ? "-" : "") + d.digits.substr(0, 1) + "." + d.digits.substr(1) + "e" +
           std::to_string(d.exponent);
}

// Converts each text with parse_real and compares with MPFR: the same double, sign of
// zero included, or real_out_of_range where MPFR's nearest is infinite. Returns the
// number of mismatches, and reports the first few.
int compare_with_mpfr(const std::vector<std::pair<std::string, std::string>>& texts)
{
    int mismatches = 0;
    for (const auto& [text, mpfr_text] : texts) {
        if (text.size() > text_max)
            continue;
        const double want = mpfr_nearest(mpfr_text);
        double got = 0.0;
        const auto fault = listing::parse_real(text, got);
        const bool same = std::isinf(want)
                              ? fault == listing::reports::real_out_of_range
                              : !fault && std::bit_cast<std::uint64_t>(got) ==
                                              std::bit_cast<std::uint64_t>(want);
        if (!same && ++mismatches <= 10)
            ADD_FAILURE() << text << ": expected " << want << " (" << std::hexfloat << want
                          << "), got " << (fault ? "a fault" : "") << std::hexfloat << got;
    }
    return mismatches;
}

// Texts near the point halfway above the double m * 2^e: that point cut off, raised
// in its last digit and, where it fits, written out in full, at 17 to 40 digits and a
// few longer counts, in every written form.
void add_near_halfway(std::vector<std::pair<std::string, std::string>>& texts, std::uint64_t m,
                      int e, bool negative, std::mt19937_64& random)
{
    static const std::size_t counts[] = {17, 18, 19, 20, 24, 30, 40, 60, 120, 240};
    const std::uint64_t half = 2 * m + 1;
    for (std::size_t count : counts) {
        for (bool raise : {false, true}) {
            const decimal d = digits_of(half, e - 1, negative, count, raise);
            texts.emplace_back(written(d, static_cast<int>(random() % form_count)), mpfr_form(d));
        }
    }
    // The exact halfway point, which must tie to even, when its digits fit in a text.
    const decimal exact = digits_of(half, e - 1, negative, 800, false);
    std::string digits = exact.digits;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const decimal trimmed{negative, digits, exact.exponent};
    texts.emplace_back(written(trimmed, static_cast<int>(random() % form_count)),
                       mpfr_form(trimmed));
}

TEST(parse_real, rounds_as_mpfr_near_halfway_points)
{
    std::mt19937_64 random(20270102);
    std::vector<std::pair<std::string, std::string>> texts;
    // Doubles of every binary exponent, normal ones with 53-bit significands, at both
    // signs; the halfway point above each.
    for (int e = -1074; e <= 971; e += 1) {
        for (int i = 0; i < 4; ++i) {
            std::uint64_t m = (std::uint64_t{1} << 52) | (random() >> 12);
            if (i == 0)
                m = std::uint64_t{1} << 52;
            if (i == 1)
                m = (std::uint64_t{1} << 53) - 1;
            add_near_halfway(texts, m, e, (random() & 1) != 0, random);
        }
    }
    EXPECT_EQ(compare_with_mpfr(texts), 0) << "of " << texts.size() << " texts";
}

TEST(parse_real, rounds_as_mpfr_in_the_subnormal_range_and_at_both_ends)
{
    std::mt19937_64 random(1075);
    std::vector<std::pair<std::string, std::string>> texts;
    // Subnormals m * 2^-1074 with short and long significands, zero's neighbour and the
    // halfway point below it (2^-1075), and the top: the largest double and the halfway
    // point between it and 2^1024, beyond which everything overflows.
    for (int bits = 0; bits <= 52; ++bits) {
        for (int i = 0; i < 8; ++i) {
            const std::uint64_t m = bits == 0 ? 0 : (random() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
            add_near_halfway(texts, m, -1074, (random() & 1) != 0, random);
        }
    }
    add_near_halfway(texts, (std::uint64_t{1} << 53) - 1, 971, false, random);
    add_near_halfway(texts, (std::uint64_t{1} << 53) - 1, 971, true, random);
    // Long runs of zeros inside the digits, in front of them and after them.
    for (const std::string& zeros : {std::string(20, '0'), std::string(100, '0'), std::string(230, '0')}) {
        for (long e : {-330L, -308L, -200L, -1L, 0L, 22L, 23L, 300L, 308L}) {
            const decimal ds[] = {{false, "1" + zeros + "1", e},
                                  {true, "9" + zeros + "9", e},
                                  {false, "1" + zeros, e},
                                  {false, "4940656458412" + zeros.substr(0, 10) + "1", -324}};
            for (const decimal& d : ds) {
                for (int form = 0; form < form_count; ++form)
                    texts.emplace_back(written(d, form), mpfr_form(d));
            }
        }
    }
    EXPECT_EQ(compare_with_mpfr(texts), 0) << "of " << texts.size() << " texts";
}

}  // namespace
