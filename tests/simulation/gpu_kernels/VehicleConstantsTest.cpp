/*
 * Holds the kernels' own copies of the car constants to the engine's values. Nearly all of it
 * happens at compile time, so a value changed on one side stops the build instead of failing a
 * run. The arcsine's limit has no engine constant to compare with and is found by calling
 * GmFunc::AsinSafe on both sides of it.
 */
#include "simulation/gpu_kernels/VehicleConstants.h"

#include "engine/core/func/GmFunc.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuningModes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace vehicle_constants_test {

namespace k = vantorel::simulation::gpu_kernels::vehicle_constants;
namespace reference = SceneVehicleCarDynamics;

// The kernels' copies of the car's force constants are the engine's.
static_assert(k::ScalarEpsilon == reference::ScalarEpsilon);
static_assert(k::VectorEpsilonSquared == reference::VectorEpsilonSquared);
static_assert(k::LowSpeedGateThreshold == reference::LowSpeedGateThreshold);
// Compared as bit patterns. bit_cast also needs operands as wide as u32, so a copy widened to
// double would not compile.
static_assert(std::bit_cast<u32>(k::Pi) == std::bit_cast<u32>(SceneVehicleMath::Pi));
static_assert(std::bit_cast<u32>(k::HalfPi) == std::bit_cast<u32>(SceneVehicleMath::HalfPi));
static_assert(k::SpeedKilometersPerHourScale == SceneVehicleMath::SpeedKilometersPerHourScale);
static_assert(k::SlipResponseHandlingModel == CSceneVehicleCarHandlingModel_SlipResponse);
static_assert(k::GearedDriveHandlingModel == CSceneVehicleCarHandlingModel_GearedDrive);
static_assert(k::WheelSpinAnglePeriod == SceneVehicleMath::WheelSpinAnglePeriod);
static_assert(k::WheelVisualDefaultMaxSteerDegrees == reference::WheelVisualDefaultMaxSteerDegrees);
static_assert(k::DegreesToRadiansDivisor == reference::DegreesToRadiansDivisor);
static_assert(k::WheelLowSpeedGateASpeedScale == reference::WheelLowSpeedGateASpeedScale);
static_assert(k::WheelNoContactDamping == reference::WheelNoContactDamping);
static_assert(k::WheelAngularAccelNegative == reference::WheelAngularAccelNegative);
static_assert(k::WheelAngularAccelPositive == reference::WheelAngularAccelPositive);
static_assert(k::SlopeCosineRampPi == reference::SlopeAdherenceCosineRampPi);
static_assert(k::SlopeCosineRampHalf == reference::SlopeAdherenceCosineRampHalf);
static_assert(k::FeedbackRampContactId == reference::FeedbackRampContactId);
static_assert(k::TurboRoulettePeriodMs == CSceneVehicleCar::s_TurboRoulettePeriodMs);
static_assert(k::TurboRouletteZeroPhaseEnd == reference::TurboRouletteZeroPhaseEnd);
static_assert(k::TurboRouletteHalfPhaseEnd == reference::TurboRouletteHalfPhaseEnd);
static_assert(k::TurboRouletteBoostBase == reference::TurboRouletteBoostBase);

// The engine keeps the safe arcsine's bounds in its sources (and the air
// control's damping and the special impulse's cooldown, which the behaviour
// tests pin): the clamp shows where they lie.
TEST(VehicleConstants, TheSafeArcsineClampsWhereTheEnginesDoes)
{
    // nextafter gives the very next float above the limit, the smallest input that must be
    // clamped. Exact equality fits, since a clamp returns the constant itself.
    EXPECT_EQ(GmFunc::AsinSafe(std::nextafter(k::AsinSafeLimit, 2.0f)), k::AsinSafeHalfPi);
    EXPECT_EQ(GmFunc::AsinSafe(-std::nextafter(k::AsinSafeLimit, 2.0f)), -k::AsinSafeHalfPi);
    // At the limit itself the result must still differ from the clamped value. With the check
    // above, this pins the boundary between two neighbouring floats; a limit one step lower or
    // higher would fail one of them.
    EXPECT_NE(GmFunc::AsinSafe(k::AsinSafeLimit), k::AsinSafeHalfPi);
}

}  // namespace vehicle_constants_test
