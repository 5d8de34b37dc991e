#pragma once

#include "engine/resources/material/MaterialAssetDefinition.h"

#include <optional>

// Materials that replace a material in special placements.
struct MaterialRemapCollection {
    std::optional<MaterialAssetDefinition> terrainModifierDirt;

    friend bool operator==(const MaterialRemapCollection&, const MaterialRemapCollection&) = default;
};
