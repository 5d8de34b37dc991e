/*
 * Turns the authored blocks of a scene into a flat list of grid cells, each tagged with its
 * block's type, placement id and terrain modifier. Build makes two passes over the scene:
 * landscape blocks first, then the placed blocks. Between them the terrain top markers are built
 * from the landscape cells, and the second pass uses them to choose between ground and air units.
 * The result is all or nothing, since a failed step or a missing block empties the list.
 */
#include "simulation/replay/ChallengeFieldUnits.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "simulation/replay/GridCoordinates.h"
#include "simulation/replay/ReplaySceneDefinition.h"
#include "simulation/replay/TerrainTopMarkers.h"

#include <new>

namespace challenge_field_units_detail {

std::optional<CMwId> ModifierOf(const CGameCtnBlockUnitInfo& unit)
{
    return unit.TerrainModifierId().IsInvalid() ? std::nullopt : std::optional<CMwId>(unit.TerrainModifierId());
}

}  // namespace challenge_field_units_detail

// False means only that memory ran out while storing units. A missing map block or block info is
// counted and answered with true, so Build goes on and refuses the scene at its end.
bool ChallengeFieldUnits::AddDefinitionUnits(const ReplaySceneBlockDefinition& definition,
                                             const CGameCtnReplayMapInput& mapInput, const TerrainTopMarkers& markers)
{
    namespace d = challenge_field_units_detail;
    if (!definition.IsAuthored()) {
        return true;
    }
    const CGameCtnReplayMapInputBlock* mapBlock = mapInput.FindBlock(*definition.PlacementId());
    CGameCtnBlockInfo* blockInfo = definition.BlockInfo();
    if (mapBlock == nullptr || blockInfo == nullptr) {
        ++missingBlockInfoCount_;
        return true;
    }
    blockInfo->ConfigurePlacement(definition.Type(), blockInfo->UsesCustomSize(), blockInfo->DefaultPlacementSource());
    // Both families are filled because the choice between ground and air is made only further
    // down. A family that already has units is left alone.
    if (definition.NeedsDefaultUnitGeometry()) {
        for (const BlockMobilFamily family : {BlockMobilFamily::Ground, BlockMobilFamily::Air}) {
            if (blockInfo->BlockUnitInfos(family).empty()) {
                blockInfo->AddBlock(GmNat3{}, 0, 0, family);
            }
        }
    }
    // Landscape short-circuits to ground, so the markers, still empty during the first pass, are
    // not consulted for it.
    const bool ground =
        definition.IsTerrainBlock() || IsBlockOnGround(*blockInfo, markers, *mapBlock, definition.Type());
    const BlockMobilFamily family = BlockMobilFamilyFromGround(ground);
    const CGameCtnBlockInfo::UnitInfoList& unitInfos = blockInfo->BlockUnitInfos(family);
    if (unitInfos.empty()) {
        return true;
    }
    const auto add = [&](const GmInt3& position, const CGameCtnBlockUnitInfo& unit) {
        units_.push_back(ChallengeFieldUnit{position, definition.Type(), *definition.PlacementId(), d::ModifierOf(unit)});
    };
    try {
        // Landscape gives at most one cell, at the block's own coordinate without a rotated
        // offset, however many units it lists.
        if (definition.IsTerrainBlock()) {
            if (unitInfos.front()) {
                add(SignedGridCell(mapBlock->Coordinate()), *unitInfos.front());
            }
            return true;
        }
        for (const auto& unit : unitInfos) {
            if (unit) {
                add(SignedUnitCell(mapBlock->Coordinate(),
                                   blockInfo->RotatedUnitOffset(*unit, mapBlock->Direction(), family)),
                    *unit);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool ChallengeFieldUnits::Build(const ReplaySceneDefinition& scene, const CGameCtnReplayMapInput& mapInput)
{
    units_.clear();
    missingBlockInfoCount_ = 0;
    TerrainTopMarkers markers;
    bool ok = true;
    for (const ReplaySceneBlockDefinition& definition : scene.Blocks()) {
        if (ok && definition.IsTerrainBlock()) {
            ok = AddDefinitionUnits(definition, mapInput, markers);
        }
    }
    // Must run between the passes: at this point the list holds landscape cells only, and the
    // placed blocks need finished markers.
    ok = ok && markers.BuildFromFieldUnits(scene, mapInput, *this);
    for (const ReplaySceneBlockDefinition& definition : scene.Blocks()) {
        if (ok && definition.IsPlacedMobilBlock()) {
            ok = AddDefinitionUnits(definition, mapInput, markers);
        }
    }
    // The missing count is tested only here, so one missing block among ten still empties the
    // list.
    if (!ok || missingBlockInfoCount_ > 0) {
        units_.clear();
        return false;
    }
    return true;
}

bool ChallengeFieldUnits::HasTerrainModifierFor(CGameCtnReplayBlockPlacementId placementId) const
{
    for (const ChallengeFieldUnit& unit : units_) {
        if (unit.BelongsTo(placementId) && unit.terrainModifierId) {
            return true;
        }
    }
    return false;
}
