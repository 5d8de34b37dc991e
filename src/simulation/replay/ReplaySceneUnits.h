#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmInt3.h"
#include "engine/core/math/GmNat3.h"
#include "engine/game/replay_map/CGameCtnReplayBlockPlacementId.h"
#include "engine/resources/catalog/BlockInfoAssetHandle.h"
#include "engine/resources/catalog/EBlockType.h"
#include "engine/resources/catalog/ECardinalDir.h"
#include "simulation/replay/GridCoordinates.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

class CGameCtnBlockInfo;
class CGameCtnBlockInfoClip;
class CGameCtnBlockUnitInfo;
class CGameCtnReplayMapInput;
class CGameCtnReplayMapInputBlock;
class CollectionColumnSurfaces;
class ReplaySceneAssetResolver;
class ReplaySceneBlockDefinition;
class ReplaySceneDefinition;
class TerrainTopMarkers;

// One block unit in one grid cell. Its unit info belongs to a block info
// that every block of that kind shares, and so do the junctions written
// through it.
class ReplaySceneUnit {
public:
    void Configure(const CGameCtnReplayMapInputBlock& mapBlock, const ReplaySceneBlockDefinition& definition,
                   CGameCtnBlockUnitInfo* unitInfo, const GmNat3& rotatedOffset);
    bool MatchesCoord(s32 x, s32 y, s32 z) const { return x_ == x && y_ == y && z_ == z; }
    bool BelongsToPlacement(CGameCtnReplayBlockPlacementId id) const { return placementId_ == id; }
    // Invalid without a junction on that side.
    BlockInfoAssetHandle SourceAssetForSide(u32 side) const;
    void SetSourceClipForSide(u32 side, CGameCtnBlockInfoClip* clip);
    s32 X() const { return x_; }
    s32 Y() const { return y_; }
    s32 Z() const { return z_; }
    CGameCtnReplayBlockPlacementId PlacementId() const { return placementId_; }
    ECardinalDir Direction() const { return direction_; }
    EBlockType BlockType() const { return blockType_; }

private:
    s32 x_ = 0;
    s32 y_ = 0;
    s32 z_ = 0;
    CGameCtnReplayBlockPlacementId placementId_;
    ECardinalDir direction_ = ECardinalDir::North;
    EBlockType blockType_ = EBlockType::Flat;
    CGameCtnBlockUnitInfo* unitInfo_ = nullptr;
};

// The units of a map's blocks in the order added; the latest unit of a
// cell is the one that counts, as in the map's field grid.
class ReplaySceneUnits {
public:
    bool AddBlockUnitSources(const CGameCtnReplayMapInputBlock& mapBlock, const ReplaySceneBlockDefinition& definition,
                             const CGameCtnBlockInfo* blockInfo, const TerrainTopMarkers* markers);
    const ReplaySceneUnit* FindAtCoord(s32 x, s32 y, s32 z) const;
    ReplaySceneUnit* FindAtCoord(s32 x, s32 y, s32 z);
    const ReplaySceneUnit* FindFirstForPlacement(CGameCtnReplayBlockPlacementId id) const;
    // Gives each clip block the mobils its neighbours' junctions ask for,
    // and re-links those junctions to the repository's clips.
    void ApplyClipNeighbourSourceSides(const CGameCtnReplayMapInput& mapInput, const ReplaySceneAssetResolver& assets,
                                       ReplaySceneDefinition& scene, const CollectionColumnSurfaces* columnSurfaces);
    const std::vector<ReplaySceneUnit>& Units() const { return units_; }

private:
    std::vector<ReplaySceneUnit> units_;
    // The latest unit of each cell and the first of each placement, by index.
    std::unordered_map<GridCellKey, std::size_t, GridCellKeyHash> latestByCell_;
    std::unordered_map<u32, std::size_t> firstByPlacement_;
};

// The cell beside a block's coordinate on one side, read signed.
GmInt3 NeighbourCell(const GmNat3& coord, ECardinalDir side);
