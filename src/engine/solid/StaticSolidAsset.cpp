/*
 * Keeps one counted solid reference per material variant, indexed by the enum's numeric value, and
 * hands it out bare through Solid or wrapped in a new StaticSolidPrototype, both using the same
 * fallback lookup.
 */
#include "engine/solid/StaticSolidAsset.h"

void StaticSolidAsset::SetPrototype(StaticSolidMaterialVariant variant, CPlugSolid* solid)
{
    solids_[static_cast<u32>(variant)].MwSetNod(solid);
}

CPlugSolid* StaticSolidAsset::Solid(StaticSolidMaterialVariant variant) const
{
    CPlugSolid* solid = solids_[static_cast<u32>(variant)].Get();
    if (solid == nullptr && variant != StaticSolidMaterialVariant::Base) {
        solid = solids_[static_cast<u32>(StaticSolidMaterialVariant::Base)].Get();
    }
    return solid;
}

StaticSolidPrototype StaticSolidAsset::Prototype(StaticSolidMaterialVariant variant) const
{
    return StaticSolidPrototype(Solid(variant));
}
