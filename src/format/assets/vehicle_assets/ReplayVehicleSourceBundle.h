#pragma once

#include "engine/game/vehicle_definition/ReplayVehicleSolidDefinition.h"
#include "engine/game/vehicle_definition/ReplayVehicleSourceDefinition.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"

namespace DodoFormat {

// Everything decoded of one vehicle model: its solid, tuning and pack data.
struct ReplayVehicleSourceBundle {
    ReplayVehicleSolidDefinition solid;
    ReplayVehicleTuningDefinition tuning;
    ReplayVehicleSourceDefinition vehicle;

    // The solid's wheels and collision model are complete, all four wheel
    // contact settings are present and the materials carry a whole
    // fake-contact texture.
    bool HasRequiredAssets() const;
    // Whether the bundle can define a vehicle; the same test.
    bool IsComplete() const { return HasRequiredAssets(); }
};

}  // namespace DodoFormat
