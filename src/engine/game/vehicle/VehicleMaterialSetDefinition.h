/*
 * Groups a vehicle's materials with an index table and a fake contact texture; by default both
 * lists are empty and the texture is absent.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/game/vehicle/VehicleFakeContactTextureDefinition.h"
#include "engine/game/vehicle/VehicleMaterialDefinition.h"

#include <optional>
#include <vector>

struct VehicleMaterialSetDefinition {
    std::vector<VehicleMaterialDefinition> materials;
    std::vector<u32> materialIndexByNaturalId;
    std::optional<VehicleFakeContactTextureDefinition> fakeContactTexture;
};
