#pragma once

#include "engine/game/vehicle_definition/ReplayDynaParameters.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"
#include "engine/game/vehicle_definition/VehicleCollisionModelDefinition.h"
#include "engine/game/vehicle_definition/VehicleInitialParameters.h"
#include "engine/game/vehicle_definition/VehicleMaterialSetDefinition.h"
#include "engine/game/vehicle_definition/VehicleWheelSetDefinition.h"
#include "simulation/runtime/environment/ReplayEnvironmentDefinition.h"

// Everything about the car that a run reads and never changes.
struct VehicleSimulationDefinition {
    VehicleInitialParameters initialParameters;
    ReplayVehicleTuningDefinition tuning;
    VehicleWheelSetDefinition wheels;
    VehicleCollisionModelDefinition collisionModel;
    VehicleMaterialSetDefinition materials;
    ReplayDynaParameters dynaParameters;
};

// What a run needs that does not change during it. The runtime keeps a
// pointer to it, so it must outlive every run that uses it.
struct ReplaySimulationDefinition {
    ReplayEnvironmentDefinition environment;
    VehicleSimulationDefinition vehicle;
    // The optimized CPU paths may use their specialisations for the Vudiriz
    // car (compiled vehicle forces, stunt runs off the reference path); only
    // that car is certified exact there, so callers clear it for others.
    bool optimizedCpuVudirizSpecializationsEnabled = true;
};
