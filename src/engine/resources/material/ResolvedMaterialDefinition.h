/*
 * Pairs a material with its remaps; two pairs are equal only when both parts are equal.
 */
#pragma once

#include "engine/resources/material/MaterialAssetDefinition.h"
#include "engine/resources/material/MaterialRemapCollection.h"

struct ResolvedMaterialDefinition {
    MaterialAssetDefinition material;
    MaterialRemapCollection remaps;

    friend bool operator==(const ResolvedMaterialDefinition&, const ResolvedMaterialDefinition&) = default;
};
