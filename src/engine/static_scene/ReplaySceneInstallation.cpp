/*
 * Resolves what a pylon placement contributes to the scene and lets a stream entry treat blocks
 * and pylons alike. The entry keeps its tag and ordinal outside the payload, so both stay readable
 * after the placement is gone.
 */
#include "engine/static_scene/ReplaySceneInstallation.h"

#include <utility>

std::optional<ReplaySceneAssetPlacement> ReplayScenePylonPlacement::AssetPlacement() const
{
    StaticSolidAssetHandle asset = mobil_->StaticSolidAsset().Asset();
    if (!asset) {
        return std::nullopt;
    }
    return ReplaySceneAssetPlacement{std::move(asset), StaticSolidMaterialVariant::BlockMobil, std::nullopt};
}

// A mobil without a physics item gives default-constructed properties.
CHmsItem::Properties ReplayScenePylonPlacement::ItemProperties() const
{
    const CHmsItem* item = mobil_->HmsItem();
    return item != nullptr ? item->GetProperties() : CHmsItem::Properties{};
}

// ordinal_ is declared before payload_, so it is read before the placement is moved away; swapping
// the two members would break that.
ReplaySceneInstallation::ReplaySceneInstallation(ReplaySceneBlockPlacement placement)
    : tag_(ReplaySceneInstallationTag::Block), ordinal_(placement.InstallationOrdinal()), payload_(std::move(placement))
{
}

ReplaySceneInstallation::ReplaySceneInstallation(ReplayScenePylonPlacement placement)
    : tag_(ReplaySceneInstallationTag::Pylon), ordinal_(placement.InstallationOrdinal()), payload_(std::move(placement))
{
}

bool ReplaySceneInstallation::ContainsMobil(const CGameCtnBlockMobil* mobil) const
{
    if (const ReplaySceneBlockPlacement* block = BlockPlacement()) {
        return block->ContainsMobilGeneration(mobil);
    }
    if (const ReplayScenePylonPlacement* pylon = PylonPlacement()) {
        return pylon->ContainsMobil(mobil);
    }
    return false;
}

// A block can lose a mobil and stay active while others still produce geometry, whereas a pylon
// has one mobil and always ends here. Assigning monostate destroys the placement and its mobil
// references, so the local pointer must not be used afterwards.
bool ReplaySceneInstallation::RemoveMobil(const CGameCtnBlockMobil* mobil)
{
    if (auto* block = std::get_if<ReplaySceneBlockPlacement>(&payload_)) {
        if (!block->RemoveMobilFromGeneration(mobil)) {
            return false;
        }
        if (!block->HasSceneProducingMobils()) {
            payload_ = std::monostate{};
        }
        return true;
    }
    if (const auto* pylon = std::get_if<ReplayScenePylonPlacement>(&payload_)) {
        if (!pylon->ContainsMobil(mobil)) {
            return false;
        }
        payload_ = std::monostate{};
        return true;
    }
    return false;
}
