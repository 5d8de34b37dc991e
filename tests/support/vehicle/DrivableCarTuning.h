#pragma once

#include "support/vehicle/TuningSetWriter.h"

namespace vehicletest {

// The drive of the synthetic car. The car's forces are forces on a body of
// 1200 kg (gravity is scaled by the mass, the car's own forces are not), so
// the drive, the grip and the springs are sized for that mass.
inline constexpr float DrivableTopSpeed = 60.0f;           // m/s, engineSpeedNorm
inline constexpr float DrivableSpeedLimitForce = 5000.0f;  // N, above the top speed
inline constexpr float DrivableSpringCoef = 40000.0f;      // N/m per wheel
inline constexpr float DrivableDamperCoef = 2000.0f;       // N s/m per wheel
inline constexpr float DrivableDriveForce = 7200.0f;       // N: 6 m/s2 at full throttle
inline constexpr float DrivableSlippingDriveForce = 6000.0f;
inline constexpr float DrivableSideFrictionMax = 6000.0f;  // N per wheel
inline constexpr float DrivableLateralForceScale = 4000.0f;

// The tuning of the synthetic installed game's car, as its vehicle files
// carry it: a slip-response car that drives. Only the chunks it needs are
// written; every field they do not set keeps the library's default tuning
// (MakeDefaultVehicleTuningDefinition), whose zeros would stop a car: a top
// speed of 0 turns any forward speed into the speed-limit force, a static
// spring scale of 0 leaves DirectSpring without spring force, and a lateral
// force scale of 0 gives no side grip. It has
// - the body: mass 1200, inertia mass 1500 over a 0.9 x 0.5 x 2.1 box, the
//   centre of mass 0.35 above the wheel bottoms and 0.3 of the half wheel
//   span forward, contact feedback 1.5 on the ground and 1 in the air
//   (airborneSolidFeedback1, so gravity acts on the car in the air);
// - the suspension in the wheel force mode FollowAbsorbWithImpulse, the one
//   mode in which wheel contacts push into the suspension (in the others
//   they move the body without taking its speed, so the car sinks): the
//   springs and dampers above, rest absorb 0.05, the absorb unclamped
//   (-0.3), absorb following 10 per second and a wheel contact impulse of
//   0.2;
// - the top speed and the speed-limit force above;
// - the drive curves, each constant over every speed: the drive and the
//   slipping drive, the side friction, the lateral force scale, steering
//   drive torque 2, damper absorb modulation 1; every other required curve
//   is constant 0;
// - the default six-gear transmission tables of the tuning writer.
CarTuningSpec DrivableCarTuning();

// The same tuning as a tuning-set file.
std::vector<u8> DrivableCarTuningFile();

}  // namespace vehicletest
