#pragma once

#include "engine/game/vehicle/ReplayVehicleSourceDefinition.h"
#include "engine/game/vehicle/ReplayVehicleTuningDefinition.h"

namespace DodoFormat {

// What a vehicle pack defines of the car apart from its solid.
struct DefaultVehiclePackData {
    ReplayVehicleTuningDefinition tuning;
    ReplayVehicleSourceDefinition vehicle;
};

}  // namespace DodoFormat
