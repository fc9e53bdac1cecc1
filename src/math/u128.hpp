// Unsigned 128-bit integers for the math room: the compiler's own where it has one, and
// a portable form of two 64-bit words where it has none (32-bit targets, MSVC).
// SPDX-License-Identifier: MIT
//
// The portable form gives exactly the results of unsigned __int128 for the operations
// the math uses: +, -, * and unary minus modulo 2^128, / and % (divisor nonzero), shifts
// by 0 to 127 bits, |, comparisons, and conversion to and from 64-bit words (to the low
// word). Its heart is the 64 x 64 -> 128-bit product from four 32 x 32 -> 64-bit ones.
// Division goes one bit at a time: it serves the accurate paths and the tables made at
// compile time, never a fast path.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

namespace xyz2geo::math {

class portable_u128 {
public:
    constexpr portable_u128() noexcept = default;
    // From a 64-bit word (also from any integer literal, which converts to one), as
    // implicitly as unsigned __int128 is, so that the code reads the same with either.
    // cppcheck-suppress noExplicitConstructor
    constexpr portable_u128(std::uint64_t low) noexcept : lo_(low) {}

    // The low 64 bits, as a cast of unsigned __int128 gives them.
    constexpr explicit operator std::uint64_t() const noexcept { return lo_; }
    constexpr std::uint64_t high() const noexcept { return hi_; }

    // The full product a b of two 64-bit words.
    static constexpr portable_u128 product(std::uint64_t a, std::uint64_t b) noexcept
    {
        constexpr std::uint64_t half = 0xffffffff;
        const std::uint64_t a0 = a & half, a1 = a >> 32, b0 = b & half, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        // The middle column: three numbers below 2^32 each, so no carry is lost.
        const std::uint64_t middle = (p00 >> 32) + (p01 & half) + (p10 & half);
        return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & half)};
    }

    friend constexpr portable_u128 operator+(portable_u128 a, portable_u128 b) noexcept
    {
        const std::uint64_t lo = a.lo_ + b.lo_;
        return {a.hi_ + b.hi_ + (lo < a.lo_ ? 1 : 0), lo};
    }
    friend constexpr portable_u128 operator-(portable_u128 a, portable_u128 b) noexcept
    {
        return {a.hi_ - b.hi_ - (a.lo_ < b.lo_ ? 1 : 0), a.lo_ - b.lo_};
    }
    friend constexpr portable_u128 operator-(portable_u128 a) noexcept { return portable_u128{} - a; }
    // Modulo 2^128: the cross products reach only the high word.
    friend constexpr portable_u128 operator*(portable_u128 a, portable_u128 b) noexcept
    {
        portable_u128 p = product(a.lo_, b.lo_);
        p.hi_ += a.lo_ * b.hi_ + a.hi_ * b.lo_;
        return p;
    }
    friend constexpr portable_u128 operator/(portable_u128 a, portable_u128 b) noexcept
    {
        portable_u128 rest;
        return divide(a, b, rest);
    }
    friend constexpr portable_u128 operator%(portable_u128 a, portable_u128 b) noexcept
    {
        portable_u128 rest;
        divide(a, b, rest);
        return rest;
    }

    friend constexpr portable_u128 operator<<(portable_u128 a, int n) noexcept
    {
        if (n == 0)
            return a;
        if (n >= 64)
            return {a.lo_ << (n - 64), 0};
        return {(a.hi_ << n) | (a.lo_ >> (64 - n)), a.lo_ << n};
    }
    friend constexpr portable_u128 operator>>(portable_u128 a, int n) noexcept
    {
        if (n == 0)
            return a;
        if (n >= 64)
            return {0, a.hi_ >> (n - 64)};
        return {a.hi_ >> n, (a.lo_ >> n) | (a.hi_ << (64 - n))};
    }
    friend constexpr portable_u128 operator|(portable_u128 a, portable_u128 b) noexcept
    {
        return {a.hi_ | b.hi_, a.lo_ | b.lo_};
    }

    constexpr portable_u128& operator+=(portable_u128 b) noexcept { return *this = *this + b; }
    constexpr portable_u128& operator-=(portable_u128 b) noexcept { return *this = *this - b; }
    constexpr portable_u128& operator<<=(int n) noexcept { return *this = *this << n; }
    constexpr portable_u128& operator++() noexcept { return *this += 1; }

    // The high word compares first, as it is declared first.
    friend constexpr bool operator==(const portable_u128&, const portable_u128&) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(const portable_u128&,
                                                      const portable_u128&) noexcept = default;

private:
    constexpr portable_u128(std::uint64_t high, std::uint64_t low) noexcept : hi_(high), lo_(low) {}

    // The quotient a / b, and the rest a % b in rest.
    static constexpr portable_u128 divide(portable_u128 a, portable_u128 b,
                                          portable_u128& rest) noexcept;

    std::uint64_t hi_ = 0;
    std::uint64_t lo_ = 0;
};

// Long division from the dividend's leading bit down. Before bit i comes in, the rest is
// at most a >> (i + 1) < 2^127, so doubling it loses nothing.
constexpr portable_u128 portable_u128::divide(portable_u128 a, portable_u128 b,
                                              portable_u128& rest) noexcept
{
    portable_u128 quotient;
    rest = 0;
    const int length = a.hi_ != 0 ? 128 - std::countl_zero(a.hi_) : 64 - std::countl_zero(a.lo_);
    for (int i = length; i-- > 0;) {
        rest = (rest << 1) | ((a >> i).lo_ & 1);
        quotient <<= 1;
        if (rest >= b) {
            rest -= b;
            quotient.lo_ |= 1;
        }
    }
    return quotient;
}

// XYZ2GEO_PORTABLE_U128 takes the portable form where the compiler has its own too, so
// that the functions' tests run on it in a 64-bit build.
#if defined(__SIZEOF_INT128__) && !defined(XYZ2GEO_PORTABLE_U128)
__extension__ typedef unsigned __int128 u128;
#else
using u128 = portable_u128;
#endif

}  // namespace xyz2geo::math
