// Unsigned multi-limb fixed-point numbers for the accurate paths of the correctly rounded
// functions: exact integer operations on limbs of 64 bits, no floating point inside.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "u128.hpp"

namespace xyz2geo::math::multi {

using math::u128;

// The most fraction limbs a number has: 16, or 1024 bits. A number keeps its limbs in
// itself, on its owner's stack (144 bytes), so that no operation allocates, throws or
// fails.
//
// atan2's accurate path is their one user. It works with 128 bits, then 256, 512 and
// 1024, until the interval of its error bound rounds to one double; since no bound is
// proven for every pair of doubles on how close an angle comes to a rounding boundary,
// the doubling has to stop somewhere. Counted with the path's counters of each round in a
// test build: the pairs found closest to a boundary (tests/math/atan2_hard_cases.hpp,
// down to 2^-72 ulp) need 256 bits at most; the 400,000 calls of the knife-edge listing
// of 200,000 records never reach the accurate path, and the 4 million of a listing of a
// million random markers reach it once, decided at 128 bits. The cap, 1024 bits, is two
// doublings above the most needed; its error bound stays below 2^-1010, which decides
// every rounding whose exact angle lies more than 2^-900 ulp from a boundary. Past it,
// atan2 returns the double nearest its 1024-bit value, the correctly rounded result
// unless the exact angle lies that close to a boundary, and counts the call as undecided
// (atan2_internal.hpp).
inline constexpr std::size_t max_fraction_limbs = 16;

// A number in [0, 2^64) with n fraction limbs, 1 <= n <= max_fraction_limbs: limb(0) is
// the integer part and limb(k), k = 1 ... n, the k-th fraction digit in base 2^64, so the
// value is the sum of limb(k) 2^(-64 k). One unit of the last place ("ulp" below) is
// 2^(-64 n). Operations that truncate say so; a result that would leave [0, 2^64) is the
// caller's fault, and so is an n above the cap.
class fixed {
public:
    // Zero with n fraction limbs.
    explicit fixed(std::size_t n) noexcept : n_(n) {}

    std::size_t fraction_limbs() const noexcept { return n_; }
    std::uint64_t limb(std::size_t k) const noexcept { return limbs_[k]; }
    std::uint64_t& limb(std::size_t k) noexcept { return limbs_[k]; }
    bool is_zero() const noexcept;

    // this + b and this - b, exactly; b has as many limbs, and this >= b for the difference.
    fixed& operator+=(const fixed& b) noexcept;
    fixed& operator-=(const fixed& b) noexcept;
    // this + k ulp and this - k ulp, exactly (this >= k ulp for the difference).
    void add_ulps(std::uint64_t k) noexcept;
    void sub_ulps(std::uint64_t k) noexcept;
    // this * m exactly; this / m truncated (an error below one ulp), m > 0.
    void mul_small(std::uint64_t m) noexcept;
    void div_small(std::uint64_t m) noexcept;

private:
    std::size_t n_;
    std::uint64_t limbs_[max_fraction_limbs + 1]{};
};

// a * b truncated to the limbs of a (an error below one ulp); a and b have as many limbs.
fixed mul(const fixed& a, const fixed& b) noexcept;

// p / q truncated to n fraction limbs (an error below one ulp), for p < q < 2^127.
fixed quotient(u128 p, u128 q, std::size_t n) noexcept;

// The double nearest v, ties to even, for v = 0 or 2^-1022 <= v < 2^64.
double to_double(const fixed& v) noexcept;

}  // namespace xyz2geo::math::multi
