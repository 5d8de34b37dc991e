#pragma once

#include "engine/game/vehicle_definition/ReplayVehicleTransmissionTuning.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningSections.h"

// The geared-drive handling's constants, gearbox, burnout and engine input.
struct ReplayVehicleGearedDriveTuning : ReplayVehicleGearedDriveScalars {
    ReplayVehicleTransmissionTuning transmission;
    ReplayVehicleBurnoutTuning burnout;
    ReplayVehicleEngineInputTuning input;
};
