#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/binary32/FloatStatusFlags.h"
#include "engine/core/binary32/LargeAngleReduction.h"

// Double-precision pieces of the binary32 sine and cosine. Kept inline so
// the order of every operation is fixed by this file alone, on the CPU and
// in the GPU kernels alike.
namespace binary32_detail {

inline constexpr double kTwoOverPi = 0.636619772367581343075535053490057448;
inline constexpr double kHalfPiHigh = 1.570796326734125614166;  // 0x3FF921FB54400000
inline constexpr double kHalfPiLow = 6.07710050650619224932e-11;
inline constexpr float kDirectReductionLimit = 1000000.0f;

// x - n * pi/2 with n = x * 2/pi rounded half away from zero; exact enough
// while n * kHalfPiHigh stays exact (|x| up to the direct limit).
VANTOREL_HOST_DEVICE inline ReducedAngle ReduceSmallAngle(double x) {
    const double scaled = x * kTwoOverPi;
    const s64 n = scaled >= 0.0 ? static_cast<s64>(scaled + 0.5) : static_cast<s64>(scaled - 0.5);
    const double c = static_cast<double>(n);
    const double value = (x - c * kHalfPiHigh) - c * kHalfPiLow;
    return {value, static_cast<u32>(static_cast<u64>(n)) & 3u};
}

VANTOREL_HOST_DEVICE inline double SinPolynomial(double v) {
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

VANTOREL_HOST_DEVICE inline double CosPolynomial(double v) {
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

VANTOREL_HOST_DEVICE inline bool IsNonFiniteAngle(float angle) {
    return (vantorel::BitCast<u32>(angle) & 0x7F800000u) == 0x7F800000u;
}

// NaN stays NaN (quiet, sign kept); an infinity has no sine, cosine or
// tangent: invalid.
VANTOREL_HOST_DEVICE inline float TrigOfNonFiniteAngle(float angle) {
    if ((vantorel::BitCast<u32>(angle) & 0x007FFFFFu) != 0) {
        return Binary32::NarrowDouble(static_cast<double>(angle));
    }
    binary32_flags::RaiseInvalid();
    return vantorel::BitCast<float>(0x7FC00000u);
}

VANTOREL_HOST_DEVICE inline ReducedAngle ReduceAngle(float angle) {
    const float magnitude = vantorel::BitCast<float>(vantorel::BitCast<u32>(angle) & 0x7FFFFFFFu);
    if (magnitude <= kDirectReductionLimit) {
        return ReduceSmallAngle(static_cast<double>(angle));
    }
    return ReduceLargeAngle(angle);
}

}  // namespace binary32_detail
