#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/resources/catalog/CatalogAssetRepository.h"

#include <mutex>
#include <utility>
#include <vector>

// The repository one map is built from: it hands out a private copy of each
// block info, one per asset, so that building the map (which configures,
// names and re-links the block infos it takes) never changes what another
// map of the same repository sees. Everything else comes from the shared
// repository, under its lock when one is given. Use one for the scene
// definition, its automatic base and the challenge of one map.
class ReplaySceneAssetCopies final : public CatalogAssetRepository {
public:
    // The lock guards every use of the shared repository by other threads.
    explicit ReplaySceneAssetCopies(CatalogAssetRepository& shared, std::mutex* sharedLock = nullptr);
    ReplaySceneAssetCopies(const ReplaySceneAssetCopies&) = delete;
    ReplaySceneAssetCopies& operator=(const ReplaySceneAssetCopies&) = delete;

    const BlockInfoCatalog* Catalog() override;
    CGameCtnBlockInfo* BlockInfo(BlockInfoAssetHandle asset) override;
    CSceneMobil* Mobil(BlockInfoAssetHandle asset, bool groundFamily, u32 variantIndex) override;
    std::optional<std::string> FirstGroundSurface(BlockInfoAssetHandle asset) override;
    std::optional<CatalogCollectionDefinition> Collection(std::string_view name) override;
    std::optional<CatalogDecorationSizeDefinition> DecorationSize(const CGameCtnReplayMapInput& mapInput) override;
    bool HasSurfaceReplacement(std::string_view collection, std::string_view sourceSurfaceId,
                               std::string_view targetSurfaceId) override;

private:
    template <typename Call>
    auto Shared(Call call);

    CatalogAssetRepository& shared_;
    std::mutex* sharedLock_;
    std::vector<std::pair<BlockInfoAssetHandle, CMwNodRef<CGameCtnBlockInfo>>> copies_;
};
