/*
 * Holds the state of a single block in a map: what it is, where it stands, and the mobils and
 * cells attached to it. The constructor sets the info, coordinate, direction, placement and skin,
 * and setters supply the rest afterwards. The world transforms are derived from the coordinate,
 * direction, grid size and vertical offset, so these must be set before a location is asked for.
 * Nodes are kept through counted links, while the getters that return plain pointers add no
 * reference.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmNat3.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNod.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/block/BlockMobilRef.h"
#include "engine/game/block/BlockPlacementState.h"
#include "engine/game/block/CGameCtnBlockUnit.h"
#include "engine/game/block/SGameCtnIdentifier.h"
#include "engine/resources/catalog/BlockInfoAssetHandle.h"
#include "engine/resources/catalog/EBlockType.h"
#include "engine/resources/catalog/ECardinalDir.h"

#include <array>
#include <optional>
#include <vector>

class CGameCtnBlockInfo;

// One block placed in a map.
class CGameCtnBlock : public CMwNod {
public:
    // Tells blocks put in the map as such from those added as automatic base, as terrain modifier,
    // or as both.
    enum class PlacementOrigin : u32 {
        Authored = 0,
        AutomaticBase = 1,
        TerrainModifier = 2,
        AutomaticBaseTerrainModifier = 3,
    };

    // A type of its own keeps instance ids from being mixed up with other u32 indices.
    struct InstanceIdentifier {
        u32 value = 0;
        u32 Value() const { return value; }
        friend bool operator==(const InstanceIdentifier&, const InstanceIdentifier&) = default;
    };

    using ClipMobils = std::array<CGameCtnBlockMobilRef, 4>;

    CGameCtnBlock(CGameCtnBlockInfo* blockInfo, const GmNat3& coord, ECardinalDir direction,
                  const BlockPlacementState& placement, CMwNod* skin);
    ~CGameCtnBlock() override;

    // Borrowed pointer, null when the block has no info; a caller that keeps it needs its own
    // reference.
    CGameCtnBlockInfo* BlockInfoRef() const { return blockInfo_.Get(); }
    // Swapping the info keeps the placement; used when a landscape zone is replaced.
    void SetBlockInfo(CGameCtnBlockInfo* blockInfo);
    CMwNod* Skin() const { return skin_.Get(); }

    // The block's own type; Classic without a block info, Clip for a clip.
    EBlockType GetType() const;
    const SGameCtnIdentifier& Identifier() const { return identifier_; }

    const GmNat3& BaseCoord() const { return coord_; }
    // Height is the one part of the coordinate that can change after construction. The stored
    // block units are not moved along with it.
    void SetBaseCoordY(u32 y) { coord_.y = y; }
    ECardinalDir Direction() const { return direction_; }
    const BlockPlacementState& Placement() const { return placement_; }
    u32 VariantIndex() const { return placement_.VariantIndex(); }
    // This choice picks the footprint in MobilLocation and the spawn in SpawnLocation, not just
    // the mobils.
    bool UsesGroundMobilSize() const { return placement_.UsesGroundMobilFamily(); }

    void SetInstanceId(u32 id) { instanceId_ = InstanceIdentifier{id}; }
    // InvalidEngineIndex when the block has none.
    u32 InstanceId() const { return instanceId_ ? instanceId_->value : InvalidEngineIndex; }
    // Tells an unset id from one set to InvalidEngineIndex, which InstanceId cannot do.
    const std::optional<InstanceIdentifier>& BlockInstanceId() const { return instanceId_; }

    // Both are set in one call so that the asset and its origin stay in step.
    void SetSourceAsset(BlockInfoAssetHandle asset, PlacementOrigin origin)
    {
        sourceAsset_ = asset;
        origin_ = origin;
    }
    BlockInfoAssetHandle SourceAsset() const { return sourceAsset_; }
    PlacementOrigin Origin() const { return origin_; }

    // Sets both flags at once; a caller changing one must pass the current value of the other.
    void SetMaterialRemaps(bool replacement, bool decorationSkin)
    {
        usesReplacementMaterialRemap_ = replacement;
        usesDecorationSkinMaterialRemap_ = decorationSkin;
    }
    bool UsesReplacementMaterialRemap() const { return usesReplacementMaterialRemap_; }
    bool UsesDecorationSkinMaterialRemap() const { return usesDecorationSkinMaterialRemap_; }

    // Added to the world height after the cell height: y = 2 with 8-unit layers and an offset of
    // -1 gives 15.
    void SetMobilVerticalOffset(float offset) { mobilVerticalOffset_ = offset; }
    float MobilVerticalOffset() const { return mobilVerticalOffset_; }

    void SetTerrainModifiedId(const CMwId& id) { terrainModifiedId_ = id; }
    const CMwId& TerrainModifiedId() const { return terrainModifiedId_; }

    // Clip sides 0 to 3; each slot may be null.
    void SetClipSourceMobils(const ClipMobils& mobils) { clipSourceMobils_ = mobils; }
    const ClipMobils& ClipSourceMobils() const { return clipSourceMobils_; }
    // Kept apart from the clip source mobils above; setting one list never changes the other.
    void SetReplayLoadedClipSourceMobils(const ClipMobils& mobils) { replayLoadedClipSourceMobils_ = mobils; }
    const ClipMobils& ReplayLoadedClipSourceMobils() const { return replayLoadedClipSourceMobils_; }

    void SetMobilAndHelper(CGameCtnBlockMobil* main, CGameCtnBlockMobil* helper, CGameCtnBlockMobil* trigger);
    CGameCtnBlockMobil* MainMobil() const { return mainMobil_.Get(); }
    CGameCtnBlockMobil* HelperMobil() const { return helperMobil_.Get(); }
    CGameCtnBlockMobil* TriggerMobil() const { return triggerMobil_.Get(); }
    // Gives direct access to the list, so callers add and remove entries themselves.
    std::vector<CGameCtnBlockMobilRef>& SubMobils() { return subMobils_; }
    const std::vector<CGameCtnBlockMobilRef>& SubMobils() const { return subMobils_; }

    // Only records the flag; mobils and block units stay attached.
    void SetSuppressed(bool suppressed) { suppressed_ = suppressed; }
    bool IsSuppressed() const { return suppressed_; }

    // Must match the map's grid, because cell coordinates are scaled by these values whenever a
    // location is computed.
    void SetCollectionGrid(float squareSize, float squareHeight)
    {
        collectionSquareSize_ = squareSize;
        collectionSquareHeight_ = squareHeight;
    }
    float CollectionSquareSize() const { return collectionSquareSize_; }
    float CollectionSquareHeight() const { return collectionSquareHeight_; }

    // The map cells the block occupies, as the challenge attached them.
    void SetBlockUnits(std::vector<CGameCtnBlockUnit> units) { units_ = std::move(units); }
    const std::vector<CGameCtnBlockUnit>& BlockUnits() const { return units_; }

    // World placement of the block's mobil: turned about the vertical axis so
    // that its footprint keeps covering the cells from its coordinate.
    GmIso4 MobilLocation() const;
    // The block info's spawn for the block's family (identity when none) placed
    // with the block; with several spawns, 6 m apart sideways around the centre.
    GmIso4 SpawnLocation(u32 spawnCount, u32 spawnIndex) const;

private:
    CMwNodRef<CGameCtnBlockInfo> blockInfo_;
    CMwNodRef<CMwNod> skin_;
    // A copy of the info's identifier, so it can still be read when the info is null.
    SGameCtnIdentifier identifier_;
    GmNat3 coord_;
    // Has no default value; the constructor is what sets it.
    ECardinalDir direction_;
    BlockPlacementState placement_;
    // Optional so that 0 remains a usable id.
    std::optional<InstanceIdentifier> instanceId_;
    BlockInfoAssetHandle sourceAsset_{};
    PlacementOrigin origin_ = PlacementOrigin::Authored;
    bool usesReplacementMaterialRemap_ = false;
    bool usesDecorationSkinMaterialRemap_ = false;
    bool suppressed_ = false;
    float mobilVerticalOffset_ = 0.0f;
    // With these defaults the cell (2, 1, 3) has its corner at (64, 8, 96) before any turn or
    // offset.
    float collectionSquareSize_ = 32.0f;
    float collectionSquareHeight_ = 8.0f;
    CMwId terrainModifiedId_;
    ClipMobils clipSourceMobils_;
    ClipMobils replayLoadedClipSourceMobils_;
    // Each link holds its own reference, so a mobil removed from the scene lives on while the
    // block points to it.
    CGameCtnBlockMobilRef mainMobil_;
    CGameCtnBlockMobilRef helperMobil_;
    CGameCtnBlockMobilRef triggerMobil_;
    std::vector<CGameCtnBlockMobilRef> subMobils_;
    std::vector<CGameCtnBlockUnit> units_;
};
