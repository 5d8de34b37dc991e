#pragma once

#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"
#include "support/vehicle/TuningSetWriter.h"

#include <vector>

namespace vehicletest {

// The radius-steering car turns on a radius of this many metres at full
// steering, whatever its speed (the radius curve is flat), and its yaw
// follows the steering with a time constant of about a third of a second.
inline constexpr float RadiusSteeringFullLockRadius = 16.0f;
inline constexpr float RadiusSteeringYawDamping = 8000.0f;     // N m s
// Side grip of the whole car: force per m/s of side speed, and its cap.
inline constexpr float RadiusSteeringSideGrip = 8000.0f;
inline constexpr float RadiusSteeringSideGripCap = 24000.0f;  // N

// The lateral car's steering slows its drive by this share of the side force.
inline constexpr float LateralSteerSlowDownShare = 0.2f;
// How fast the geared car's engine input rises and falls, per second.
inline constexpr float GearedEngineInputRate = 4.0f;

// A car of the handling model that drives, steers and brakes as far as its
// model lets it: the synthetic car's tuning (DrivableCarTuning) with the
// model named; for the lateral car a steering slow-down its model reads as
// a share, for radius steering the radius, grip and yaw damping its model
// reads instead of the wheels' side forces, for the geared drive gear
// ratios and engine input rates that let it shift. The standard model
// has no drive, no brake and no steering of its own: its car only rolls.
CarTuningSpec HandlingModelTuning(ReplayVehicleHandlingModel model);
std::vector<u8> HandlingModelTuningFile(ReplayVehicleHandlingModel model);

}  // namespace vehicletest
