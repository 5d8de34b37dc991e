#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"

// The reduction of a binary32 angle beyond the direct limit of the sine and
// cosine: the product with 2/pi is formed exactly in integers.
namespace binary32_detail {

inline constexpr double kHalfPi = 1.57079632679489661923132169163975144;

struct ReducedAngle {
    double value;
    u32 quadrant;
};

namespace large_angle_reduction_detail {

// 32 digits of 2/pi starting at digit j (1-based), digit j first. The table
// holds the binary digits after the point, most significant first: bit j of
// the expansion (weight 2^-j) is bit (32 - ((j - 1) % 32) - 1) of word
// (j - 1) / 32; enough for every binary32 exponent plus 160 guard bits. It
// lives in the function so that device code can read it too.
VANTOREL_HOST_DEVICE inline u32 TwoOverPiWindow(int j) {
    const u32 twoOverPiBits[15] = {
        0xA2F9836Eu, 0x4E441529u, 0xFC2757D1u, 0xF534DDC0u, 0xDB629599u,
        0x3C439041u, 0xFE5163ABu, 0xDEBBC561u, 0xB7246E3Au, 0x424DD2E0u,
        0x06492EEAu, 0x09D1921Cu, 0xFE1DEB1Cu, 0xB129A73Eu, 0xE88235F5u,
    };
    const int start = j - 1;
    const int word = start / 32;
    const int shift = start % 32;
    const u64 pair = (static_cast<u64>(twoOverPiBits[word]) << 32) | twoOverPiBits[word + 1];
    return static_cast<u32>(pair >> (32 - shift));
}

// 64 bits of a little-endian 32-bit limb number starting at bit position.
VANTOREL_HOST_DEVICE inline u64 LargeAngleLimbBits64(const u32 (&limbs)[6], int position) {
    u64 result = 0;
    for (int bit = 0; bit < 64; bit += 32) {
        const int at = position + bit;
        const int limb = at / 32;
        const int shift = at % 32;
        u64 chunk = 0;
        if (limb < 6) {
            chunk = limbs[limb] >> shift;
        }
        if (shift != 0 && limb + 1 < 6) {
            chunk |= static_cast<u64>(limbs[limb + 1]) << (32 - shift);
        }
        result |= (chunk & 0xFFFFFFFFu) << bit;
    }
    return result;
}

VANTOREL_HOST_DEVICE inline double LargeAnglePowerOfTwo(int exponent) {
    return vantorel::BitCast<double>(static_cast<u64>(exponent + 1023) << 52);
}

// A 128-bit fraction (hi:lo) * 2^-128 to double, keeping its top 53 bits.
VANTOREL_HOST_DEVICE inline double LargeAngleFractionToDouble(u64 hi, u64 lo) {
    int scale = -128;
    if (hi == 0) {
        hi = lo;
        lo = 0;
        scale -= 64;
    }
    if (hi == 0) {
        return 0.0;
    }
    const int lz = vantorel::CountLeadingZeros64(hi);
    const u64 top = lz == 0 ? hi : ((hi << lz) | (lo >> (64 - lz)));
    // top holds bits of the magnitude scaled by 2^lz; its top 53 bits convert exactly.
    return static_cast<double>(top >> 11) * LargeAnglePowerOfTwo(scale + 64 + 11 - lz);
}

}  // namespace large_angle_reduction_detail

VANTOREL_HOST_DEVICE inline ReducedAngle ReduceLargeAngle(float angle) {
    namespace d = large_angle_reduction_detail;
    const u32 bits = vantorel::BitCast<u32>(angle);
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    const u64 mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    const int exponent = biased - 150;  // |angle| = mantissa * 2^exponent

    // Digits of weight 4 and above only add multiples of 4 to the quotient.
    const int first = exponent - 1 > 1 ? exponent - 1 : 1;
    u32 window[5] = {};
    for (int i = 0; i < 5; ++i) {
        window[i] = d::TwoOverPiWindow(first + 32 * i);
    }

    // mantissa * window, little-endian limbs.
    u32 product[6] = {};
    u64 carry = 0;
    for (int i = 4; i >= 0; --i) {
        const u64 term = mantissa * window[i] + carry;
        product[4 - i] = static_cast<u32>(term);
        carry = term >> 32;
    }
    product[5] = static_cast<u32>(carry);

    const int unit = first + 159 - exponent;  // bit of weight 1 in the product
    u64 quotient = d::LargeAngleLimbBits64(product, unit) & 3u;
    u64 fracHi = d::LargeAngleLimbBits64(product, unit - 64);
    u64 fracLo = d::LargeAngleLimbBits64(product, unit - 128);

    bool negative = false;
    if ((fracHi >> 63) != 0) {
        // Fraction of one half or more: round the quotient up, keep f - 1.
        quotient += 1;
        negative = true;
        fracLo = ~fracLo + 1;
        fracHi = ~fracHi + (fracLo == 0 ? 1u : 0u);
    }
    double value = d::LargeAngleFractionToDouble(fracHi, fracLo) * kHalfPi;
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
