// The portable 128-bit integers against the compiler's unsigned __int128, which the math
// uses where it has one: every operation on a table of hard values and on random ones.
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "u128.hpp"

namespace {

using xyz2geo::math::portable_u128;
__extension__ typedef unsigned __int128 native;

// The full product of the largest words, at compile time as the tables need it.
static_assert(portable_u128::product(~0ull, ~0ull).high() == ~0ull - 1);
static_assert(static_cast<std::uint64_t>(portable_u128::product(~0ull, ~0ull)) == 1);
static_assert((portable_u128{1} << 127) / 3 % 5 == 2);  // 2^127 / 3 = 56713727820156410577229101238628035242

portable_u128 from(native v)
{
    return (portable_u128{static_cast<std::uint64_t>(v >> 64)} << 64) | static_cast<std::uint64_t>(v);
}

native to_native(portable_u128 v) { return (native{v.high()} << 64) | static_cast<std::uint64_t>(v); }

// Words and their neighbours where carries and borrows cross 32- and 64-bit boundaries.
std::vector<native> hard_values()
{
    const std::uint64_t words[] = {0,          1,          2,          3,
                                   0x7fffffff, 0x80000000, 0xffffffff, 0x100000000,
                                   0x7fffffffffffffff, 0x8000000000000000, 0xfffffffffffffffe,
                                   0xffffffffffffffff, 0x123456789abcdef1, 0xfedcba9876543210};
    std::vector<native> values;
    for (std::uint64_t high : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0x7fffffffffffffff},
                               std::uint64_t{0x8000000000000000}, ~std::uint64_t{0}})
        for (std::uint64_t low : words)
            values.push_back((native{high} << 64) | low);
    return values;
}

// Every operation of a and b (b nonzero for the quotient and the rest) as both compute it.
void expect_same(native a, native b)
{
    const portable_u128 pa = from(a), pb = from(b);
    SCOPED_TRACE(::testing::Message() << std::hex << "a = " << static_cast<std::uint64_t>(a >> 64)
                                      << ':' << static_cast<std::uint64_t>(a) << ", b = "
                                      << static_cast<std::uint64_t>(b >> 64) << ':'
                                      << static_cast<std::uint64_t>(b));
    const auto a_low = static_cast<std::uint64_t>(a), b_low = static_cast<std::uint64_t>(b);
    EXPECT_TRUE(to_native(portable_u128::product(a_low, b_low)) == native{a_low} * b_low);
    EXPECT_TRUE(to_native(pa + pb) == a + b);
    EXPECT_TRUE(to_native(pa - pb) == a - b);
    EXPECT_TRUE(to_native(-pa) == -a);
    EXPECT_TRUE(to_native(pa * pb) == a * b);
    if (b != 0) {
        EXPECT_TRUE(to_native(pa / pb) == a / b);
        EXPECT_TRUE(to_native(pa % pb) == a % b);
    }
    EXPECT_TRUE(to_native(pa | pb) == (a | b));
    const int n = static_cast<int>(b_low % 128);
    EXPECT_TRUE(to_native(pa << n) == a << n);
    EXPECT_TRUE(to_native(pa >> n) == a >> n);
    EXPECT_EQ(pa == pb, a == b);
    EXPECT_EQ(pa < pb, a < b);
    EXPECT_EQ(pa >= pb, a >= b);
    EXPECT_EQ(static_cast<std::uint64_t>(pa), static_cast<std::uint64_t>(a));
}

TEST(U128, HardValues)
{
    const std::vector<native> values = hard_values();
    for (native a : values)
        for (native b : values)
            expect_same(a, b);
}

TEST(U128, EveryShift)
{
    for (native a : hard_values())
        for (int n = 0; n < 128; ++n) {
            EXPECT_TRUE(to_native(from(a) << n) == a << n) << n;
            EXPECT_TRUE(to_native(from(a) >> n) == a >> n) << n;
        }
}

// Random operands of random lengths, so that quotients of every length occur.
TEST(U128, RandomValues)
{
    std::uint64_t state = 0x9e3779b97f4a7c15;
    auto next = [&state] {  // splitmix64
        std::uint64_t z = (state += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    };
    auto random_value = [&next] {
        const native v = (native{next()} << 64) | next();
        return v >> (next() % 128);
    };
    for (int i = 0; i < 200000; ++i)
        expect_same(random_value(), random_value());
}

}  // namespace
