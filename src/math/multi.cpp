// Unsigned multi-limb fixed-point numbers: sums, products, quotients and rounding to double.
// SPDX-License-Identifier: MIT
#include "multi.hpp"

#include <bit>

namespace xyz2geo::math::multi {

bool fixed::is_zero() const noexcept
{
    for (std::size_t k = 0; k <= n_; ++k)
        if (limbs_[k] != 0)
            return false;
    return true;
}

fixed& fixed::operator+=(const fixed& b) noexcept
{
    std::uint64_t carry = 0;
    for (std::size_t k = n_ + 1; k-- > 0;) {
        const u128 s = u128{limbs_[k]} + b.limbs_[k] + carry;
        limbs_[k] = static_cast<std::uint64_t>(s);
        carry = static_cast<std::uint64_t>(s >> 64);
    }
    return *this;
}

fixed& fixed::operator-=(const fixed& b) noexcept
{
    std::uint64_t borrow = 0;
    for (std::size_t k = n_ + 1; k-- > 0;) {
        const u128 s = u128{limbs_[k]} - b.limbs_[k] - borrow;
        limbs_[k] = static_cast<std::uint64_t>(s);
        borrow = static_cast<std::uint64_t>(s >> 64) & 1;
    }
    return *this;
}

void fixed::add_ulps(std::uint64_t k) noexcept
{
    for (std::size_t j = n_ + 1; j-- > 0 && k != 0;) {
        const u128 s = u128{limbs_[j]} + k;
        limbs_[j] = static_cast<std::uint64_t>(s);
        k = static_cast<std::uint64_t>(s >> 64);
    }
}

void fixed::sub_ulps(std::uint64_t k) noexcept
{
    for (std::size_t j = n_ + 1; j-- > 0 && k != 0;) {
        const u128 s = u128{limbs_[j]} - k;
        limbs_[j] = static_cast<std::uint64_t>(s);
        k = static_cast<std::uint64_t>(s >> 64) & 1;
    }
}

void fixed::mul_small(std::uint64_t m) noexcept
{
    std::uint64_t carry = 0;
    for (std::size_t k = n_ + 1; k-- > 0;) {
        const u128 p = u128{limbs_[k]} * m + carry;
        limbs_[k] = static_cast<std::uint64_t>(p);
        carry = static_cast<std::uint64_t>(p >> 64);
    }
}

void fixed::div_small(std::uint64_t m) noexcept
{
    std::uint64_t rest = 0;
    for (std::size_t k = 0; k <= n_; ++k) {
        const u128 t = (u128{rest} << 64) | limbs_[k];
        limbs_[k] = static_cast<std::uint64_t>(t / m);
        rest = static_cast<std::uint64_t>(t % m);
    }
}

fixed mul(const fixed& a, const fixed& b) noexcept
{
    // Schoolbook product of all limbs, position k holding 2^(-64 k); the positions past
    // the last fraction limb are dropped, which only truncates.
    const std::size_t size = a.fraction_limbs() + 1;
    std::uint64_t full[2 * (max_fraction_limbs + 1)]{};
    for (std::size_t i = size; i-- > 0;) {
        std::uint64_t carry = 0;
        for (std::size_t j = size; j-- > 0;) {
            const u128 t = u128{a.limb(i)} * b.limb(j) + full[i + j + 1] + carry;
            full[i + j + 1] = static_cast<std::uint64_t>(t);
            carry = static_cast<std::uint64_t>(t >> 64);
        }
        full[i] += carry;
    }
    // full[k + 1] holds position k.
    fixed r(a.fraction_limbs());
    for (std::size_t k = 0; k < size; ++k)
        r.limb(k) = full[k + 1];
    return r;
}

fixed quotient(u128 p, u128 q, std::size_t n) noexcept
{
    // Long division one bit at a time: the rest stays below q < 2^127, so doubling it
    // cannot overflow.
    fixed r(n);
    u128 rest = p;
    for (std::size_t k = 1; k <= n; ++k) {
        std::uint64_t digit = 0;
        for (int bit = 0; bit < 64; ++bit) {
            rest <<= 1;
            digit <<= 1;
            if (rest >= q) {
                rest -= q;
                digit |= 1;
            }
        }
        r.limb(k) = digit;
    }
    return r;
}

double to_double(const fixed& v) noexcept
{
    std::size_t k = 0;
    const std::size_t last = v.fraction_limbs();
    while (k <= last && v.limb(k) == 0)
        ++k;
    if (k > last)
        return 0.0;
    // The 64 bits from the leading one on, and whether any bit below them is set.
    const int lead = 63 - std::countl_zero(v.limb(k));  // bit index in limb k
    const int shift = 63 - lead;
    std::uint64_t window = v.limb(k) << shift;
    std::uint64_t below = 0;
    if (k < last) {
        if (shift != 0)
            window |= v.limb(k + 1) >> (64 - shift);
        below = shift != 0 ? v.limb(k + 1) << shift : v.limb(k + 1);
        for (std::size_t j = k + 2; j <= last; ++j)
            below |= v.limb(j);
    }
    // Keep 53 bits; the 11 below decide the rounding with the rest as a sticky bit.
    std::uint64_t mantissa = window >> 11;
    const std::uint64_t half = std::uint64_t{1} << 10;
    const std::uint64_t tail = window & 0x7ff;
    if (tail > half || (tail == half && (below != 0 || (mantissa & 1) != 0)))
        ++mantissa;
    // The value is (mantissa 2^-52) 2^e with e = lead - 64 k, and e >= -1022 since v is
    // at least 2^-1022: both factors are exact doubles, and so is their product.
    const int e = lead - 64 * static_cast<int>(k);
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
    return static_cast<double>(mantissa) * 0x1p-52 * scale;
}

}  // namespace xyz2geo::math::multi
