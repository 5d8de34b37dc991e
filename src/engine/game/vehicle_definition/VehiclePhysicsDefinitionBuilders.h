#pragma once

#include "engine/game/vehicle_definition/ReplayDynaParameters.h"
#include "engine/game/vehicle_definition/ReplayVehicleSolidDefinition.h"
#include "engine/game/vehicle_definition/ReplayVehicleSourceDefinition.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"
#include "engine/game/vehicle_definition/VehicleWheelSetDefinition.h"

#include <optional>

// The body's dynamics parameters, laid out from the solid's wheels exactly as
// the car lays out its own body from the same wheels and tuning. None when a
// wheel is missing, the inertia mass is 0 or a body value is not finite.
std::optional<ReplayDynaParameters> BuildVehicleDynaDefinition(const ReplayVehicleTuningDefinition& tuning,
                                                               const ReplayVehicleSolidDefinition& solid);

// The solid's wheels with the pack's contact settings and the tuning's rest
// absorb value. None when a wheel or a contact setting is missing, a contact
// setting names another surface than its wheel, or the set is incomplete.
std::optional<VehicleWheelSetDefinition> BuildVehicleWheelSetDefinition(const ReplayVehicleSolidDefinition& solid,
                                                                        const ReplayVehicleTuningDefinition& tuning,
                                                                        const ReplayVehicleSourceDefinition& source);
