/*
 * Pairs a material's definition with its collection of remaps, and compares equal only when both
 * parts do.
 */
#pragma once

#include "engine/game/material/MaterialAssetDefinition.h"
#include "engine/game/material/MaterialRemapCollection.h"

struct ResolvedMaterialDefinition {
    MaterialAssetDefinition material;
    MaterialRemapCollection remaps;

    friend bool operator==(const ResolvedMaterialDefinition&, const ResolvedMaterialDefinition&) = default;
};
