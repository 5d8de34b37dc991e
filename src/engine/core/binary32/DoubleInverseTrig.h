/*
 * Computes arc cosine, arc sine, arc tangent and the two-argument angle by picking a range from
 * the argument's encoding, reducing it with an identity to a small interval, and evaluating a
 * fixed polynomial or ratio there. The sine and cosine inverses share AsinRatio, and DoubleAtan2
 * gets its angle from DoubleAtan and then places it in the right quadrant. Large constants come as
 * a high and a low part, and the small terms are combined before the large one is added. That
 * grouping carries the accuracy, so reordering a sum changes the result bits.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/DoubleSqrt.h"

namespace binary32_detail {

namespace double_inverse_trig_detail {

inline constexpr double HalfPiHigh = 1.57079632679489655800e+00;
inline constexpr double HalfPiLow = 6.12323399573676603587e-17;
inline constexpr double Pi = 3.14159265358979311600e+00;
inline constexpr double PiLow = 1.2246467991473531772e-16;
inline constexpr double QuarterPiHigh = 7.85398163397448278999e-01;

// The upper word without its sign grows with the magnitude, so ranges can be tested with integer
// compares: 0x3FE00000 is where 0.5 starts. NaN sorts above infinity.
VANTOREL_HOST_DEVICE inline u32 HighMagnitude(double x)
{
    return static_cast<u32>(vantorel::BitCast<u64>(x) >> 32) & 0x7FFFFFFFu;
}

VANTOREL_HOST_DEVICE inline double Magnitude(double x)
{
    return vantorel::BitCast<double>(vantorel::BitCast<u64>(x) & ~(u64{1} << 63));
}

// The high part of a value with its low 32 mantissa bits cleared.
VANTOREL_HOST_DEVICE inline double HighPart(double x)
{
    return vantorel::BitCast<double>(vantorel::BitCast<u64>(x) & 0xFFFFFFFF00000000ull);
}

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

}  // namespace double_inverse_trig_detail

// The inverse trigonometric functions in double precision, each within an
// ulp, from plain IEEE operations and the correctly rounded square root
// only, so that the host and the device (whatever their C libraries) give
// the same bits.
VANTOREL_HOST_DEVICE inline double DoubleAcos(double x)
{
    using namespace double_inverse_trig_detail;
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
        // Up to 2^-57 the argument is far below half an ulp of pi/2 and cannot change the result.
        if (magnitude <= 0x3C60000000000000ull) {
            return HalfPiHigh + HalfPiLow;
        }
        const double r = AsinRatio(x * x);
        return HalfPiHigh - (x - (HalfPiLow - x * r));
    }
    if (negative) {
        // Uses acos(x) = pi - 2 asin(sqrt((1 + x) / 2)). For x = -0.5, z is 0.25 and s is 0.5,
        // giving pi - pi/3. With x at most -0.5, z stays within AsinRatio's interval.
        const double z = (1.0 + x) * 0.5;
        const double s = DoubleSqrt(z);
        const double w = AsinRatio(z) * s - HalfPiLow;
        return Pi - 2.0 * (s + w);
    }
    // Near 1 the root is split in a high part with a short mantissa and the
    // rest, so that the sum keeps its last bits.
    const double z = (1.0 - x) * 0.5;
    const double s = DoubleSqrt(z);
    const double high = HighPart(s);
    // c is the part of the root that high lacks, from z - high^2 = (root - high)(root + high).
    // high has at most 21 significant bits, so its square is exact.
    const double c = (z - high * high) / (s + high);
    const double w = AsinRatio(z) * s + c;
    return 2.0 * (high + w);
}

VANTOREL_HOST_DEVICE inline double DoubleAsin(double x)
{
    using namespace double_inverse_trig_detail;
    const u32 high = HighMagnitude(x);
    const double magnitude = Magnitude(x);
    // NaN fails this compare and the small-range test below, then passes through the square root
    // and comes out as NaN.
    if (magnitude >= 1.0) {
        if (magnitude == 1.0) {
            return x * HalfPiHigh + x * HalfPiLow;
        }
        return (x - x) / (x - x);
    }
    if (high < 0x3FE00000u) {
        // Below 2^-26 the cubic term x^3/6 is under half an ulp of x, so x itself is the answer;
        // this also keeps -0.
        if (high < 0x3E500000u) {
            return x;
        }
        return x + x * AsinRatio(x * x);
    }
    // Uses asin(|x|) = pi/2 - 2 asin(sqrt((1 - |x|) / 2)), with the sign put back at the end. For
    // 0.5, z is 0.25 and the result is pi/2 - pi/3 = pi/6.
    const double z = (1.0 - magnitude) * 0.5;
    const double s = DoubleSqrt(z);
    const double r = AsinRatio(z);
    double result = 0.0;
    // From about 0.975 up, s is small enough that its rounding error hardly matters against pi/2.
    // Below that the root is split, and pi/2 is taken as two quarters so that 2w is subtracted
    // from a value of similar size.
    if (high >= 0x3FEF3333u) {
        result = HalfPiHigh - (2.0 * (s + s * r) - HalfPiLow);
    } else {
        const double w = HighPart(s);
        const double c = (z - w * w) / (s + w);
        const double p = 2.0 * s * r - (HalfPiLow - 2.0 * c);
        const double q = QuarterPiHigh - 2.0 * w;
        result = QuarterPiHigh - (p - q);
    }
    return x < 0.0 ? -result : result;
}

namespace double_inverse_trig_detail {

// atan(1/2), atan(1), atan(3/2) and atan(inf), each as a high and a low
// part; a switch, since the device reads no host arrays.
VANTOREL_HOST_DEVICE inline double AtanHigh(int id)
{
    switch (id) {
    case 0: return 4.63647609000806093515e-01;
    case 1: return 7.85398163397448278999e-01;
    case 2: return 9.82793723247329054082e-01;
    default: return 1.57079632679489655800e+00;
    }
}

VANTOREL_HOST_DEVICE inline double AtanLow(int id)
{
    switch (id) {
    case 0: return 2.26987774529616870924e-17;
    case 1: return 3.06161699786838301793e-17;
    case 2: return 1.39033110312309984516e-17;
    default: return 6.12323399573676603587e-17;
    }
}

}  // namespace double_inverse_trig_detail

// Reduced by the nearest of atan(1/2), atan(1), atan(3/2) and pi/2, then a
// polynomial in odd and even powers.
VANTOREL_HOST_DEVICE inline double DoubleAtan(double x)
{
    using namespace double_inverse_trig_detail;
    const u32 high = HighMagnitude(x);
    const bool negative = x < 0.0;
    // From 2^66 up, 1/x is lost against pi/2. NaN also lands here because of its high word, hence
    // the test inside.
    if (high >= 0x44100000u) {
        if (x != x) {
            return x + x;
        }
        return negative ? -AtanHigh(3) - AtanLow(3) : AtanHigh(3) + AtanLow(3);
    }
    int id = -1;
    double t = x;
    // The cuts are 0.4375, 0.6875, 1.1875 and 2.4375. Below the first, t keeps its sign and no
    // table angle is used; above it, t starts from the magnitude.
    if (high < 0x3FDC0000u) {
        if (high < 0x3E400000u) {
            return x;
        }
    } else {
        t = Magnitude(x);
        if (high < 0x3FF30000u) {
            if (high < 0x3FE60000u) {
                id = 0;
                // This is (t - 0.5) / (1 + 0.5t) scaled by 2, the tangent of the difference from
                // atan(1/2). An input of 0.5 gives t = 0 and leaves just the table angle.
                t = (2.0 * t - 1.0) / (2.0 + t);
            } else {
                id = 1;
                t = (t - 1.0) / (t + 1.0);
            }
        } else if (high < 0x40038000u) {
            id = 2;
            t = (t - 1.5) / (1.0 + 1.5 * t);
        } else {
            id = 3;
            // atan(x) = pi/2 + atan(-1/x), so t is negative here: 4 becomes -0.25.
            t = -1.0 / t;
        }
    }
    const double z = t * t;
    const double w = z * z;
    const double s1 =
        z * (3.33333333333329318027e-01 +
             w * (1.42857142725034663711e-01 +
                  w * (9.09088713343650656196e-02 +
                       w * (6.66107313738753120669e-02 + w * (4.97687799461593236017e-02 + w * 1.62858201153657823623e-02)))));
    const double s2 = w * (-1.99999999998764832476e-01 +
                           w * (-1.11111104054623557880e-01 +
                                w * (-7.69187620504482999495e-02 +
                                     w * (-5.83357013379057348645e-02 + w * -3.65315727442169155270e-02))));
    if (id < 0) {
        return t - t * (s1 + s2);
    }
    // The low part joins the small correction before the high part is added; added straight to the
    // high part, it would be rounded away.
    const double result = AtanHigh(id) - ((t * (s1 + s2) - AtanLow(id)) - t);
    return negative ? -result : result;
}

// The angle of (x, y), in [-pi, pi].
VANTOREL_HOST_DEVICE inline double DoubleAtan2(double y, double x)
{
    using namespace double_inverse_trig_detail;
    constexpr double QuarterPi = 7.8539816339744827900e-01;
    constexpr double HalfPi = 1.5707963267948965580e+00;
    if (x != x || y != y) {
        return x + y;
    }
    if (x == 1.0) {
        return DoubleAtan(y);
    }
    const bool yNegative = (vantorel::BitCast<u64>(y) >> 63) != 0;
    const bool xNegative = (vantorel::BitCast<u64>(x) >> 63) != 0;
    // Must come before the x test, so that two zeros are settled by their sign bits: (+0, -0)
    // gives pi and (-0, +0) gives -0.
    if (y == 0.0) {
        return !xNegative ? y : yNegative ? -Pi : Pi;
    }
    if (x == 0.0) {
        return yNegative ? -HalfPi : HalfPi;
    }
    const double xMagnitude = Magnitude(x);
    const double yMagnitude = Magnitude(y);
    const double Infinity = vantorel::BitCast<double>(0x7FF0000000000000ull);
    if (xMagnitude == Infinity) {
        double angle = 0.0;
        if (yMagnitude == Infinity) {
            angle = xNegative ? 3.0 * QuarterPi : QuarterPi;
        } else {
            angle = xNegative ? Pi : 0.0;
        }
        return yNegative ? -angle : angle;
    }
    if (yMagnitude == Infinity) {
        return yNegative ? -HalfPi : HalfPi;
    }
    // The exponent difference, roughly log2 of |y/x|: for y = 8 and x = 2 it is 2. Zeros and
    // infinities are already handled.
    const int k = (static_cast<int>(HighMagnitude(y)) - static_cast<int>(HighMagnitude(x))) >> 20;
    // Far above the x axis the angle is pi/2 on either side.
    if (k > 60) {
        const double z = HalfPi + 0.5 * PiLow;
        return yNegative ? -z : z;
    }
    double z = 0.0;
    // With x negative, so small an angle vanishes against pi and the division is skipped. With x
    // positive the small angle is itself the result, so it is still computed.
    if (xNegative && k < -60) {
        z = 0.0;
    } else {
        z = DoubleAtan(Magnitude(y / x));
    }
    if (!xNegative) {
        return yNegative ? -z : z;
    }
    // z is the angle to the negative x axis. For (-1, -1) it is pi/4 and the result is -3pi/4;
    // PiLow is folded into z before pi is applied.
    return yNegative ? (z - PiLow) - Pi : Pi - (z - PiLow);
}

}  // namespace binary32_detail
