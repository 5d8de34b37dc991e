#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmInt3.h"
#include "engine/core/math/GmNat3.h"
#include "engine/game/block/BlockMobilFamily.h"
#include "engine/resources/catalog/EBlockType.h"

#include <unordered_map>
#include <vector>

class CGameCtnBlockInfo;
class CGameCtnReplayMapInput;
class CGameCtnReplayMapInputBlock;
class ChallengeFieldUnits;
class ReplaySceneDefinition;

// Where the landscape of each map column tops out: a marker (x, t, z) puts
// a landscape's top at layer t and everything below it underground.
class TerrainTopMarkers {
public:
    // The scene's authored landscape blocks, then a base marker on every
    // column none of them covers.
    bool BuildFromSceneDefinition(const ReplaySceneDefinition& scene, const CGameCtnReplayMapInput& mapInput);
    // The same from the field units that mark a landscape top.
    bool BuildFromFieldUnits(const ReplaySceneDefinition& scene, const CGameCtnReplayMapInput& mapInput,
                             const ChallengeFieldUnits& fieldUnits);
    // Whether the cell lies exactly on the top of its column's landscape: the
    // newest marker of the column at or above the cell decides.
    bool Contains(s32 x, s32 y, s32 z) const;

    // Building blocks, in the order the builds use them.
    bool BeginMap(const GmNat3& mapSize);
    bool AddTopMarker(s32 x, s32 y, s32 z);
    void MarkOccupiedColumn(s32 x, s32 z);
    bool AddBaseMarkersForUnoccupiedColumns(u32 defaultZoneHeight);
    void Clear();

    const std::vector<GmInt3>& Markers() const { return markers_; }

private:
    template <typename AddTops>
    bool Build(const ReplaySceneDefinition& scene, const CGameCtnReplayMapInput& mapInput, AddTops addTops);

    std::vector<GmInt3> markers_;
    // The markers' tops per column, in the order laid.
    std::unordered_map<u64, std::vector<s32>> topsByColumn_;
    std::vector<u8> occupiedColumns_;
    u32 sizeX_ = 0;
    u32 sizeZ_ = 0;
};

// Whether a block stands on the landscape (and takes its ground units) or
// in the air: landscape blocks always stand on it; others when every ground
// unit of their lowest layer above ground lies on a landscape top.
bool IsBlockOnGround(const CGameCtnBlockInfo& blockInfo, const TerrainTopMarkers& markers,
                     const CGameCtnReplayMapInputBlock& mapBlock, EBlockType blockType);
