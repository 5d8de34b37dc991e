#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/math/GmScalar.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// The car's key curves as the kernels evaluate them, over the curve records
// and the shared key array of the static configuration: the reference key
// search step for step (a forward scan that wraps, each key widened by the
// tolerance in double and narrowed again), so that a value on the device has
// the reference's bits.
namespace vantorel::simulation::gpu_kernels {

// The search result when a curve has no keys.
inline constexpr u32 NoCurveKey = 0xFFFFFFFFu;

// One curve: its keys, in file order, and its mode.
struct TuningCurveView {
    const CudaTuningCurveKey* keys = nullptr;
    u32 keyCount = 0;
    bool constant = false;
};

VANTOREL_HOST_DEVICE inline TuningCurveView CurveOf(const CudaVehicleTuning& tuning, const CudaTuningCurveKey* keys,
                                                    CudaTuningCurveId id)
{
    const CudaTuningCurve& curve = tuning.curves[static_cast<u32>(id)];
    return {keys + curve.firstKey, curve.keyCount, curve.interpolation == 0};
}

namespace tuning_curve_detail {

// The reference tolerance, widened for the bound sums.
inline constexpr double KeyTolerance = static_cast<double>(1.0e-5f);
inline constexpr float KeyToleranceSingle = 1.0e-5f;
// The vehicle's metres-per-second to km/h factor, a binary32 3.6.
inline constexpr double SpeedToKilometersPerHour = static_cast<double>(3.6f);

VANTOREL_HOST_DEVICE inline bool IsNaN(float value)
{
    return (vantorel::BitCast<u32>(value) & 0x7FFFFFFFu) > 0x7F800000u;
}

VANTOREL_HOST_DEVICE inline float LowerBound(float key)
{
    return Binary32::NarrowDouble(static_cast<double>(key) - KeyTolerance);
}

VANTOREL_HOST_DEVICE inline float UpperBound(float key)
{
    return Binary32::NarrowDouble(static_cast<double>(key) + KeyTolerance);
}

VANTOREL_HOST_DEVICE inline bool IsWithinBounds(float x, float lowerKey, float upperKey)
{
    const float lower = LowerBound(lowerKey);
    const float upper = UpperBound(upperKey);
    if (IsNaN(x) || IsNaN(lower) || IsNaN(upper)) {
        return false;
    }
    return lower <= x && x <= upper;
}

// The span [key, next] holding x, scanning forward from key; both equal
// below the first or above the last key, and for a single key.
VANTOREL_HOST_DEVICE inline void FindSpan(const TuningCurveView& curve, float x, u32& key, u32& next)
{
    const u32 count = curve.keyCount;
    if (count == 1 || x < LowerBound(curve.keys[0].position)) {
        key = 0;
        next = 0;
        return;
    }
    if (x > UpperBound(curve.keys[count - 1].position)) {
        key = count - 1;
        next = count - 1;
        return;
    }
    u32 current = key < count ? key : 0;
    for (u32 tested = 0; tested <= count; ++tested) {
        const u32 following = current + 1 < count ? current + 1 : 0;
        if (IsWithinBounds(x, curve.keys[current].position, curve.keys[following].position)) {
            key = current;
            next = following;
            return;
        }
        current = following;
    }
    // Only NaN, or keys out of order, fit no span.
    key = current;
    next = current + 1 < count ? current + 1 : 0;
}

VANTOREL_HOST_DEVICE inline float ValueInSpan(const TuningCurveView& curve, float x, u32 key, u32 next, bool constant)
{
    const float value = curve.keys[key].value;
    if (key == next || constant) {
        return value;
    }
    const float x0 = curve.keys[key].position;
    const float span = curve.keys[next].position - x0;
    const float blend = GmMath::Abs(span) >= KeyToleranceSingle ? (x - x0) / span : 0.0f;
    const float weighted = (1.0f - blend) * value;
    const float weightedNext = blend * curve.keys[next].value;
    return weighted + weightedNext;
}

}  // namespace tuning_curve_detail

// The curve at x in its own mode, searched from the first key; 0 without keys.
VANTOREL_HOST_DEVICE inline float CurveValue(const TuningCurveView& curve, float x)
{
    if (curve.keyCount == 0) {
        return 0.0f;
    }
    u32 key = 0;
    u32 next = 0;
    tuning_curve_detail::FindSpan(curve, x, key, next);
    return tuning_curve_detail::ValueInSpan(curve, x, key, next, curve.constant);
}

// The curve at x as a step function, whatever its mode.
VANTOREL_HOST_DEVICE inline float CurveValueConstant(const TuningCurveView& curve, float x)
{
    if (curve.keyCount == 0) {
        return 0.0f;
    }
    u32 key = 0;
    u32 next = 0;
    tuning_curve_detail::FindSpan(curve, x, key, next);
    return tuning_curve_detail::ValueInSpan(curve, x, key, next, true);
}

// The curve at x searched from key, which receives the key found; without
// keys x itself, with key set to NoCurveKey. Curves read one after the other
// pass the key on, so each search starts where the last one ended.
VANTOREL_HOST_DEVICE inline float CurveValueOrArgument(const TuningCurveView& curve, float x, u32& key)
{
    if (curve.keyCount == 0) {
        key = NoCurveKey;
        return x;
    }
    u32 next = 0;
    tuning_curve_detail::FindSpan(curve, x, key, next);
    return tuning_curve_detail::ValueInSpan(curve, x, key, next, curve.constant);
}

// A speed in m/s as the curves read it, in km/h: the double product, rounded once.
VANTOREL_HOST_DEVICE inline float KilometersPerHour(float speed)
{
    return Binary32::NarrowDouble(static_cast<double>(speed) * tuning_curve_detail::SpeedToKilometersPerHour);
}

VANTOREL_HOST_DEVICE inline float SpeedCurveValue(const TuningCurveView& curve, float speed)
{
    return CurveValue(curve, KilometersPerHour(speed));
}

// The curves the car reads at its linear speed turn constant at their first
// read and stay so; the kernels read them as step functions from the start.
VANTOREL_HOST_DEVICE inline float LinearSpeedCurveValue(const TuningCurveView& curve, float speed)
{
    return CurveValueConstant(curve, KilometersPerHour(speed));
}

// A km/h value back to m/s: the double quotient, rounded once.
VANTOREL_HOST_DEVICE inline float MetresPerSecond(float kilometersPerHour)
{
    return Binary32::NarrowDouble(static_cast<double>(kilometersPerHour) / tuning_curve_detail::SpeedToKilometersPerHour);
}

}  // namespace vantorel::simulation::gpu_kernels
