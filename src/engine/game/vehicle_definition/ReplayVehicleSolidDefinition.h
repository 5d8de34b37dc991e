/*
 * Collects a car's wheels and collision shapes and tells whether they are complete. A wheel slot
 * is empty until it is assigned, and completeness takes four filled slots plus a complete
 * collision model.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/VehicleCollisionModelDefinition.h"
#include "engine/game/vehicle_definition/VehicleWheelDefinition.h"

#include <algorithm>
#include <array>
#include <optional>

inline constexpr u32 OfficialVehicleWheelCount = 4;

// What the car's solid file defines: its wheels and collision shapes.
struct ReplayVehicleSolidDefinition {
    std::array<std::optional<VehicleWheelDefinition>, OfficialVehicleWheelCount> wheels;
    VehicleCollisionModelDefinition collisionModel;

    bool HasCompleteWheelSet() const
    {
        // Tests presence only; the values inside a wheel are not examined.
        return std::all_of(wheels.begin(), wheels.end(), [](const auto& wheel) { return wheel.has_value(); });
    }
    bool IsComplete() const { return HasCompleteWheelSet() && collisionModel.IsComplete(); }
};
