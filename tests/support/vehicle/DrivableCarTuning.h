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
// A slipping wheel keeps this share of its grip.
inline constexpr float DrivableSlippingSideFrictionScale = 0.8f;
inline constexpr float DrivableLateralForceScale = 4000.0f;
// The steering. The yaw torque of full steering grows by this per km/h of
// speed, the side forces damp the yaw (sideForceToDriveTorqueScale), and the
// front wheels' steer angle shrinks with speed (wheelSpeedBase and Scale):
// full steering turns the car on a radius of about 13 m at 8 m/s and 24 m at
// 15 m/s. The torque ramps up from standstill to assistFullSpeed.
inline constexpr float DrivableSteerTorquePerKmh = 120.0f;  // N m
inline constexpr float DrivableYawDampingScale = 1.0f;
inline constexpr float DrivableSteeringSlewRate = 5.0f;     // per s: full lock in 0.2 s
inline constexpr float DrivableSteeringAssistFullSpeed = 10.0f;  // m/s
inline constexpr float DrivableSlippingSteerTorqueScale = 0.5f;
inline constexpr float DrivableWheelSpeedBase = 1.0f;
inline constexpr float DrivableWheelSpeedScale = 0.5f;
// Steering slows the drive by this, and for this long after it ends.
inline constexpr float DrivableSteerSlowDown = 1200.0f;     // N
inline constexpr u32 DrivableSteerSlowDownMs = 100;
// Braking and coasting: the brake's caps lie above its force, so braking
// never marks the wheels slipping. Held below the reverse threshold (the
// vehicle's initial parameters), the brake drives backwards.
inline constexpr float DrivableBrakeForce = 12000.0f;       // N: 10 m/s2
inline constexpr float DrivableBrakeForceCap = 20000.0f;
inline constexpr float DrivableCoastingFriction = 1200.0f;  // N, without throttle
inline constexpr float DrivableReverseTopSpeed = 10.0f;     // m/s

// The tuning of the synthetic installed game's car, as its vehicle files
// carry it: a slip-response car that drives, steers and brakes. Only the
// chunks it needs are written; every field they do not set keeps the
// library's default tuning (MakeDefaultVehicleTuningDefinition), whose zeros
// would stop a car: a top speed of 0 turns any forward speed into the
// speed-limit force, a static spring scale of 0 leaves DirectSpring without
// spring force, a lateral force scale of 0 gives no side grip, a steering
// assist speed of 0 makes the steering torque of a car at rest 0 / 0 (and
// the body's turning NaN for good), and point-impulse limits of 0 stop the
// body at every wheel contact. It has
// - the body: mass 1200, inertia mass 1500 over a 0.9 x 0.5 x 2.1 box, the
//   centre of mass 0.35 above the wheel bottoms and 0.3 of the half wheel
//   span forward, contact feedback 1.5 on the ground and 1 in the air
//   (airborneSolidFeedback1, so gravity acts on the car in the air);
// - the suspension in the wheel force mode FollowAbsorbWithImpulse, the one
//   mode in which wheel contacts push into the suspension (in the others
//   they move the body without taking its speed, so the car sinks): the
//   springs and dampers above, rest absorb 0.05, the absorb unclamped
//   (-0.3), absorb following 10 per second and a wheel contact impulse of
//   0.2; body contact tangent limits 0.8 and 0.4, point-impulse angular
//   scale 1, angular speed limit 100 and speed growth limit 10000 (the
//   tuning's own defaults);
// - the top speed, the speed-limit force, the reverse top speed, the brake
//   and the coasting friction above;
// - the steering above: slew, assist speed, yaw damping, the steering torque
//   of a slipping wheel, the wheel visuals and the slow-down;
// - the curves: constant over every speed the drive and the slipping drive,
//   the side friction, the steering slow-down and damper absorb modulation
//   1; the steering torque growing with speed; every other required curve
//   is constant 0;
// - the default six-gear transmission tables of the tuning writer.
CarTuningSpec DrivableCarTuning();

// The same tuning as a tuning-set file.
std::vector<u8> DrivableCarTuningFile();

}  // namespace vehicletest
