#pragma once

#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"

#include <array>

namespace gametest {

// The synthetic installed game's cars, one per handling model. A car lives
// in the pack of its home environment; the four that are not the Vudiriz
// car have packs of their own that hold nothing else, and every map of the
// synthetic game can name any of them.
struct HandlingModelCar {
    ReplayVehicleHandlingModel model;
    // How the demo and the tests name the model: "<name>Circuit.Replay.Gbx".
    const char* modelName;
    const char* vehicle;
    const char* pack;
};

inline constexpr std::array<HandlingModelCar, 5> HandlingModelCars{{
    {ReplayVehicleHandlingModel::Standard, "Standard", "SnowCar", "Alpine"},
    {ReplayVehicleHandlingModel::Lateral, "Lateral", "DesertCar", "Speed"},
    {ReplayVehicleHandlingModel::RadiusSteering, "RadiusSteering", "RallyCar", "Rally"},
    {ReplayVehicleHandlingModel::SlipResponse, "SlipResponse", "VudirizCar", "Vudiriz"},
    {ReplayVehicleHandlingModel::GearedDrive, "GearedDrive", "IslandCar", "Island"},
}};

// The car of the model; throws for a value that has none.
const HandlingModelCar& CarOfModel(ReplayVehicleHandlingModel model);

}  // namespace gametest
