#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/DoubleSqrt.h"

namespace binary32_detail {

namespace double_acos_detail {

inline constexpr double HalfPiHigh = 1.57079632679489655800e+00;
inline constexpr double HalfPiLow = 6.12323399573676603587e-17;
inline constexpr double Pi = 3.14159265358979311600e+00;

// asin(√z)/√z - 1 ≈ z·P(z)/Q(z) on [0, 1/4].
VANTOREL_HOST_DEVICE inline double AsinRatio(double z)
{
    const double p =
        z * (1.66666666666666657415e-01 +
             z * (-3.25565818622400915405e-01 +
                  z * (2.01212532134862925881e-01 +
                       z * (-4.00555345006794114027e-02 + z * (7.91534994289814532176e-04 + z * 3.47933107596021167570e-05)))));
    const double q = 1.0 + z * (-2.40339491173441421878e+00 +
                                z * (2.02094576023350569471e+00 +
                                     z * (-6.88283971605453293030e-01 + z * 7.70381505559019352791e-02)));
    return p / q;
}

}  // namespace double_acos_detail

// The arc cosine in double precision, within an ulp, from plain IEEE
// operations and the correctly rounded square root only, so that the host
// and the device (and every C library) give the same bits.
VANTOREL_HOST_DEVICE inline double DoubleAcos(double x)
{
    using namespace double_acos_detail;
    const u64 bits = vantorel::BitCast<u64>(x);
    const u64 magnitude = bits & ~(u64{1} << 63);
    const bool negative = (bits >> 63) != 0;
    if (magnitude >= 0x3FF0000000000000ull) {
        if (magnitude == 0x3FF0000000000000ull) {
            return negative ? Pi + 2.0 * HalfPiLow : 0.0;
        }
        // Outside [-1, 1], or NaN.
        return (x - x) / (x - x);
    }
    if (magnitude < 0x3FE0000000000000ull) {
        if (magnitude <= 0x3C60000000000000ull) {
            return HalfPiHigh + HalfPiLow;
        }
        const double r = AsinRatio(x * x);
        return HalfPiHigh - (x - (HalfPiLow - x * r));
    }
    if (negative) {
        const double z = (1.0 + x) * 0.5;
        const double s = DoubleSqrt(z);
        const double w = AsinRatio(z) * s - HalfPiLow;
        return Pi - 2.0 * (s + w);
    }
    // Near 1 the root is split in a high part with a short mantissa and the
    // rest, so that the sum keeps its last bits.
    const double z = (1.0 - x) * 0.5;
    const double s = DoubleSqrt(z);
    const double high = vantorel::BitCast<double>(vantorel::BitCast<u64>(s) & 0xFFFFFFFF00000000ull);
    const double c = (z - high * high) / (s + high);
    const double w = AsinRatio(z) * s + c;
    return 2.0 * (high + w);
}

}  // namespace binary32_detail
