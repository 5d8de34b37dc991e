#pragma once

#include "format/assets/vehicle/ReplayVehicleSourceBundle.h"

namespace vehicletest {

// A small complete car, as the vehicle pack would decode it: four sphere
// wheels of radius 0.4 at (±0.8, 0.4, 1.4) and (±0.8, 0.4, -1.2) in the
// canonical order, a body box under which they hang, the four contact
// settings, two contact materials with a whole fake-contact texture, and a
// tuning whose body response gives a finite, asymmetric mass layout.
DodoFormat::ReplayVehicleSourceBundle MakeSyntheticVehicleBundle();

}  // namespace vehicletest
