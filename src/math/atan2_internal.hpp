// How often atan2 takes its slower paths: counters for the tests, never installed.
// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>

namespace xyz2geo::math::detail {

// Relaxed counters, bumped only on the accurate path: the calls that entered it, the
// rounds it ran at each precision (round k works with 2^(k+1) fraction limbs of 64 bits,
// up to the cap of multi.hpp), and the calls whose last round left the rounding
// undecided (none is known; the result is then its value's nearest double).
struct atan2_counters {
    std::atomic<std::uint64_t> accurate{0};
    std::atomic<std::uint64_t> rounds[4]{};
    std::atomic<std::uint64_t> undecided{0};
};

extern atan2_counters atan2_stats;

// atan2 with the fast path's result ignored: every pair that reaches it takes the
// accurate path instead, so that tests can check that path on any argument.
double atan2_accurate(double y, double x) noexcept;

}  // namespace xyz2geo::math::detail
