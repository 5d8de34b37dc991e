#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/resources/static_solid/StaticSolidAssetHandle.h"
#include "engine/resources/static_solid/StaticSolidMaterialVariant.h"
#include "engine/solid/StaticSolidAsset.h"

#include <optional>

// One static solid asset to place, relative to its owner.
struct ReplaySceneAssetPlacement {
    StaticSolidAssetHandle asset;
    StaticSolidMaterialVariant materialVariant = StaticSolidMaterialVariant::Base;
    std::optional<GmIso4> relativeTransform;

    // Empty without an asset; else the variant's prototype (or the base one).
    StaticSolidPrototype Prototype() const
    {
        return asset ? asset->Prototype(materialVariant) : StaticSolidPrototype{};
    }
};
