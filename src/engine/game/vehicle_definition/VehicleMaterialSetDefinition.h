#pragma once

#include "engine/core/Types.h"
#include "engine/game/vehicle_definition/VehicleFakeContactTextureDefinition.h"
#include "engine/game/vehicle_definition/VehicleMaterialDefinition.h"

#include <optional>
#include <vector>

struct VehicleMaterialSetDefinition {
    std::vector<VehicleMaterialDefinition> materials;
    std::vector<u32> materialIndexByNaturalId;
    std::optional<VehicleFakeContactTextureDefinition> fakeContactTexture;

    // A whole fake-contact texture, a non-empty remap that indexes the
    // materials, both lists countable in 32 bits, and finite materials.
    bool IsValid() const;
};
