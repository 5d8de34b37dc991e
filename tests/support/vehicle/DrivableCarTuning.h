#pragma once

#include "support/vehicle/TuningSetWriter.h"

namespace vehicletest {

// The tuning of the synthetic installed game's car, as its vehicle files
// carry it: a slip-response car that drives. Only the chunks it needs are
// written; every field they do not set keeps the library's default tuning
// (MakeDefaultVehicleTuningDefinition). It has
// - the body: mass 1200, inertia mass 1500 over a 0.9 x 0.5 x 2.1 box, the
//   centre of mass 0.35 above the wheel bottoms and 0.3 of the half wheel
//   span forward, contact feedback 1.5 on the ground and 1 in the air
//   (airborneSolidFeedback1, so gravity acts on the car in the air);
// - the suspension in the default wheel force mode DirectSpring: spring
//   200, damper 20, rest absorb 0.05, the absorb unclamped (-0.3), absorb
//   following 10 per second and a wheel contact impulse of 0.2 for the
//   other modes. In DirectSpring (and FollowAbsorb) the game's wheel
//   contacts never push into the suspension: only FollowAbsorbWithImpulse
//   takes their push-out into maxReplacementY (Part 8.117, wheel contact
//   step 7), so in this mode the springs do not compress; that is the
//   game's rule, not a fault of our physics;
// - the drive curves, each constant over every speed: acceleration 8 (5
//   while slipping), side friction 20, steering drive torque 2, damper
//   absorb modulation 1; every other required curve is constant 0;
// - the default six-gear transmission tables of the tuning writer.
CarTuningSpec DrivableCarTuning();

// The same tuning as a tuning-set file.
std::vector<u8> DrivableCarTuningFile();

}  // namespace vehicletest
