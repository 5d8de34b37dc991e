#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/block/CGameCtnBlockInfoPylon.h"
#include "engine/game/replay_map/CGameCtnReplayBlockPlacementId.h"
#include "engine/resources/catalog/BlockInfoAssetHandle.h"
#include "engine/resources/catalog/CatalogCollectionDefinition.h"
#include "engine/resources/catalog/CatalogConstructionZoneKind.h"
#include "engine/resources/catalog/CatalogDecorationSizeDefinition.h"
#include "simulation/replay/ReplaySceneBlockDefinition.h"
#include "simulation/replay/ReplaySceneZoneDefinitions.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CatalogAssetRepository;
class CGameCtnReplayMapInput;

// The resolved description of a replay's map: every map block either
// defined (catalog entry and block info) or listed as skipped, the
// collection's zones, clips and pylons, the decoration size, the default
// pylon and at most one automatic base. Block infos and mobils are counted
// references to objects of the repository that resolved them.
class ReplaySceneDefinition {
public:
    void Clear();
    // On allocation failure the definition is cleared.
    bool Reserve(u32 blockCount);
    bool Add(ReplaySceneBlockDefinition block);
    // False when the id is already defined or skipped.
    bool SkipAuthoredBlock(CGameCtnReplayBlockPlacementId id);
    // Identifiers, assets and block infos must all be unique.
    bool SetConstructionZones(std::vector<ReplaySceneConstructionZoneDefinition> zones);
    // Identifiers must be unique; several flat zones may share one clip or pylon.
    bool SetZoneClips(std::vector<ReplaySceneZoneClipDefinition> clips);
    bool SetZonePylons(std::vector<ReplaySceneZonePylonDefinition> pylons);
    void SetCollection(CatalogCollectionDefinition collection) { collection_ = std::move(collection); }
    void SetDecorationSize(CatalogDecorationSizeDefinition size) { decorationSize_ = std::move(size); }
    void SetDefaultPylon(BlockInfoAssetHandle asset, CGameCtnBlockInfoPylon* pylon);
    // Adds the collection's automatic base once; true when one is present.
    bool AppendAutomaticBase(const CGameCtnReplayMapInput& mapInput, CatalogAssetRepository& assets);

    u32 BlockCount() const { return static_cast<u32>(blocks_.size()); }
    const ReplaySceneBlockDefinition* BlockAt(u32 index) const;
    ReplaySceneBlockDefinition* MutableBlockAt(u32 index);
    const ReplaySceneBlockDefinition* FindAuthoredBlock(CGameCtnReplayBlockPlacementId id) const;
    bool IsAuthoredBlockSkipped(CGameCtnReplayBlockPlacementId id) const;
    u32 SkippedAuthoredBlockCount() const { return static_cast<u32>(skippedAuthoredBlocks_.size()); }
    const ReplaySceneBlockDefinition* AutomaticBaseBlock() const;
    const std::vector<ReplaySceneBlockDefinition>& Blocks() const { return blocks_; }
    std::vector<ReplaySceneBlockDefinition>& MutableBlocks() { return blocks_; }

    const std::vector<ReplaySceneConstructionZoneDefinition>& ConstructionZones() const { return constructionZones_; }
    const std::vector<ReplaySceneZoneClipDefinition>& ZoneClips() const { return zoneClips_; }
    const std::vector<ReplaySceneZonePylonDefinition>& ZonePylons() const { return zonePylons_; }
    CGameCtnBlockInfo* ConstructionZoneBlockInfo(std::string_view zoneIdentifier) const;
    BlockInfoAssetHandle ConstructionZoneAsset(std::string_view zoneIdentifier) const;
    // The identifier of the zone built by that very block info, or null.
    const char* ConstructionZoneIdentifier(const CGameCtnBlockInfo* blockInfo) const;
    CGameCtnBlockInfoClip* ZoneClipBlockInfo(std::string_view zoneIdentifier) const;
    CGameCtnBlockInfoPylon* ZonePylonBlockInfo(std::string_view zoneIdentifier) const;
    BlockInfoAssetHandle ZonePylonAsset(std::string_view zoneIdentifier) const;
    // The clip of the first water zone built by the default base.
    CGameCtnBlockInfoClip* DefaultClipBlockInfo() const;

    const std::optional<CatalogCollectionDefinition>& Collection() const { return collection_; }
    const std::optional<CatalogDecorationSizeDefinition>& DecorationSize() const { return decorationSize_; }
    std::optional<std::string> DefaultBaseIdentifier() const;
    std::optional<std::string> DefaultPylonIdentifier() const;
    CGameCtnBlockInfoPylon* DefaultPylonBlockInfo() const { return defaultPylonBlockInfo_.Get(); }
    BlockInfoAssetHandle DefaultPylonAsset() const { return defaultPylonAsset_; }
    CatalogConstructionZoneKind DefaultZoneKind() const;

private:
    std::vector<ReplaySceneBlockDefinition> blocks_;
    std::vector<CGameCtnReplayBlockPlacementId> skippedAuthoredBlocks_;
    // By placement ordinal: the index of the first authored definition, and
    // the skipped ones, so a look-up costs the same on any map.
    std::unordered_map<u32, u32> authoredIndexByPlacement_;
    std::unordered_set<u32> skippedPlacements_;
    std::vector<ReplaySceneConstructionZoneDefinition> constructionZones_;
    std::vector<ReplaySceneZoneClipDefinition> zoneClips_;
    std::vector<ReplaySceneZonePylonDefinition> zonePylons_;
    std::optional<CatalogCollectionDefinition> collection_;
    std::optional<CatalogDecorationSizeDefinition> decorationSize_;
    BlockInfoAssetHandle defaultPylonAsset_;
    CMwNodRef<CGameCtnBlockInfoPylon> defaultPylonBlockInfo_;
};
