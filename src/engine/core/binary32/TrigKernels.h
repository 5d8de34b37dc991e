#pragma once

#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/FloatStatusFlags.h"

#include <bit>

// Double-precision pieces of the binary32 sine and cosine. Kept inline so
// the order of every operation is fixed by this file alone.
namespace binary32_detail {

inline constexpr double kTwoOverPi = 0.636619772367581343075535053490057448;
inline constexpr double kHalfPiHigh = 1.570796326734125614166;  // 0x3FF921FB54400000
inline constexpr double kHalfPiLow = 6.07710050650619224932e-11;
inline constexpr double kHalfPi = 1.57079632679489661923132169163975144;
inline constexpr float kDirectReductionLimit = 1000000.0f;

struct ReducedAngle {
    double value;
    u32 quadrant;
};

// x - n * pi/2 with n = x * 2/pi rounded half away from zero; exact enough
// while n * kHalfPiHigh stays exact (|x| up to the direct limit).
inline ReducedAngle ReduceSmallAngle(double x) {
    const double scaled = x * kTwoOverPi;
    const s64 n = scaled >= 0.0 ? static_cast<s64>(scaled + 0.5) : static_cast<s64>(scaled - 0.5);
    const double c = static_cast<double>(n);
    const double value = (x - c * kHalfPiHigh) - c * kHalfPiLow;
    return {value, static_cast<u32>(static_cast<u64>(n)) & 3u};
}

// Beyond the direct limit: the product with 2/pi is formed exactly.
ReducedAngle ReduceLargeAngle(float angle);

inline double SinPolynomial(double v) {
    const double s = v * v;
    double c = -1.0 / 121645100408832000.0;
    c = 1.0 / 355687428096000.0 + s * c;
    c = -1.0 / 1307674368000.0 + s * c;
    c = 1.0 / 6227020800.0 + s * c;
    c = -1.0 / 39916800.0 + s * c;
    c = 1.0 / 362880.0 + s * c;
    c = -1.0 / 5040.0 + s * c;
    c = 1.0 / 120.0 + s * c;
    c = -1.0 / 6.0 + s * c;
    return v + (v * s) * c;
}

inline double CosPolynomial(double v) {
    const double s = v * v;
    double c = -1.0 / 6402373705728000.0;
    c = 1.0 / 20922789888000.0 + s * c;
    c = -1.0 / 87178291200.0 + s * c;
    c = 1.0 / 479001600.0 + s * c;
    c = -1.0 / 3628800.0 + s * c;
    c = 1.0 / 40320.0 + s * c;
    c = -1.0 / 720.0 + s * c;
    c = 1.0 / 24.0 + s * c;
    c = -0.5 + s * c;
    return 1.0 + s * c;
}

inline bool IsNonFiniteAngle(float angle) {
    return (std::bit_cast<u32>(angle) & 0x7F800000u) == 0x7F800000u;
}

// NaN stays NaN (quiet, sign kept); an infinity has no sine, cosine or
// tangent: invalid.
inline float TrigOfNonFiniteAngle(float angle) {
    if ((std::bit_cast<u32>(angle) & 0x007FFFFFu) != 0) {
        return Binary32::FromDouble(static_cast<double>(angle));
    }
    binary32_flags::RaiseInvalid();
    return std::bit_cast<float>(0x7FC00000u);
}

inline ReducedAngle ReduceAngle(float angle) {
    const float magnitude = std::bit_cast<float>(std::bit_cast<u32>(angle) & 0x7FFFFFFFu);
    if (magnitude <= kDirectReductionLimit) {
        return ReduceSmallAngle(static_cast<double>(angle));
    }
    return ReduceLargeAngle(angle);
}

}  // namespace binary32_detail
