// Unsigned multi-limb fixed-point numbers for the accurate paths of the correctly rounded
// functions: exact integer operations on limbs of 64 bits, no floating point inside.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "u128.hpp"

namespace xyz2geo::math::multi {

using math::u128;

// A number in [0, 2^64) with n fraction limbs: limb(0) is the integer part and limb(k),
// k = 1 ... n, the k-th fraction digit in base 2^64, so the value is the sum of
// limb(k) 2^(-64 k). One unit of the last place ("ulp" below) is 2^(-64 n). Operations
// that truncate say so; a result that would leave [0, 2^64) is the caller's fault.
class fixed {
public:
    // Zero with n fraction limbs.
    explicit fixed(std::size_t n) : limbs_(n + 1, 0) {}

    std::size_t fraction_limbs() const noexcept { return limbs_.size() - 1; }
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
    std::vector<std::uint64_t> limbs_;
};

// a * b truncated to the limbs of a (an error below one ulp); a and b have as many limbs.
fixed mul(const fixed& a, const fixed& b);

// p / q truncated to n fraction limbs (an error below one ulp), for p < q < 2^127.
fixed quotient(u128 p, u128 q, std::size_t n);

// The double nearest v, ties to even, for v = 0 or 2^-1022 <= v < 2^64.
double to_double(const fixed& v) noexcept;

}  // namespace xyz2geo::math::multi
