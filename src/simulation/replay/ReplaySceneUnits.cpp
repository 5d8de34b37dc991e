/*
 * Expands blocks into units, one for each unit info present in the chosen family, and indexes them
 * by grid cell and by placement. AddBlockUnitSources has to run before
 * ApplyClipNeighbourSourceSides, which finds a clip's neighbours through the cell index and takes
 * its side mobils from the junctions facing it. Both indexes hold positions in units_ instead of
 * pointers, so they stay right while the vector grows.
 */
#include "simulation/replay/ReplaySceneUnits.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/block/CGameCtnBlockInfoClip.h"
#include "engine/game/challenge/CGameCtnUtils.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "simulation/replay/CollectionColumnSurfaces.h"
#include "simulation/replay/GridCoordinates.h"
#include "simulation/replay/ReplaySceneAssetResolver.h"
#include "simulation/replay/ReplaySceneDefinition.h"
#include "simulation/replay/TerrainTopMarkers.h"

#include <new>

void ReplaySceneUnit::Configure(const CGameCtnReplayMapInputBlock& mapBlock,
                                const ReplaySceneBlockDefinition& definition, CGameCtnBlockUnitInfo* unitInfo,
                                const GmNat3& rotatedOffset)
{
    const GmInt3 cell = SignedUnitCell(mapBlock.Coordinate(), rotatedOffset);
    x_ = cell.x;
    y_ = cell.y;
    z_ = cell.z;
    placementId_ = mapBlock.Id();
    direction_ = mapBlock.Direction();
    blockType_ = definition.Type();
    unitInfo_ = unitInfo;
}

BlockInfoAssetHandle ReplaySceneUnit::SourceAssetForSide(u32 side) const
{
    // A side of 4 or more, a missing unit info and an empty junction all give an invalid handle,
    // so callers need a single IsValid() test.
    if (unitInfo_ == nullptr || side >= 4) {
        return {};
    }
    const CGameCtnBlockInfoClip* junction = unitInfo_->JunctionAt(static_cast<ECardinalDir>(side));
    return junction != nullptr ? junction->SourceAsset() : BlockInfoAssetHandle{};
}

void ReplaySceneUnit::SetSourceClipForSide(u32 side, CGameCtnBlockInfoClip* clip)
{
    if (unitInfo_ != nullptr && side < 4 && clip != nullptr) {
        // The unit info is borrowed, not copied, so the new junction is seen by every scene unit
        // that points to the same one.
        unitInfo_->SetJunction(static_cast<ECardinalDir>(side), clip);
    }
}

