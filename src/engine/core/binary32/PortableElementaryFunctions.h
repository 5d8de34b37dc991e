/*
 * Computes binary32 roots, sines, cosines and inverse trigonometric functions by working in double
 * and narrowing the result. Sine and cosine turn away non-finite angles, reduce the rest to a
 * remainder and a quadrant, and let the quadrant choose polynomial and sign. The inverse functions
 * deal with NaN first and end in AtanTwo; arcsine and arccosine also check their domain and take
 * one leg from a binary32 radical.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/ArctangentKernels.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/binary32/DoubleSqrt.h"
#include "engine/core/binary32/FloatStatusFlags.h"
#include "engine/core/binary32/TrigKernels.h"

// The reference forms of the engine's binary32 elementary functions, inline
// for the host and the GPU kernels alike. CIsqrt, CIsin, CIcos, CIasin,
// CIacos and CIatan2 are these (CIsqrt adds the native square root of its
// scope on the CPU, which gives the same bits).
namespace binary32_portable {

VANTOREL_HOST_DEVICE inline float Sqrt(float value) {
    return Binary32::NarrowDouble(binary32_detail::DoubleSqrt(static_cast<double>(value)));
}

VANTOREL_HOST_DEVICE inline float Sin(float angle) {
    namespace d = binary32_detail;
    if (d::IsNonFiniteAngle(angle)) {
        return d::TrigOfNonFiniteAngle(angle);
    }
    if (angle == 0.0f) {
        return angle;  // the polynomial would turn -0 into +0
    }
    const d::ReducedAngle reduced = d::ReduceAngle(angle);
    double result = 0.0;
    // The angle is n quarter turns plus a remainder, and the quadrant is n mod 4. For 3.0, n is 2
    // and the remainder about -0.1416, so the negated sine gives about 0.1411.
    switch (reduced.quadrant) {
    case 0: result = d::SinPolynomial(reduced.value); break;
    case 1: result = d::CosPolynomial(reduced.value); break;
    case 2: result = -d::SinPolynomial(reduced.value); break;
    default: result = -d::CosPolynomial(reduced.value); break;
    }
    return Binary32::NarrowDouble(result);
}

VANTOREL_HOST_DEVICE inline float Cos(float angle) {
    namespace d = binary32_detail;
    if (d::IsNonFiniteAngle(angle)) {
        return d::TrigOfNonFiniteAngle(angle);
    }
    const d::ReducedAngle reduced = d::ReduceAngle(angle);
    double result = 0.0;
    // Cosine runs a quarter turn ahead of sine, so the cases shift by one. A zero angle needs no
    // early return: case 0 gives exactly 1.
    switch (reduced.quadrant) {
    case 0: result = d::CosPolynomial(reduced.value); break;
    case 1: result = -d::SinPolynomial(reduced.value); break;
    case 2: result = -d::CosPolynomial(reduced.value); break;
    default: result = d::SinPolynomial(reduced.value); break;
    }
    return Binary32::NarrowDouble(result);
}

namespace inverse_trig_detail {

inline constexpr u32 kInverseTrigDomainNaN = 0x7FC00000u;

VANTOREL_HOST_DEVICE inline bool IsNaN(float value) {
    return (vantorel::BitCast<u32>(value) & 0x7FFFFFFFu) > 0x7F800000u;
}

// NaN in: the same NaN made quiet. Outside [-1, 1]: invalid.
VANTOREL_HOST_DEVICE inline float OutsideDomain(float value) {
    if (IsNaN(value)) {
        return Binary32::NarrowDouble(static_cast<double>(value));
    }
    // The constant below comes from no arithmetic, so the flag has to be raised by hand.
    binary32_flags::RaiseInvalid();
    return vantorel::BitCast<float>(kInverseTrigDomainNaN);
}

VANTOREL_HOST_DEVICE inline bool IsInsideUnitInterval(float value) {
    return value >= -1.0f && value <= 1.0f;
}

// sqrt(1 - v^2) formed as the engine does, in binary32.
VANTOREL_HOST_DEVICE inline float UnitRadical(float value) {
    // Each step rounds to binary32, so rewriting this as 1 - v * v could change result bits. For
    // 0.6 the factors 1.6 and 0.4 give about 0.8; at either end one factor is 0.
    const float plus = 1.0f + value;
    const float minus = 1.0f - value;
    return Sqrt(plus * minus);
}

}  // namespace inverse_trig_detail

VANTOREL_HOST_DEVICE inline float Asin(float value) {
    namespace d = inverse_trig_detail;
    // NaN is tested first because an ordered comparison with it would raise the invalid flag.
    if (d::IsNaN(value) || !d::IsInsideUnitInterval(value)) {
        return d::OutsideDomain(value);
    }
    const float radical = d::UnitRadical(value);
    return Binary32::NarrowDouble(binary32_detail::AtanTwo(static_cast<double>(value), static_cast<double>(radical)));
}

VANTOREL_HOST_DEVICE inline float Acos(float value) {
    namespace d = inverse_trig_detail;
    if (d::IsNaN(value) || !d::IsInsideUnitInterval(value)) {
        return d::OutsideDomain(value);
    }
    const float radical = d::UnitRadical(value);
    // The legs are swapped against Asin: 0.6 gives the angle of y = 0.8, x = 0.6, about 0.9273.
    return Binary32::NarrowDouble(binary32_detail::AtanTwo(static_cast<double>(radical), static_cast<double>(value)));
}

VANTOREL_HOST_DEVICE inline float Atan2(float y, float x) {
    // When both arguments are NaN, the one from y is returned.
    if (inverse_trig_detail::IsNaN(y)) {
        return Binary32::NarrowDouble(static_cast<double>(y));
    }
    if (inverse_trig_detail::IsNaN(x)) {
        return Binary32::NarrowDouble(static_cast<double>(x));
    }
    return Binary32::NarrowDouble(binary32_detail::AtanTwo(static_cast<double>(y), static_cast<double>(x)));
}

}  // namespace binary32_portable
