#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmNat3.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "engine/resources/catalog/CatalogAssetRepository.h"
#include "engine/scene/mobil/CSceneMobil.h"

#include <optional>
#include <string>
#include <vector>

// A repository held in memory, for tests of a map's scene that need block
// infos, a collection and a decoration but no packs. Its standard world
// (MakeGrassWorld) is the collection "Vudiriz" with one flat water zone
// "Grass" (the default base) and its clip "GrassClip", a decoration whose
// landscape lies at layer 1, and the classic blocks added with AddBlock.
class ReplaySceneDefinition;

namespace scenetest {

inline constexpr const char* Collection = "Vudiriz";
inline constexpr u32 ZoneHeight = 1;
// Blocks on the ground stand one layer above the landscape.
inline constexpr u32 Ground = ZoneHeight + 1;

struct BlockSpec {
    std::string identifier;
    EBlockType type = EBlockType::Classic;
    std::string collection = Collection;
    // Ground units at these offsets (layer in y), then air units.
    std::vector<GmNat3> groundUnits = {GmNat3{}};
    std::vector<GmNat3> airUnits = {GmNat3{}};
    std::string surface = "Asphalt";
    // Each family's size; units must lie inside.
    GmNat3 size{1, 1, 1};
    std::optional<u32> landZoneHeight{};
};

class MemoryAssetRepository : public CatalogAssetRepository {
public:
    // The asset of the new block info; block infos get a mobil of their own
    // in variant 0 of both families.
    BlockInfoAssetHandle AddBlock(const BlockSpec& spec);
    CGameCtnBlockInfo& Info(BlockInfoAssetHandle asset) const;
    CGameCtnBlockInfo& Info(const std::string& identifier) const;
    BlockInfoAssetHandle Asset(const std::string& identifier) const;
    // The catalog entry of the identifier, to edit before the build.
    BlockInfoCatalogEntry& Entry(const std::string& identifier);

    bool withCatalog = true;
    std::optional<CatalogCollectionDefinition> collection;
    std::optional<CatalogDecorationSizeDefinition> decoration;
    // Repository calls, to see that a lock or a copy was used.
    mutable u32 blockInfoCalls = 0;

    const BlockInfoCatalog* Catalog() override;
    CGameCtnBlockInfo* BlockInfo(BlockInfoAssetHandle asset) override;
    CSceneMobil* Mobil(BlockInfoAssetHandle asset, bool groundFamily, u32 variantIndex) override;
    std::optional<std::string> FirstGroundSurface(BlockInfoAssetHandle asset) override;
    std::optional<CatalogCollectionDefinition> Collection(std::string_view name) override;
    std::optional<CatalogDecorationSizeDefinition> DecorationSize(const CGameCtnReplayMapInput& mapInput) override;
    bool HasSurfaceReplacement(std::string_view collection, std::string_view sourceSurfaceId,
                               std::string_view targetSurfaceId) override;

private:
    void RebuildCatalog();

    std::vector<BlockInfoCatalogEntry> entries_;
    std::vector<CMwNodRef<CGameCtnBlockInfo>> infos_;
    BlockInfoCatalog catalog_;
    bool catalogDirty_ = true;
};

// The grass collection and decoration of the given map size, with its
// landscape and clip block infos.
void MakeGrassWorld(MemoryAssetRepository& assets, const GmNat3& mapSize = {4, 8, 4});

struct MapBlock {
    std::string identifier;
    GmNat3 coord;
    ECardinalDir direction = ECardinalDir::North;
    bool ground = true;
    std::string collection = Collection;
};

// A map of that size and those blocks (placement ids 0, 1, ... in order).
CGameCtnReplayMapInput MapInput(const GmNat3& size, const std::vector<MapBlock>& blocks,
                                const std::string& defaultCollection = Collection);

// A scene of the map's blocks straight from the catalog (no factory), with
// the repository's collection and decoration; clips show their own mobil.
void DefineFromCatalog(MemoryAssetRepository& assets, const CGameCtnReplayMapInput& map, ReplaySceneDefinition& scene);

// A mobil that names a static solid, as the repository's clips give.
CMwNodRef<CSceneMobil> SolidMobil(u32 source);

}  // namespace scenetest
