#pragma once

#include "format/assets/vehicle_assets/ReplayVehicleSourceBundle.h"

namespace vehicletest {

// A small complete car, as the vehicle pack would decode it: four sphere
// wheels of radius 0.4 at (±0.8, 0.4, 1.4) and (±0.8, 0.4, -1.2) in the
// canonical order, a body box under which they hang, the four contact
// settings, two contact materials with a whole fake-contact texture, and a
// tuning whose body response gives a finite, asymmetric mass layout.
DodoFormat::ReplayVehicleSourceBundle MakeSyntheticVehicleBundle();

// The same car made to drive, with the drive of the synthetic installed
// game's car (DrivableCarTuning): the slip-response handling, the wheel force
// mode FollowAbsorbWithImpulse with its springs and dampers, the top speed,
// the drive and grip curves, the absorb unclamped and gravity in the air
// (airborneSolidFeedback1 1).
DodoFormat::ReplayVehicleSourceBundle MakeDrivableSyntheticVehicleBundle();

}  // namespace vehicletest
