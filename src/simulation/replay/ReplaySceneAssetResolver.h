#pragma once

#include "engine/core/Types.h"
#include "engine/resources/catalog/BlockInfoAssetHandle.h"

#include <optional>
#include <string>

class CatalogAssetRepository;
class CGameCtnBlockInfo;
class CGameCtnBlockInfoClip;
class CSceneMobil;

// What the scene's clip and surface rules ask of the map's repository.
class ReplaySceneAssetResolver {
public:
    explicit ReplaySceneAssetResolver(CatalogAssetRepository* assets = nullptr) : assets_(assets) {}

    // Points every junction of the block info at the repository's own clip
    // for the junction's source asset.
    void ResolveJunctionSources(CGameCtnBlockInfo& blockInfo) const;
    CSceneMobil* SelectMobil(BlockInfoAssetHandle sourceAsset, u32 selectorGroup, u32 variantIndex) const;
    // Null unless the asset's block info is a clip.
    CGameCtnBlockInfoClip* ClipBlockInfo(BlockInfoAssetHandle sourceAsset) const;
    std::optional<std::string> FirstGroundSurface(BlockInfoAssetHandle sourceAsset) const;

private:
    CatalogAssetRepository* assets_;
};
