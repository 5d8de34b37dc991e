/*
 * Joins a material's handle with its surface and render data.
 */
#pragma once

#include "engine/resources/material/MaterialAssetHandle.h"
#include "engine/resources/material/MaterialRenderDefinition.h"
#include "engine/resources/material/MaterialSurfaceDefinition.h"

// One material as read from its file.
struct MaterialAssetDefinition {
    MaterialAssetHandle asset;
    MaterialSurfaceDefinition surface;
    MaterialRenderDefinition render;

    // Includes the handle, so equal contents under different handles compare unequal.
    friend bool operator==(const MaterialAssetDefinition&, const MaterialAssetDefinition&) = default;
};
