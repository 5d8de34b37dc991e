/*
 * Answers clip, mobil and surface questions from one repository, which may be null. A null
 * repository or an invalid handle gives an empty answer, not an error. ResolveJunctionSources
 * builds on ClipBlockInfo to replace the clips a block info's units refer to.
 */
#include "simulation/replay/ReplaySceneAssetResolver.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/block/CGameCtnBlockInfoClip.h"
#include "engine/resources/catalog/CatalogAssetRepository.h"

void ReplaySceneAssetResolver::ResolveJunctionSources(CGameCtnBlockInfo& blockInfo) const
{
    for (const BlockMobilFamily family : {BlockMobilFamily::Air, BlockMobilFamily::Ground}) {
        for (const auto& unit : blockInfo.BlockUnitInfos(family)) {
            if (!unit) {
                continue;
            }
            // The four sides are the ECardinalDir values 0 to 3.
            for (u32 side = 0; side < 4; ++side) {
                const auto direction = static_cast<ECardinalDir>(side);
                const CGameCtnBlockInfoClip* junction = unit->JunctionAt(direction);
                if (junction == nullptr || !junction->SourceAsset().IsValid()) {
                    continue;
                }
                // If the repository has no clip for the asset, the unit keeps the junction it had.
                if (CGameCtnBlockInfoClip* own = ClipBlockInfo(junction->SourceAsset())) {
                    unit->SetJunction(direction, own);
                }
            }
        }
    }
}

CSceneMobil* ReplaySceneAssetResolver::SelectMobil(BlockInfoAssetHandle sourceAsset, u32 selectorGroup,
                                                   u32 variantIndex) const
{
    if (assets_ == nullptr || !sourceAsset.IsValid()) {
        return nullptr;
    }
    // Any nonzero group selects the ground family: 1 and 2 ask for the same mobil, 0 for the other
    // family.
    return assets_->Mobil(sourceAsset, selectorGroup != 0, variantIndex);
}

CGameCtnBlockInfoClip* ReplaySceneAssetResolver::ClipBlockInfo(BlockInfoAssetHandle sourceAsset) const
{
    if (assets_ == nullptr || !sourceAsset.IsValid()) {
        return nullptr;
    }
    // The cast also passes null through, so a missing asset and one that is no clip look the same
    // to the caller.
    return dynamic_cast<CGameCtnBlockInfoClip*>(assets_->BlockInfo(sourceAsset));
}

std::optional<std::string> ReplaySceneAssetResolver::FirstGroundSurface(BlockInfoAssetHandle sourceAsset) const
{
    if (assets_ == nullptr || !sourceAsset.IsValid()) {
        return std::nullopt;
    }
    return assets_->FirstGroundSurface(sourceAsset);
}
