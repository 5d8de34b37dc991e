#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"
#include "engine/vehicle/car/CarScalarRules.h"

// The constants of the car's force code under the names the kernels use;
// most are the engine's own, the rest the tests assert equal to the engine's.
namespace vantorel::simulation::gpu_kernels::vehicle_constants {

// Thresholds.
using scene_vehicle_car::ScalarEpsilon;
using scene_vehicle_car::VectorEpsilonSquared;
using SceneVehicleCarDynamics::LowSpeedGateThreshold;

inline constexpr float Pi = vantorel::BitCast<float>(0x40490FDBu);
inline constexpr float HalfPi = Pi * 0.5f;
using scene_vehicle_car::SpeedKilometersPerHourScale;

// The tuning's handling models that the rules tell apart.
inline constexpr u32 SlipResponseHandlingModel = 4;
inline constexpr u32 GearedDriveHandlingModel = 5;

// Wheels.
using SceneVehicleCarDynamics::WheelSpinAnglePeriod;
using SceneVehicleCarDynamics::WheelVisualDefaultMaxSteerDegrees;
using SceneVehicleCarDynamics::DegreesToRadiansDivisor;
using SceneVehicleCarDynamics::WheelLowSpeedGateASpeedScale;
using SceneVehicleCarDynamics::WheelNoContactDamping;
using SceneVehicleCarDynamics::WheelAngularAccelNegative;
using SceneVehicleCarDynamics::WheelAngularAccelPositive;

// The slope adherence's cosine ramp and the steer angle's safe arcsine.
inline constexpr double SlopeCosineRampPi = SceneVehicleCarDynamics::SlopeAdherenceCosineRampPi;
inline constexpr double SlopeCosineRampHalf = SceneVehicleCarDynamics::SlopeAdherenceCosineRampHalf;
inline constexpr float AsinSafeLimit = 1.0f - 1.0e-6f;
inline constexpr float AsinSafeHalfPi = vantorel::BitCast<float>(0x3FC90FDBu);

// Special contacts, feedback ramps.
inline constexpr u32 SpecialContactImpulseCooldownTicks = 100;
inline constexpr u32 FeedbackRampContactId = EPlugSurfaceMaterialId_Dirt;

// The turbo roulette.
inline constexpr u32 TurboRoulettePeriodMs = 1000;
using SceneVehicleCarDynamics::TurboRouletteZeroPhaseEnd;
using SceneVehicleCarDynamics::TurboRouletteHalfPhaseEnd;
using SceneVehicleCarDynamics::TurboRouletteBoostBase;

}  // namespace vantorel::simulation::gpu_kernels::vehicle_constants