bool ReplaySceneUnits::AddBlockUnitSources(const CGameCtnReplayMapInputBlock& mapBlock,
                                           const ReplaySceneBlockDefinition& definition,
                                           const CGameCtnBlockInfo* blockInfo, const TerrainTopMarkers* markers)
{
    if (blockInfo == nullptr || markers == nullptr) {
        return false;
    }
    // Terrain blocks count as ground without asking the markers. The answer selects the family
    // whose units and rotated offsets are used below, and both must come from the same one.
    const bool ground =
        definition.IsTerrainBlock() || IsBlockOnGround(*blockInfo, *markers, mapBlock, definition.Type());
    const BlockMobilFamily family = BlockMobilFamilyFromGround(ground);
    try {
        for (const auto& unit : blockInfo->BlockUnitInfos(family)) {
            if (!unit) {
                continue;
            }
            ReplaySceneUnit sceneUnit;
            sceneUnit.Configure(mapBlock, definition, unit.Get(),
                                blockInfo->RotatedUnitOffset(*unit, mapBlock.Direction(), family));
            const std::size_t index = units_.size();
            units_.push_back(sceneUnit);
            // Assignment lets the latest unit own a cell, while emplace keeps the first unit of a
            // placement. If one block adds units 3 and 4 in the same cell, the cell leads to 4 and
            // the placement to 3.
            latestByCell_[GridCellKey{sceneUnit.X(), sceneUnit.Y(), sceneUnit.Z()}] = index;
            firstByPlacement_.emplace(sceneUnit.PlacementId().Ordinal(), index);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const ReplaySceneUnit* ReplaySceneUnits::FindAtCoord(s32 x, s32 y, s32 z) const
{
    const auto found = latestByCell_.find(GridCellKey{x, y, z});
    return found != latestByCell_.end() ? &units_[found->second] : nullptr;
}

ReplaySceneUnit* ReplaySceneUnits::FindAtCoord(s32 x, s32 y, s32 z)
{
    // Casting const away is allowed here because this overload runs only on a non-const object,
    // whose units are therefore modifiable.
    return const_cast<ReplaySceneUnit*>(static_cast<const ReplaySceneUnits&>(*this).FindAtCoord(x, y, z));
}

const ReplaySceneUnit* ReplaySceneUnits::FindFirstForPlacement(CGameCtnReplayBlockPlacementId id) const
{
    const auto found = firstByPlacement_.find(id.Ordinal());
    return found != firstByPlacement_.end() ? &units_[found->second] : nullptr;
}

GmInt3 NeighbourCell(const GmNat3& coord, ECardinalDir side)
{
    return SignedGridCell(CGameCtnUtils::GetNeighbourCoord(coord, side));
}

void ReplaySceneUnits::ApplyClipNeighbourSourceSides(const CGameCtnReplayMapInput& mapInput,
                                                     const ReplaySceneAssetResolver& assets,
                                                     ReplaySceneDefinition& scene,
                                                     const CollectionColumnSurfaces* columnSurfaces)
{
    for (ReplaySceneBlockDefinition& definition : scene.MutableBlocks()) {
        // The automatic base has no placement id and so no map coordinate to look for neighbours
        // from.
        if (!definition.IsClip() || !definition.PlacementId()) {
            continue;
        }
        const CGameCtnReplayMapInputBlock* mapBlock = mapInput.FindBlock(*definition.PlacementId());
        if (mapBlock == nullptr) {
            continue;
        }
        const GmInt3 cell = SignedGridCell(mapBlock->Coordinate());
        // Without column data the column is taken as Flat and, below, as not fully underground.
        const CatalogConstructionZoneKind zoneKind =
            columnSurfaces != nullptr ? columnSurfaces->FindZoneKind(cell.x, cell.z) : CatalogConstructionZoneKind::Flat;
        const bool fullUnderground =
            columnSurfaces != nullptr && columnSurfaces->IsFullUnderground(cell.x, cell.y, cell.z);
        const bool ground = definition.Placement().UsesGroundMobilFamily();
        ReplaySceneBlockDefinition::ClipMobilArray& sides = definition.MutableClipSourceMobils();
        if (ResolveClipConstructionDecision(zoneKind, ground, fullUnderground) ==
            ReplayClipConstructionDecision::NoMobil) {
            // All four sides are emptied, since mobils installed earlier would otherwise remain on
            // a clip that is to have none.
            for (CMwNodRef<CSceneMobil>& side : sides) {
                side.MwSetNod(nullptr);
            }
            continue;
        }
        for (u32 s = 0; s < 4; ++s) {
            const auto side = static_cast<ECardinalDir>(s);
            const GmInt3 neighbourCell = NeighbourCell(mapBlock->Coordinate(), side);
            ReplaySceneUnit* neighbour = FindAtCoord(neighbourCell.x, neighbourCell.y, neighbourCell.z);
            // Roads and other clips supply nothing here. Skipping a side does not clear it, so it
            // keeps the mobil it already had.
            if (neighbour == nullptr || neighbour->BlockType() == EBlockType::Road ||
                neighbour->BlockType() == EBlockType::Clip) {
                continue;
            }
            const ECardinalDir facing =
                CGameCtnUtils::SubDirs(CGameCtnUtils::GetOpposedDir(side), neighbour->Direction());
            // The handle is read before the junction is replaced below, so the mobil is selected
            // from the source the neighbour had at this point.
            const BlockInfoAssetHandle source = neighbour->SourceAssetForSide(static_cast<u32>(facing));
            if (!source.IsValid()) {
                continue;
            }
            if (CGameCtnBlockInfoClip* clip = assets.ClipBlockInfo(source)) {
                neighbour->SetSourceClipForSide(static_cast<u32>(facing), clip);
            }
            // Family and variant come from the clip's own placement, not the neighbour's. If no
            // mobil is found, the side keeps its earlier one.
            if (CSceneMobil* mobil = assets.SelectMobil(source, ground ? 1u : 0u, definition.Placement().VariantIndex())) {
                sides[s].MwSetNod(mobil);
            }
        }
    }
}
