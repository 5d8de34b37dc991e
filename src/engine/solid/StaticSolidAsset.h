#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/resources/static_solid/StaticSolidMaterialVariant.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/solid/StaticSolidPrototype.h"

#include <array>

// The solids of one static-solid archive node, one per material variant.
// Shared read-only once built (StaticSolidAssetHandle).
class StaticSolidAsset {
public:
    void SetPrototype(StaticSolidMaterialVariant variant, CPlugSolid* solid);
    // The variant's solid; an empty variant other than Base falls back to Base.
    StaticSolidPrototype Prototype(StaticSolidMaterialVariant variant) const;
    CPlugSolid* Solid(StaticSolidMaterialVariant variant) const;

private:
    std::array<CMwNodRef<CPlugSolid>, StaticSolidMaterialVariantCount> solids_;
};
