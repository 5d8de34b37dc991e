#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/block/BlockPlacementState.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/replay_map/CGameCtnReplayBlockPlacementId.h"
#include "engine/resources/catalog/BlockInfoAssetHandle.h"
#include "engine/resources/catalog/EBlockType.h"
#include "engine/scene/mobil/CSceneMobil.h"

#include <array>
#include <optional>
#include <string_view>

struct BlockInfoCatalogEntry;
class CGameCtnReplayMapInputBlock;

enum class ReplaySceneBlockOrigin : u32 {
    Authored = 0,
    // The collection's fill block, laid where no landscape covers a column.
    AutomaticBase = 1,
};

// One resolved block of a replay's map: the catalog entry it came from, how
// it is placed, and the engine block info it is built with.
class ReplaySceneBlockDefinition {
public:
    using ClipMobilArray = std::array<CMwNodRef<CSceneMobil>, 4>;

    ReplaySceneBlockDefinition() = default;

    // None when the entry names no asset. The land-zone height is kept only
    // when the entry belongs to the scene's collection.
    static std::optional<ReplaySceneBlockDefinition> Authored(const CGameCtnReplayMapInputBlock& block,
                                                              const BlockInfoCatalogEntry& entry,
                                                              std::string_view sceneCollection,
                                                              CGameCtnBlockInfo* blockInfo);
    static std::optional<ReplaySceneBlockDefinition> AutomaticBase(const BlockInfoCatalogEntry& entry,
                                                                   CGameCtnBlockInfo* blockInfo);

    const std::optional<CGameCtnReplayBlockPlacementId>& PlacementId() const { return placementId_; }
    ReplaySceneBlockOrigin Origin() const { return origin_; }
    EBlockType Type() const { return type_; }
    const BlockPlacementState& Placement() const { return placement_; }
    BlockInfoAssetHandle Asset() const { return asset_; }
    CGameCtnBlockInfo* BlockInfo() const { return blockInfo_.Get(); }
    const std::optional<u32>& CollectionLandZoneHeight() const { return collectionLandZoneHeight_; }
    bool UsesReplacementMaterialRemap() const { return replacementMaterialRemap_; }
    bool UsesDecorationSkinMaterialRemap() const { return decorationSkinMaterialRemap_; }
    const ClipMobilArray& ClipSourceMobils() const { return clipSourceMobils_; }
    ClipMobilArray& MutableClipSourceMobils() { return clipSourceMobils_; }

    bool IsAuthored() const { return origin_ == ReplaySceneBlockOrigin::Authored && placementId_.has_value(); }
    bool IsAutomaticBase() const { return origin_ == ReplaySceneBlockOrigin::AutomaticBase; }
    bool IsTerrainBlock() const { return IsTerrainBlockType(type_); }
    bool IsPlacedMobilBlock() const { return !IsTerrainBlock(); }
    bool NeedsDefaultUnitGeometry() const { return type_ == EBlockType::RectAsym; }
    bool UsesCollectionLandZoneHeight() const
    {
        return type_ == EBlockType::Frontier && collectionLandZoneHeight_.has_value();
    }
    bool IsClip() const { return type_ == EBlockType::Clip; }

    void SetMaterialRemaps(bool replacement, bool decorationSkin)
    {
        replacementMaterialRemap_ = replacement;
        decorationSkinMaterialRemap_ = decorationSkin;
    }
    // Every side shows the mobil when it names a static solid; otherwise
    // nothing changes. Always true.
    bool InstallDefaultClipSourceSides(CSceneMobil* mobil);

private:
    std::optional<CGameCtnReplayBlockPlacementId> placementId_;
    ReplaySceneBlockOrigin origin_ = ReplaySceneBlockOrigin::Authored;
    EBlockType type_ = EBlockType::Classic;
    BlockPlacementState placement_;
    BlockInfoAssetHandle asset_;
    CMwNodRef<CGameCtnBlockInfo> blockInfo_;
    std::optional<u32> collectionLandZoneHeight_;
    bool replacementMaterialRemap_ = false;
    bool decorationSkinMaterialRemap_ = false;
    ClipMobilArray clipSourceMobils_;
};
