#pragma once

#include "engine/game/vehicle_definition/ReplayVehicleSourceDefinition.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"

namespace DodoFormat {

// What a vehicle pack defines of the car apart from its solid.
struct DefaultVehiclePackData {
    ReplayVehicleTuningDefinition tuning;
    ReplayVehicleSourceDefinition vehicle;
};

}  // namespace DodoFormat
