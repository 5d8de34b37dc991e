#include "engine/core/binary32/TrigKernels.h"

#include <array>
#include <bit>

namespace binary32_detail {

namespace large_angle_reduction_detail {

// Binary digits of 2/pi after the point, most significant first: bit j of
// the expansion (weight 2^-j) is bit (32 - ((j - 1) % 32) - 1) of word
// (j - 1) / 32. Enough for every binary32 exponent plus 160 guard bits.
constexpr std::array<u32, 15> kTwoOverPiBits = {
    0xA2F9836Eu, 0x4E441529u, 0xFC2757D1u, 0xF534DDC0u, 0xDB629599u,
    0x3C439041u, 0xFE5163ABu, 0xDEBBC561u, 0xB7246E3Au, 0x424DD2E0u,
    0x06492EEAu, 0x09D1921Cu, 0xFE1DEB1Cu, 0xB129A73Eu, 0xE88235F5u,
};

// 32 digits of 2/pi starting at digit j (1-based), digit j first.
u32 TwoOverPiWindow(int j) {
    const int start = j - 1;
    const int word = start / 32;
    const int shift = start % 32;
    const u64 pair = (static_cast<u64>(kTwoOverPiBits[static_cast<std::size_t>(word)]) << 32) |
                     kTwoOverPiBits[static_cast<std::size_t>(word + 1)];
    return static_cast<u32>(pair >> (32 - shift));
}

// 64 bits of a little-endian 32-bit limb number starting at bit position.
u64 LargeAngleLimbBits64(const std::array<u32, 6>& limbs, int position) {
    u64 result = 0;
    for (int bit = 0; bit < 64; bit += 32) {
        const int at = position + bit;
        const int limb = at / 32;
        const int shift = at % 32;
        u64 chunk = 0;
        if (limb < 6) {
            chunk = limbs[static_cast<std::size_t>(limb)] >> shift;
        }
        if (shift != 0 && limb + 1 < 6) {
            chunk |= static_cast<u64>(limbs[static_cast<std::size_t>(limb + 1)]) << (32 - shift);
        }
        result |= (chunk & 0xFFFFFFFFu) << bit;
    }
    return result;
}

double LargeAnglePowerOfTwo(int exponent) {
    return std::bit_cast<double>(static_cast<u64>(exponent + 1023) << 52);
}

// A 128-bit fraction (hi:lo) * 2^-128 to double, keeping its top 53 bits.
double LargeAngleFractionToDouble(u64 hi, u64 lo) {
    int scale = -128;
    if (hi == 0) {
        hi = lo;
        lo = 0;
        scale -= 64;
    }
    if (hi == 0) {
        return 0.0;
    }
    const int lz = std::countl_zero(hi);
    const u64 top = lz == 0 ? hi : ((hi << lz) | (lo >> (64 - lz)));
    // top holds bits of the magnitude scaled by 2^lz; its top 53 bits convert exactly.
    return static_cast<double>(top >> 11) * LargeAnglePowerOfTwo(scale + 64 + 11 - lz);
}

}  // namespace large_angle_reduction_detail

ReducedAngle ReduceLargeAngle(float angle) {
    const u32 bits = std::bit_cast<u32>(angle);
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    const u64 mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    const int exponent = biased - 150;  // |angle| = mantissa * 2^exponent

    // Digits of weight 4 and above only add multiples of 4 to the quotient.
    const int first = exponent - 1 > 1 ? exponent - 1 : 1;
    std::array<u32, 5> window{};
    for (int i = 0; i < 5; ++i) {
        window[static_cast<std::size_t>(i)] = large_angle_reduction_detail::TwoOverPiWindow(first + 32 * i);
    }

    // mantissa * window, little-endian limbs.
    std::array<u32, 6> product{};
    u64 carry = 0;
    for (int i = 4; i >= 0; --i) {
        const u64 term = mantissa * window[static_cast<std::size_t>(i)] + carry;
        product[static_cast<std::size_t>(4 - i)] = static_cast<u32>(term);
        carry = term >> 32;
    }
    product[5] = static_cast<u32>(carry);

    const int unit = first + 159 - exponent;  // bit of weight 1 in the product
    u64 quotient = large_angle_reduction_detail::LargeAngleLimbBits64(product, unit) & 3u;
    u64 fracHi = large_angle_reduction_detail::LargeAngleLimbBits64(product, unit - 64);
    u64 fracLo = large_angle_reduction_detail::LargeAngleLimbBits64(product, unit - 128);

    bool negative = false;
    if ((fracHi >> 63) != 0) {
        // Fraction of one half or more: round the quotient up, keep f - 1.
        quotient += 1;
        negative = true;
        fracLo = ~fracLo + 1;
        fracHi = ~fracHi + (fracLo == 0 ? 1u : 0u);
    }
    double value = large_angle_reduction_detail::LargeAngleFractionToDouble(fracHi, fracLo) * kHalfPi;
    if (negative) {
        value = -value;
    }
    u32 quadrant = static_cast<u32>(quotient) & 3u;
    if ((bits & 0x80000000u) != 0) {
        value = -value;
        quadrant = (4u - quadrant) & 3u;
    }
    return {value, quadrant};
}

}  // namespace binary32_detail
