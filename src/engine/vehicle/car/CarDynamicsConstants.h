/*
 * Gathers the thresholds, cooldowns, rates and surface ids that the car's force code compares and
 * multiplies with, as inline constexpr values, so that host and GPU code compute from identical
 * numbers.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/vehicle/car/CarScalarRules.h"

// The constants of the car's force code, readable by the GPU kernels too.
namespace SceneVehicleCarDynamics {

// Surfaces with a meaning of their own.
inline constexpr EPlugSurfaceMaterialId FeedbackRampContactId = EPlugSurfaceMaterialId_Dirt;
inline constexpr EPlugSurfaceMaterialId TurboDurationAContactId = EPlugSurfaceMaterialId_Turbo;
inline constexpr EPlugSurfaceMaterialId TurboDurationBContactId = EPlugSurfaceMaterialId_Turbo2;
inline constexpr EPlugSurfaceMaterialId TurboRouletteContactId = EPlugSurfaceMaterialId_TurboRoulette;
inline constexpr EPlugSurfaceMaterialId ForcedLowSpeedFrictionContactId = EPlugSurfaceMaterialId_FreeWheeling;

// Thresholds.
using scene_vehicle_car::VectorEpsilonSquared;
using scene_vehicle_car::ScalarEpsilon;
// UpdateGearDirection takes the accelerator and brake as released when both are strictly below
// this, while MayApplyDirtSlide also admits a brake of exactly 0.1.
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
inline constexpr s32 LegacyEngineHighestGear = 5;
inline constexpr float SlipRpmScaleMax = 1.15f;
inline constexpr float SlipRpmScaleApproachRate = 0.3f;

// The dirt slide.
inline constexpr float DirtSlideSpeedGate = 6.0f;
inline constexpr EPlugSurfaceMaterialId DirtSlideMaterial = EPlugSurfaceMaterialId_Dirt;
// Applied with a minus sign to the whole speed vector while braking in a slide: a speed of 20
// gives a force of 2 against it per application.
inline constexpr float DirtSlideSlowdownScale = 0.1f;
inline constexpr float DirtSlideFrontRearRatio = 1.5f;
// Weights the sideways share of the unit speed in BuildDirtSlideForces: a share of 0.2 gives a
// factor of 20 * 0.2 + 1 = 5, and no sideways motion gives 1.
inline constexpr float DirtSlideAbsXScale = 20.0f;

// The turbo roulette: phases below 4/7 give no boost, below 6/7 half of it.
inline constexpr float TurboRouletteZeroPhaseEnd = 4.0f / 7.0f;
inline constexpr float TurboRouletteHalfPhaseEnd = 6.0f / 7.0f;
inline constexpr double TurboRouletteBoostBase = 1.0;

// Pi rounded to float and only then widened, about 3.14159274; the double nearest to pi would give
// slightly different results.
inline constexpr double SlopeAdherenceCosineRampPi = static_cast<double>(vantorel::BitCast<float>(0x40490FDBu));
inline constexpr double SlopeAdherenceCosineRampHalf = 0.5;

// Wheels: a spin angle wraps at 256 turns.
inline constexpr float Pi = vantorel::BitCast<float>(0x40490FDBu);
inline constexpr float WheelSpinAnglePeriod = 512.0f * Pi;
inline constexpr float WheelVisualDefaultMaxSteerDegrees = 30.0f;
inline constexpr float DegreesToRadiansDivisor = 180.0f;
inline constexpr double WheelLowSpeedGateASpeedScale = 200.0;
// Widened from the float 0.995f, so it keeps the float's rounding and differs from the double
// literal 0.995.
inline constexpr double WheelNoContactDamping = static_cast<double>(0.995f);
inline constexpr float WheelAngularAccelNegative = -100.0f;
inline constexpr float WheelAngularAccelPositive = 100.0f;

}  // namespace SceneVehicleCarDynamics
