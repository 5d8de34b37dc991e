#pragma once

#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec3.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/SceneVehicleMath.h"

// The constants and small pure helpers shared by all of the car's force code.
namespace SceneVehicleCarDynamics {

// Surfaces with a meaning of their own.
inline constexpr EPlugSurfaceMaterialId FeedbackRampContactId = EPlugSurfaceMaterialId_Dirt;
inline constexpr EPlugSurfaceMaterialId TurboDurationAContactId = EPlugSurfaceMaterialId_Turbo;
inline constexpr EPlugSurfaceMaterialId TurboDurationBContactId = EPlugSurfaceMaterialId_Turbo2;
inline constexpr EPlugSurfaceMaterialId TurboRouletteContactId = EPlugSurfaceMaterialId_TurboRoulette;
inline constexpr EPlugSurfaceMaterialId ForcedLowSpeedFrictionContactId = EPlugSurfaceMaterialId_FreeWheeling;

// Thresholds.
inline constexpr float VectorEpsilonSquared = 1.0e-10f;
inline constexpr float ScalarEpsilon = 1.0e-5f;
inline constexpr float LowSpeedGateThreshold = 0.1f;
inline constexpr float EngineInputActiveThreshold = 0.1f;
inline constexpr float GearShiftInputMemoryThreshold = 1000.0f;

// Cooldowns in seconds.
inline constexpr float GearShiftCooldown = 0.025f;
inline constexpr float BurnoutReverseGearShiftCooldown = 0.002f;
inline constexpr float LegacyEngineGearChangeCooldown = 0.04f;

// The legacy engine.
inline constexpr float LegacyEngineWeightedSpeedXScale = 0.3f;
inline constexpr float LegacyEngineWeightedSpeedYScale = 0.1f;
inline constexpr float LegacyEngineSpeedNormScale = 0.2f;
inline constexpr float LegacyEngineCooldownDecayScale = 1.9f;
inline constexpr float LegacyEngineGroundInputRate = 12.0f;
inline constexpr float LegacyEngineAirborneInputRate = 3.5f;
inline constexpr float SlipRpmScaleMax = 1.15f;
inline constexpr float SlipRpmScaleApproachRate = 0.3f;

// The dirt slide.
inline constexpr float DirtSlideSpeedGate = 6.0f;
inline constexpr EPlugSurfaceMaterialId DirtSlideMaterial = EPlugSurfaceMaterialId_Dirt;
inline constexpr float DirtSlideSlowdownScale = 0.1f;
inline constexpr float DirtSlideFrontRearRatio = 1.5f;
inline constexpr float DirtSlideAbsXScale = 20.0f;

// The turbo roulette: phases below 4/7 give no boost, below 6/7 half of it.
inline constexpr float TurboRouletteZeroPhaseEnd = 4.0f / 7.0f;
inline constexpr float TurboRouletteHalfPhaseEnd = 6.0f / 7.0f;
inline constexpr double TurboRouletteBoostBase = 1.0;

inline constexpr double SlopeAdherenceCosineRampPi = static_cast<double>(SceneVehicleMath::Pi);
inline constexpr double SlopeAdherenceCosineRampHalf = 0.5;

// Wheels.
inline constexpr float WheelVisualDefaultMaxSteerDegrees = 30.0f;
inline constexpr float DegreesToRadiansDivisor = 180.0f;
inline constexpr double WheelLowSpeedGateASpeedScale = 200.0;
inline constexpr double WheelNoContactDamping = static_cast<double>(0.995f);
inline constexpr float WheelAngularAccelNegative = -100.0f;
inline constexpr float WheelAngularAccelPositive = 100.0f;

// Milliseconds from earlier to later, wrapping like the engine clock.
inline float UnsignedTickDelta(u32 later, u32 earlier)
{
    return Binary32::FromUnsignedInteger(later - earlier);
}

// Row r of the rotation dotted with v: (e(r,x) v.x + e(r,y) v.y) + e(r,z) v.z.
inline GmVec3 TransformDirection(const GmIso4& iso, const GmVec3& v)
{
    return GmMath::TransformDirection(iso.rotation, v);
}

inline GmVec3 TransformPoint(const GmIso4& iso, const GmVec3& p)
{
    return GmMath::Add(TransformDirection(iso, p), iso.translation);
}

inline GmVec3 InverseTransformPoint(const GmIso4& iso, const GmVec3& p)
{
    GmIso4 inverse;
    inverse.SetInverse(iso);
    GmVec3 local;
    local.SetMult(p, inverse);
    return local;
}

inline GmVec3 SolidLeverToPoint(const CPlugSolid& solid, const GmVec3& p)
{
    return GmMath::Subtract(p, solid.Physical().Parameters().localCenterOfMass);
}

// 0 below the minimum, 1 above the maximum, a cosine ramp between; the ramp's
// angle is taken in double and rounded once.
inline float SlopeAdherenceBlend(float slope, float minimum, float maximum)
{
    if (!(minimum <= slope)) {
        return 0.0f;
    }
    if (!(maximum >= slope)) {
        return 1.0f;
    }
    const float ratio = (slope - minimum) / (maximum - minimum);
    const double angle = static_cast<double>(ratio) * SlopeAdherenceCosineRampPi * SlopeAdherenceCosineRampHalf;
    return 1.0f - CIcos(Binary32::FromDouble(angle));
}

// A NaN passes through; both zeros give +0.
inline float ClampZeroOne(float v)
{
    if (v < 0.0f || v == 0.0f) {
        return 0.0f;
    }
    if (v > 1.0f) {
        return 1.0f;
    }
    return v;
}

// A NaN passes through.
inline float ClampSymmetric(float v, float m)
{
    if (v != v) {
        return v;
    }
    if (!(-m < v)) {
        return -m;
    }
    if (!(v < m)) {
        return m;
    }
    return v;
}

// NaN and -0 count as non-negative.
inline float SignNonNegative(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

}  // namespace SceneVehicleCarDynamics
