#pragma once

#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/VehicleCollisionRole.h"
#include "engine/game/vehicle_definition/VehicleCollisionShapeDefinition.h"

#include <optional>

struct VehicleCollisionShapeEntry {
    // None for a body shape.
    std::optional<VehicleCollisionRole> wheelRole;
    // None for a root; else the index of an earlier entry.
    std::optional<u32> parentShapeIndex;
    VehicleCollisionShapeDefinition shape;
};
