#pragma once

#include "engine/core/Types.h"
#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "engine/resources/material/ResolvedMaterialDefinition.h"
#include "format/asset_repository/ReplayAssetRepository.h"
#include "format/pack/CPlugFilePack.h"
#include "format/static_solid/loading/StaticSolidAssetKeyTable.h"
#include "format/static_solid/loading/StaticSolidKeySources.h"

#include "engine/core/math/GmNat3.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodoFormat {

class InstalledBlockInfoArchive;
class InstalledMaterialArchive;
class InstalledPackKeyCatalog;

// The assets of one installed pack. The pack is opened on first use; the
// caller's pack bytes and key catalog must outlive the repository.
class InstalledPackAssetRepository : public ReplayAssetRepository {
public:
    // solidSources, when given, hands out the static solid keys of the
    // mobils; otherwise they are interned in the repository's own key table.
    InstalledPackAssetRepository(const void* data, std::size_t size, const InstalledPackKeyCatalog& keyCatalog,
                                 std::string packName, BlockInfoSolidSources* solidSources = nullptr);
    ~InstalledPackAssetRepository() override;
    InstalledPackAssetRepository(const InstalledPackAssetRepository&) = delete;
    InstalledPackAssetRepository& operator=(const InstalledPackAssetRepository&) = delete;

    // Null when the pack cannot be opened.
    const CPlugFilePack* LoadedPack();
    // Null when the pack cannot be opened.
    InstalledBlockInfoArchive* BlockInfoArchive();

    // Built from the pack on first use; null when it holds no block info.
    const BlockInfoCatalog* Catalog() override;
    CGameCtnBlockInfo* BlockInfo(BlockInfoAssetHandle asset) override;
    CSceneMobil* Mobil(BlockInfoAssetHandle asset, bool groundFamily, u32 variantIndex) override;
    std::optional<std::string> FirstGroundSurface(BlockInfoAssetHandle asset) override;
    // The block info of a catalog entry; null past the end or when it fails to load.
    CGameCtnBlockInfo* CatalogEntryAt(u32 index);

    std::optional<CatalogCollectionDefinition> Collection(std::string_view name) override;
    std::optional<CatalogDecorationSizeDefinition> DecorationSize(const CGameCtnReplayMapInput& mapInput) override;
    bool HasSurfaceReplacement(std::string_view collection, std::string_view sourceSurfaceId,
                               std::string_view targetSurfaceId) override;

    // Materials of the pack; none while the pack cannot be opened.
    std::optional<ResolvedMaterialDefinition> ResolveMaterial(std::string_view identifier) override;
    std::optional<ResolvedMaterialDefinition> ResolveMaterialPath(std::string_view plainPath) override;
    // Null when the pack cannot be opened.
    InstalledMaterialArchive* MaterialArchive();

    // The keys the repository's own mobils name their solids by.
    StaticSolidAssetKeyTable& SolidKeyTable() { return solidKeys_; }

    bool CollectStaticSceneModels(ReplayAssetRepository* decorationAssets, const CGameCtnReplayMapInput& mapInput,
                                  const ReplaySceneBlockPlacements& placements,
                                  StaticSceneModelCollection& collection) override;
    // The static scene of this pack alone: its environment decoration when
    // asked, then the placements' models.
    bool BuildStaticScene(const ReplaySceneBlockPlacements& placements, bool withDecoration,
                          StaticSceneModelCollection& collection);

private:
    // Decoration sizes are cached per decoration identity and map size.
    struct DecorationSizeEntry {
        std::string identifier;
        std::string collection;
        std::string author;
        GmNat3 mapSize;
        CatalogDecorationSizeDefinition definition;
    };

    struct PackState {
        CPlugFilePack pack;
        std::unique_ptr<InstalledBlockInfoArchive> blockInfos;
        std::unique_ptr<InstalledMaterialArchive> materials;
        BlockInfoCatalog catalog;
        bool catalogBuilt = false;
        bool catalogUsable = false;
        std::vector<CatalogCollectionDefinition> collections;
        std::vector<DecorationSizeEntry> decorationSizes;
    };

    PackState* State();

    const void* data_;
    std::size_t size_;
    const InstalledPackKeyCatalog& keyCatalog_;
    std::string packName_;
    StaticSolidAssetKeyTable solidKeys_;
    StaticSolidKeySources ownSolidSources_{solidKeys_};
    BlockInfoSolidSources* solidSources_;
    std::unique_ptr<PackState> state_;
    bool openFailed_ = false;
};

}  // namespace DodoFormat
