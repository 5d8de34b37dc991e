#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"

// Double-precision arctangent behind the binary32 inverse trigonometry, on
// the CPU and in the GPU kernels.
namespace binary32_detail {

inline constexpr double kTanEighthPi = 0.4142135623730950488;
inline constexpr double kQuarterPi = 0.785398163397448309615660845819875721;
inline constexpr double kAtanHalfPi = 1.57079632679489661923132169163975144;
inline constexpr double kPi = 3.14159265358979323846264338327950288;

// atan of v >= 0 (v <= 1 from AtanTwo): series around 0, or around 1 once
// v passes tan(pi/8), 24 terms after the first.
VANTOREL_HOST_DEVICE inline double AtanUnit(double v) {
    const bool near = v > kTanEighthPi;
    const double r = near ? (v - 1.0) / (v + 1.0) : v;
    const double s = r * r;
    double power = r;
    double sum = r;
    for (int k = 1; k <= 24; ++k) {
        power = power * -s;
        sum = sum + power / static_cast<double>(2 * k + 1);
    }
    return near ? kQuarterPi + sum : sum;
}

VANTOREL_HOST_DEVICE inline double AtanTwo(double y, double x) {
    const bool yNeg = (vantorel::BitCast<u64>(y) >> 63) != 0;
    const bool xNeg = (vantorel::BitCast<u64>(x) >> 63) != 0;
    const double ay = vantorel::BitCast<double>(vantorel::BitCast<u64>(y) & 0x7FFFFFFFFFFFFFFFull);
    const double ax = vantorel::BitCast<double>(vantorel::BitCast<u64>(x) & 0x7FFFFFFFFFFFFFFFull);
    if (ay == 0.0) {
        if (xNeg) {
            return yNeg ? -kPi : kPi;
        }
        return y;
    }
    if (ax == 0.0) {
        return yNeg ? -kAtanHalfPi : kAtanHalfPi;
    }
    double angle = ay <= ax ? AtanUnit(ay / ax) : kAtanHalfPi - AtanUnit(ax / ay);
    if (xNeg) {
        angle = kPi - angle;
    }
    return yNeg ? -angle : angle;
}

}  // namespace binary32_detail
