/*
 * Records the layer at which the landscape of each map column tops out and uses it to decide
 * whether a block stands on the ground. Both public builds go through Build, which sizes the grid,
 * lays the tops of landscape blocks or field units, and then fills each column left unoccupied
 * with a base marker. Every marker is kept twice, in one flat list and in a list per column whose
 * laying order Contains depends on. IsBlockOnGround then queries the finished markers.
 */
#include "simulation/replay/TerrainTopMarkers.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "simulation/replay/ChallengeFieldUnits.h"
#include "simulation/replay/GridCoordinates.h"
#include "simulation/replay/ReplaySceneDefinition.h"

#include <algorithm>
#include <limits>
#include <new>

bool TerrainTopMarkers::BeginMap(const GmNat3& mapSize)
{
    // Keeps x * z within 32 bits, with the divisor held at 1 or more for a zero depth. For a depth
    // of 65536 the limit is 65535, so a 65536 by 65536 map is refused.
    if (mapSize.x > std::numeric_limits<u32>::max() / std::max<u32>(mapSize.z, 1)) {
        return false;
    }
    try {
        markers_.clear();
        topsByColumn_.clear();
        occupiedColumns_.assign(std::max<std::size_t>(std::size_t{mapSize.x} * mapSize.z, 1), 0);
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    // The sizes are set only once the column array exists, as they are the bounds for indexing it.
    sizeX_ = mapSize.x;
    sizeZ_ = mapSize.z;
    return true;
}

// Appends to both lists, the column's first. After a false the two may differ, so the set has to
// be dropped, as Build does with Clear.
bool TerrainTopMarkers::AddTopMarker(s32 x, s32 y, s32 z)
{
    if (markers_.size() >= std::numeric_limits<u32>::max()) {
        return false;
    }
    try {
        topsByColumn_[GridColumnKey(x, z)].push_back(y);
        markers_.push_back(GmInt3{x, y, z});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Columns outside the map are ignored, though their markers stay. The index runs along z first:
// with a depth of 32, column (2, 5) is entry 69.
void TerrainTopMarkers::MarkOccupiedColumn(s32 x, s32 z)
{
    if (x < 0 || z < 0 || static_cast<u32>(x) >= sizeX_ || static_cast<u32>(z) >= sizeZ_) {
        return;
    }
    occupiedColumns_[static_cast<std::size_t>(x) * sizeZ_ + static_cast<u32>(z)] = 1;
}

// Has to follow the marking of occupied columns, since each column still at 0 gets a marker. A
// default height of 8 puts the top at layer 9; the first check keeps that addition within s32.
bool TerrainTopMarkers::AddBaseMarkersForUnoccupiedColumns(u32 defaultZoneHeight)
{
    if (defaultZoneHeight >= static_cast<u32>(std::numeric_limits<s32>::max())) {
        return false;
    }
    const auto top = static_cast<s32>(defaultZoneHeight + 1);
    for (u32 x = 0; x < sizeX_; ++x) {
        for (u32 z = 0; z < sizeZ_; ++z) {
            if (occupiedColumns_[static_cast<std::size_t>(x) * sizeZ_ + z] == 0 &&
                !AddTopMarker(static_cast<s32>(x), top, static_cast<s32>(z))) {
                return false;
            }
        }
    }
    return true;
}

void TerrainTopMarkers::Clear()
{
    markers_.clear();
    topsByColumn_.clear();
    occupiedColumns_.clear();
    sizeX_ = 0;
    sizeZ_ = 0;
}

// Owns the order both builds share, while addTops supplies the source of the tops. A failure after
// BeginMap clears everything, so no half-laid set remains.
template <typename AddTops>
bool TerrainTopMarkers::Build(const ReplaySceneDefinition& scene, const CGameCtnReplayMapInput& mapInput,
                              AddTops addTops)
{
    const std::optional<CatalogDecorationSizeDefinition>& decoration = scene.DecorationSize();
    if (!decoration || !ReplayDecorationSizeMatchesMap(mapInput, decoration->mapSize) ||
        !BeginMap(decoration->mapSize)) {
        return false;
    }
    if (!addTops() || !AddBaseMarkersForUnoccupiedColumns(decoration->defaultZoneHeight)) {
        Clear();
        return false;
    }
    return true;
}

bool TerrainTopMarkers::BuildFromSceneDefinition(const ReplaySceneDefinition& scene,
                                                 const CGameCtnReplayMapInput& mapInput)
{
    return Build(scene, mapInput, [&] {
        for (const ReplaySceneBlockDefinition& block : scene.Blocks()) {
            if (!block.IsAuthored() || !block.IsTerrainBlock()) {
                continue;
            }
            // A landscape block without its map block fails the whole build, as its column would
            // otherwise wrongly get a base marker.
            const CGameCtnReplayMapInputBlock* mapBlock = mapInput.FindBlock(*block.PlacementId());
            if (mapBlock == nullptr) {
                return false;
            }
            const GmInt3 cell = SignedGridCell(mapBlock->Coordinate());
            if (!AddTopMarker(cell.x, LayerAbove(cell.y), cell.z)) {
                return false;
            }
            MarkOccupiedColumn(cell.x, cell.z);
        }
        return true;
    });
}

bool TerrainTopMarkers::BuildFromFieldUnits(const ReplaySceneDefinition& scene, const CGameCtnReplayMapInput& mapInput,
                                            const ChallengeFieldUnits& fieldUnits)
{
    return Build(scene, mapInput, [&] {
        for (const ChallengeFieldUnit& unit : fieldUnits.Units()) {
            if (!unit.IsTerrainTopMarker()) {
                continue;
            }
            if (!AddTopMarker(unit.position.x, LayerAbove(unit.position.y), unit.position.z)) {
                return false;
            }
            MarkOccupiedColumn(unit.position.x, unit.position.z);
        }
        return true;
    });
}

bool TerrainTopMarkers::Contains(s32 x, s32 y, s32 z) const
{
    const auto column = topsByColumn_.find(GridColumnKey(x, z));
    if (column == topsByColumn_.end()) {
        return false;
    }
    // Walks from newest to oldest and stops at the first top not below y, so the laying order
    // matters. With tops 9, 12 and 10 laid in that order, y = 10 and y = 12 match, but y = 9 does
    // not, because the newer 10 decides first.
    for (auto top = column->second.rbegin(); top != column->second.rend(); ++top) {
        if (*top >= y) {
            return *top == y;
        }
    }
    return false;
}

bool IsBlockOnGround(const CGameCtnBlockInfo& blockInfo, const TerrainTopMarkers& markers,
                     const CGameCtnReplayMapInputBlock& mapBlock, EBlockType blockType)
{
    if (IsTerrainBlockType(blockType)) {
        return true;
    }
    const CGameCtnBlockInfo::UnitInfoList& ground = blockInfo.BlockUnitInfos(BlockMobilFamily::Ground);
    if (ground.empty()) {
        return false;
    }
    const bool anyUnderground =
        std::any_of(ground.begin(), ground.end(), [](const auto& unit) { return unit && unit->IsUndergroundUnit(); });
    // Without underground units layer 0 is tested. With them it is the lowest layer of the
    // remaining units: underground units on layer 0 and others on layers 1 and 2 give layer 1.
    u32 testLayer = 0;
    if (anyUnderground) {
        bool found = false;
        for (const auto& unit : ground) {
            if (unit && !unit->IsUndergroundUnit() && (!found || unit->UnitLayer() < testLayer)) {
                testLayer = unit->UnitLayer();
                found = true;
            }
        }
    }
    // One tested unit off a landscape top puts the whole block in the air. If no unit qualifies
    // for the test, as when all are underground, the block counts as on the ground.
    for (const auto& unit : ground) {
        if (!unit || unit->IsUndergroundUnit() || unit->UnitLayer() != testLayer) {
            continue;
        }
        const GmNat3 offset = blockInfo.RotatedUnitOffset(*unit, mapBlock.Direction(), BlockMobilFamily::Ground);
        const GmInt3 cell = SignedUnitCell(mapBlock.Coordinate(), offset);
        if (!markers.Contains(cell.x, cell.y, cell.z)) {
            return false;
        }
    }
    return true;
}
