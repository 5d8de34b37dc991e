#pragma once

#include "engine/core/Types.h"
#include "engine/core/binary32/ArctangentKernels.h"
#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/binary32/FloatStatusFlags.h"
#include "engine/core/binary32/TrigKernels.h"
#include "engine/core/math/GmVec3.h"
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <utility>

// The scalar kernels of the compiled vehicle forces. Each has two forms
// chosen at compile time: the reference form calls the reference routine;
// the native form performs the same binary64 and binary32 operations inline,
// sharing the reference's own inline kernels, but narrows and takes square
// roots through the native leaves and hands every input outside its safe
// domain to the reference routine. The native form runs only while the
// native binary32 path is selected on the thread.
namespace vantorel::simulation::native_vehicle_math {

struct VehicleReducedAngle {
    double value = 0.0;
    u32 quadrant = 0;
};

// The binary32 limit of the direct reduction (0x49742400).
inline constexpr float VehicleDirectTrigonometryLimit = 1000000.0f;

// The shared kernels' constants, pinned by encoding: the native forms are
// exact only while these stay as the reference has them.
static_assert(std::bit_cast<u64>(binary32_detail::kTwoOverPi) == 0x3FE45F306DC9C883ull);
static_assert(std::bit_cast<u64>(binary32_detail::kHalfPiHigh) == 0x3FF921FB54400000ull);
static_assert(std::bit_cast<u64>(binary32_detail::kHalfPiLow) == 0x3DD0B4611A626331ull);
static_assert(std::bit_cast<u64>(binary32_detail::kTanEighthPi) == 0x3FDA827999FCEF32ull);
static_assert(std::bit_cast<u64>(binary32_detail::kQuarterPi) == 0x3FE921FB54442D18ull);
static_assert(std::bit_cast<u64>(binary32_detail::kAtanHalfPi) == 0x3FF921FB54442D18ull);
static_assert(std::bit_cast<u64>(binary32_detail::kPi) == 0x400921FB54442D18ull);
static_assert(std::bit_cast<u32>(binary32_detail::kDirectReductionLimit) == 0x49742400u);
static_assert(std::bit_cast<u32>(VehicleDirectTrigonometryLimit) == 0x49742400u);

template <bool NativeBinary32>
inline float VehicleFromDouble(double value)
{
    if constexpr (NativeBinary32) {
        return OptimizedCpuBinary32FromDoubleX86Sse2(value);
    } else {
        return Binary32::FromDouble(value);
    }
}

template <bool NativeBinary32>
inline float VehicleSqrt(float value)
{
    if constexpr (NativeBinary32) {
        return OptimizedCpuBinary32SqrtX86Sse2(value);
    } else {
        return CIsqrt(value);
    }
}

// x - n * pi/2, n = x * 2/pi rounded half away from zero; quadrant n & 3.
inline VehicleReducedAngle VehicleReduceSmallAngle(float angle)
{
    const binary32_detail::ReducedAngle reduced = binary32_detail::ReduceSmallAngle(static_cast<double>(angle));
    return {reduced.value, reduced.quadrant};
}

inline double VehicleSinPolynomial(double v)
{
    return binary32_detail::SinPolynomial(v);
}

inline double VehicleCosPolynomial(double v)
{
    return binary32_detail::CosPolynomial(v);
}

// Non-finite angles and those past the direct limit take the reference.
inline bool VehicleTrigNeedsReference(float angle)
{
    const u32 magnitude = std::bit_cast<u32>(angle) & 0x7FFFFFFFu;
    return magnitude > std::bit_cast<u32>(VehicleDirectTrigonometryLimit);
}

template <bool NativeBinary32>
inline float VehicleSin(float angle)
{
    if constexpr (!NativeBinary32) {
        return CIsin(angle);
    } else {
        if (VehicleTrigNeedsReference(angle)) {
            return CIsin(angle);
        }
        if (angle == 0.0f) {
            // The polynomial would turn -0 into +0.
            return angle;
        }
        const VehicleReducedAngle reduced = VehicleReduceSmallAngle(angle);
        double result = 0.0;
        switch (reduced.quadrant) {
        case 0: result = VehicleSinPolynomial(reduced.value); break;
        case 1: result = VehicleCosPolynomial(reduced.value); break;
        case 2: result = -VehicleSinPolynomial(reduced.value); break;
        default: result = -VehicleCosPolynomial(reduced.value); break;
        }
        return OptimizedCpuBinary32FromDoubleX86Sse2(result);
    }
}

template <bool NativeBinary32>
inline float VehicleCos(float angle)
{
    if constexpr (!NativeBinary32) {
        return CIcos(angle);
    } else {
        if (VehicleTrigNeedsReference(angle)) {
            return CIcos(angle);
        }
        if (angle == 0.0f) {
            // Everything at 0 is exact but the reduction's truncation of
            // 0.5, which raises inexact.
            binary32_flags::RaiseInexact();
            return 1.0f;
        }
        const VehicleReducedAngle reduced = VehicleReduceSmallAngle(angle);
        double result = 0.0;
        switch (reduced.quadrant) {
        case 0: result = VehicleCosPolynomial(reduced.value); break;
        case 1: result = -VehicleSinPolynomial(reduced.value); break;
        case 2: result = -VehicleCosPolynomial(reduced.value); break;
        default: result = VehicleSinPolynomial(reduced.value); break;
        }
        return OptimizedCpuBinary32FromDoubleX86Sse2(result);
    }
}

namespace native_vehicle_math_detail {

// Below this term size an add leaves the series' sum as it is: an eighth
// of an ulp of r, and the sum never falls under r / 2. Zero (no stop) for
// ratios so small that the skipped powers could underflow, and for zero
// and non-finite ones.
inline double NegligibleAtanTerm(double r)
{
    const u64 exponent = (std::bit_cast<u64>(r) >> 52) & 0x7FFu;
    constexpr u64 smallestExponent = 1023u - 20u;
    constexpr u64 largestExponent = 1023u;
    if (exponent < smallestExponent || exponent >= largestExponent) {
        return 0.0;
    }
    return std::bit_cast<double>((exponent - 55u) << 52);
}

// The reference series' 24 terms after the first, written out: the same
// products, quotients and sums in the same order, without the loop and the
// run-time conversion of each odd divisor.
template <std::size_t... K>
inline double AtanSeries(double r, std::index_sequence<K...>)
{
    const double s = r * r;
    double power = r;
    double sum = r;
    ((power = power * -s, sum = sum + power / static_cast<double>(2 * (K + 1) + 1)), ...);
    return sum;
}

// One term of the series; false, leaving the sum, once it is negligible.
[[gnu::always_inline]] inline bool AddAtanTerm(double& power, double& sum, double s, double divisor,
                                               double negligible)
{
    power = power * -s;
    const double term = power / divisor;
    if (std::fabs(term) < negligible) {
        return false;
    }
    sum = sum + term;
    return true;
}

// The same series stopped at its first negligible term: the terms shrink,
// so the rest leave the sum alone too and only raise inexact (the size
// bound keeps every skipped operation normal).
template <std::size_t... K>
inline double StoppingAtanSeries(double r, double negligible, std::index_sequence<K...>)
{
    const double s = r * r;
    double power = r;
    double sum = r;
    if (!(AddAtanTerm(power, sum, s, static_cast<double>(2 * (K + 1) + 1), negligible) && ...)) {
        binary32_flags::RaiseInexact();
    }
    return sum;
}

}  // namespace native_vehicle_math_detail

// atan of a non-negative double, as the reference's series gives it.
inline double VehicleAtanUnit(double v)
{
    const bool near = v > binary32_detail::kTanEighthPi;
    const double r = near ? (v - 1.0) / (v + 1.0) : v;
    const double negligible = native_vehicle_math_detail::NegligibleAtanTerm(r);
    const double sum =
        negligible != 0.0
            ? native_vehicle_math_detail::StoppingAtanSeries(r, negligible, std::make_index_sequence<24>{})
            : native_vehicle_math_detail::AtanSeries(r, std::make_index_sequence<24>{});
    return near ? binary32_detail::kQuarterPi + sum : sum;
}

// Signs by their bits, so (0, -1) is pi, (-0, -1) is -pi and (-0, 1) is -0.
inline double VehicleAtan2(double y, double x)
{
#if defined(__clang__)
    // clang takes a NaN's sign as free and gives the written-out series
    // another one than the reference's loop; there the loop itself runs.
    return binary32_detail::AtanTwo(y, x);
#else
    const u64 yBits = std::bit_cast<u64>(y);
    const u64 xBits = std::bit_cast<u64>(x);
    const bool yNeg = (yBits >> 63) != 0;
    const bool xNeg = (xBits >> 63) != 0;
    const double ay = std::bit_cast<double>(yBits & 0x7FFFFFFFFFFFFFFFull);
    const double ax = std::bit_cast<double>(xBits & 0x7FFFFFFFFFFFFFFFull);
    if (ay == 0.0) {
        if (xNeg) {
            return yNeg ? -binary32_detail::kPi : binary32_detail::kPi;
        }
        return y;
    }
    if (ax == 0.0) {
        return yNeg ? -binary32_detail::kAtanHalfPi : binary32_detail::kAtanHalfPi;
    }
    double angle = ay <= ax ? VehicleAtanUnit(ay / ax) : binary32_detail::kAtanHalfPi - VehicleAtanUnit(ax / ay);
    if (xNeg) {
        angle = binary32_detail::kPi - angle;
    }
    return yNeg ? -angle : angle;
#endif
}

template <bool NativeBinary32>
inline float VehicleAsin(float value)
{
    if constexpr (!NativeBinary32) {
        return CIasin(value);
    } else {
        // NaN by its bits first, so the range test never meets one.
        if ((std::bit_cast<u32>(value) & 0x7FFFFFFFu) > 0x7F800000u || !(value >= -1.0f && value <= 1.0f)) {
            return CIasin(value);
        }
        const float plus = 1.0f + value;
        const float minus = 1.0f - value;
        const float radical = OptimizedCpuBinary32SqrtX86Sse2(plus * minus);
        return OptimizedCpuBinary32FromDoubleX86Sse2(
            VehicleAtan2(static_cast<double>(value), static_cast<double>(radical)));
    }
}

inline float VehicleLengthSquared(const GmVec3& v)
{
    return (v.x * v.x + v.y * v.y) + v.z * v.z;
}

// The fallback unless the squared length exceeds the minimum (NaN fails).
template <bool NativeBinary32>
inline GmVec3 VehicleNormalizeOr(const GmVec3& value, const GmVec3& fallback, float minimumLengthSquared)
{
    const float lengthSquared = VehicleLengthSquared(value);
    if (!(lengthSquared > minimumLengthSquared)) {
        return fallback;
    }
    const float scale = 1.0f / VehicleSqrt<NativeBinary32>(lengthSquared);
    return {value.x * scale, value.y * scale, value.z * scale};
}

// The native leaves as the car's shared steps take their arithmetic.
struct NativeArithmetic {
    static float Sqrt(float v) { return VehicleSqrt<true>(v); }
    static float Sin(float v) { return VehicleSin<true>(v); }
    static float Cos(float v) { return VehicleCos<true>(v); }
    static float FromDouble(double v) { return VehicleFromDouble<true>(v); }
    // The same bits as the mask of GmMath::Abs, without the trip through
    // an integer register that GCC makes of the mask.
    static float Abs(float v) { return __builtin_fabsf(v); }
};

}  // namespace vantorel::simulation::native_vehicle_math
