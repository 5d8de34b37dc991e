#pragma once

#include "format/assets/vehicle/ReplayVehicleSourceBundle.h"

namespace vehicletest {

// A small complete car, as the vehicle pack would decode it: four sphere
// wheels of radius 0.4 at (±0.8, 0.4, 1.4) and (±0.8, 0.4, -1.2) in the
// canonical order, a body box under which they hang, the four contact
// settings, two contact materials with a whole fake-contact texture, and a
// tuning whose body response gives a finite, asymmetric mass layout.
DodoFormat::ReplayVehicleSourceBundle MakeSyntheticVehicleBundle();

// The same car made to drive, with the drive tuning that the synthetic
// installed game's vehicle files carry (DrivableCarTuning): the slip-response
// handling, its drive curves (acceleration 8, 5 while slipping, side
// friction 20, steering drive torque 2, damper absorb modulation 1, constant
// over every speed), spring 200, damper 20, the absorb unclamped, and
// gravity in the air (airborneSolidFeedback1 1).
DodoFormat::ReplayVehicleSourceBundle MakeDrivableSyntheticVehicleBundle();

}  // namespace vehicletest
