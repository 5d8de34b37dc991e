/*
 * Groups a material's asset handle with its surface and render definitions; two definitions are
 * equal only when all three parts are.
 */
#pragma once

#include "engine/game/material/MaterialAssetHandle.h"
#include "engine/game/material/MaterialRenderDefinition.h"
#include "engine/game/material/MaterialSurfaceDefinition.h"

// One material as read from its file.
struct MaterialAssetDefinition {
    MaterialAssetHandle asset;
    MaterialSurfaceDefinition surface;
    MaterialRenderDefinition render;

    friend bool operator==(const MaterialAssetDefinition&, const MaterialAssetDefinition&) = default;
};
