/*
 * Holds vehicle settings that may each be absent, using optionals so that a missing one is not
 * mistaken for default values.
 */
#pragma once

#include "engine/game/vehicle_definition/VehicleInitialParameters.h"
#include "engine/game/vehicle_definition/VehicleMaterialSetDefinition.h"
#include "engine/game/vehicle_definition/VehicleWheelContactSettings.h"

#include <algorithm>
#include <array>
#include <optional>

// What the vehicle pack defines besides the tuning and the solid.
struct ReplayVehicleSourceDefinition {
    std::optional<VehicleInitialParameters> initialParameters;
    std::array<std::optional<VehicleWheelContactSettings>, 4> wheelContactSettings;
    std::optional<VehicleMaterialSetDefinition> materials;

    bool HasCompleteWheelContactSettings() const
    {
        // Looks at the four contact slots only, so initialParameters and materials may still be
        // empty when this is true.
        return std::all_of(wheelContactSettings.begin(), wheelContactSettings.end(),
                           [](const auto& settings) { return settings.has_value(); });
    }
};
