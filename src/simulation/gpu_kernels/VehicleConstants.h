#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"

// The constants of the car's force code as the kernels use them. The device
// compile does without the engine's headers that hold them (they bring the
// host-side car along); the tests assert every one equal to the engine's.
namespace vantorel::simulation::gpu_kernels::vehicle_constants {

// Thresholds.
inline constexpr float ScalarEpsilon = 1.0e-5f;
inline constexpr float VectorEpsilonSquared = 1.0e-10f;
inline constexpr float LowSpeedGateThreshold = 0.1f;

inline constexpr float Pi = vantorel::BitCast<float>(0x40490FDBu);
inline constexpr float HalfPi = Pi * 0.5f;
inline constexpr float SpeedKilometersPerHourScale = vantorel::BitCast<float>(0x40666666u);

// The tuning's handling models that the rules tell apart.
inline constexpr u32 SlipResponseHandlingModel = 4;
inline constexpr u32 GearedDriveHandlingModel = 5;

// Wheels: a spin angle wraps at 256 turns.
inline constexpr float WheelSpinAnglePeriod = 512.0f * Pi;
inline constexpr float WheelVisualDefaultMaxSteerDegrees = 30.0f;
inline constexpr float DegreesToRadiansDivisor = 180.0f;
inline constexpr double WheelLowSpeedGateASpeedScale = 200.0;
inline constexpr double WheelNoContactDamping = static_cast<double>(0.995f);
inline constexpr float WheelAngularAccelNegative = -100.0f;
inline constexpr float WheelAngularAccelPositive = 100.0f;

// The engine of the cars without geared drive.
inline constexpr float GearChangeCooldown = 0.04f;
inline constexpr float WeightedSpeedXScale = 0.3f;
inline constexpr float WeightedSpeedYScale = 0.1f;
inline constexpr float SpeedNormScale = 0.2f;
inline constexpr float CooldownDecayScale = 1.9f;
inline constexpr float GroundInputRate = 12.0f;
inline constexpr float AirborneInputRate = 3.5f;
inline constexpr s32 HighestGear = 5;

// The slope adherence's cosine ramp and the steer angle's safe arcsine.
inline constexpr double SlopeCosineRampPi = static_cast<double>(Pi);
inline constexpr double SlopeCosineRampHalf = 0.5;
inline constexpr float AsinSafeLimit = 1.0f - 1.0e-6f;
inline constexpr float AsinSafeHalfPi = vantorel::BitCast<float>(0x3FC90FDBu);

// Air control, special contacts, feedback ramps.
inline constexpr float AirStrongDampingScale = 3.0f;
inline constexpr u32 SpecialContactImpulseCooldownTicks = 100;
inline constexpr u32 FeedbackRampContactId = EPlugSurfaceMaterialId_Dirt;

// The turbo roulette.
inline constexpr u32 TurboRoulettePeriodMs = 1000;
inline constexpr float TurboRouletteZeroPhaseEnd = 4.0f / 7.0f;
inline constexpr float TurboRouletteHalfPhaseEnd = 6.0f / 7.0f;
inline constexpr double TurboRouletteBoostBase = 1.0;

}  // namespace vantorel::simulation::gpu_kernels::vehicle_constants
