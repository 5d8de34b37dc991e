/*
 * Works out whether the surface replacement applies to a block by comparing the block's own
 * surface with the zone under it. ReplacementRemapApplies gets the zone from RealZoneIdName and
 * the surface from SourceSurfaceIdName, which turns to RealZoneSurfaceIdName when the block is a
 * clip. The scene's units must already be registered, because the zone and the neighbours are
 * found through them. Each method starts by setting the ok flag to true, and callers may pass null
 * for it.
 */
#include "simulation/replay/ReplaySceneSurfaceResolver.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/challenge/CGameCtnUtils.h"
#include "engine/game/replay_map/CGameCtnReplayMapInputBlock.h"
#include "engine/resources/catalog/CatalogAssetRepository.h"
#include "simulation/replay/CollectionColumnSurfaces.h"
#include "simulation/replay/GridCoordinates.h"
#include "simulation/replay/ReplaySceneAssetResolver.h"
#include "simulation/replay/ReplaySceneDefinition.h"
#include "simulation/replay/ReplaySceneUnits.h"

#include <cstring>

namespace replay_scene_surface_resolver_detail {

void SetOk(bool* ok, bool value)
{
    if (ok != nullptr) {
        *ok = value;
    }
}

bool IsEmptyText(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

}  // namespace replay_scene_surface_resolver_detail

const char* ReplaySceneSurfaceResolver::RealZoneSurfaceIdName(bool* ok) const
{
    namespace d = replay_scene_surface_resolver_detail;
    d::SetOk(ok, true);
    if (scene == nullptr || block == nullptr || definition == nullptr) {
        d::SetOk(ok, false);
        return nullptr;
    }
    // The block's own coordinate is the fallback for when no units are given or none is registered
    // for its placement. Only x and z reach the look-up, so height plays no part.
    GmInt3 column = SignedGridCell(block->Coordinate());
    if (units != nullptr && definition->PlacementId()) {
        if (const ReplaySceneUnit* first = units->FindFirstForPlacement(*definition->PlacementId())) {
            column = GmInt3{first->X(), first->Y(), first->Z()};
        }
    }
    const char* surface = columnSurfaces != nullptr ? columnSurfaces->Find(column.x, column.z) : nullptr;
    if (d::IsEmptyText(surface)) {
        d::SetOk(ok, false);
    }
    return surface;
}

const char* ReplaySceneSurfaceResolver::RealZoneIdName(bool* ok) const
{
    namespace d = replay_scene_surface_resolver_detail;
    d::SetOk(ok, true);
    const ReplaySceneUnit* first = nullptr;
    if (scene != nullptr && block != nullptr && definition != nullptr && units != nullptr &&
        columnSurfaces != nullptr && definition->PlacementId()) {
        first = units->FindFirstForPlacement(*definition->PlacementId());
    }
    // Unlike RealZoneSurfaceIdName there is no fallback to the block's coordinate: without a
    // registered unit the zone counts as unresolved.
    if (first == nullptr) {
        d::SetOk(ok, false);
        return nullptr;
    }
    const char* zone = scene->ConstructionZoneIdentifier(columnSurfaces->FindBlockInfo(first->X(), first->Z()));
    if (d::IsEmptyText(zone)) {
        d::SetOk(ok, false);
    }
    return zone;
}

std::optional<std::string> ReplaySceneSurfaceResolver::SourceSurfaceIdName(bool* ok) const
{
    namespace d = replay_scene_surface_resolver_detail;
    d::SetOk(ok, true);
    // Missing inputs give no surface but leave ok true, so the caller reads this as nothing to
    // compare and not as a failure.
    if (scene == nullptr || block == nullptr || definition == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> own;
    const CGameCtnBlockInfo* blockInfo = definition->BlockInfo();
    if (blockInfo != nullptr && blockInfo->HasBlockUnitInfos(true)) {
        const CGameCtnBlockUnitInfo* unit = blockInfo->FirstBlockUnitInfo(true);
        if (unit != nullptr && unit->SurfaceIdName() != nullptr) {
            own = std::string(unit->SurfaceIdName());
        }
    }
    // Only clips take a surface from their surroundings; for other blocks the first ground unit's
    // surface is final, even if it is absent.
    if (!definition->IsClip()) {
        return own;
    }
    bool zoneOk = true;
    const char* zoneSurface = RealZoneSurfaceIdName(&zoneOk);
    if (!zoneOk || d::IsEmptyText(zoneSurface)) {
        d::SetOk(ok, zoneOk);
        return own;
    }
    std::optional<std::string> resolved = std::string(zoneSurface);
    // Without units no neighbour can be looked up, so the zone's surface stands.
    if (units == nullptr) {
        return resolved;
    }
    if (assetResolver == nullptr) {
        d::SetOk(ok, false);
        return std::nullopt;
    }
    for (u32 s = 0; s < 4; ++s) {
        const auto side = static_cast<ECardinalDir>(s);
        const GmInt3 cell = NeighbourCell(block->Coordinate(), side);
        const ReplaySceneUnit* neighbour = units->FindAtCoord(cell.x, cell.y, cell.z);
        if (neighbour == nullptr) {
            continue;
        }
        // Turns the direction that points back at this clip into the neighbour's own frame,
        // because junctions are stored relative to the unrotated block.
        const ECardinalDir facing = CGameCtnUtils::SubDirs(CGameCtnUtils::GetOpposedDir(side), neighbour->Direction());
        const BlockInfoAssetHandle source = neighbour->SourceAssetForSide(static_cast<u32>(facing));
        if (!source.IsValid()) {
            continue;
        }
        std::optional<std::string> neighbourSurface = assetResolver->FirstGroundSurface(source);
        if (!neighbourSurface) {
            d::SetOk(ok, false);
            return std::nullopt;
        }
        // A neighbour that agrees with the zone changes nothing, and among those that differ the
        // last side wins. With zone surface "A" and sides giving "B", "A", "C" and no neighbour,
        // the result is "C".
        if (*neighbourSurface != zoneSurface) {
            resolved = std::move(neighbourSurface);
        }
    }
    return resolved;
}

bool ReplaySceneSurfaceResolver::ReplacementRemapApplies(bool* ok) const
{
    namespace d = replay_scene_surface_resolver_detail;
    d::SetOk(ok, true);
    // These cases are plain answers, so ok stays true: terrain blocks and blocks outside the
    // ground family are never remapped.
    if (assets == nullptr || scene == nullptr || block == nullptr || definition == nullptr ||
        !definition->Placement().UsesGroundMobilFamily() || definition->IsTerrainBlock()) {
        return false;
    }
    bool zoneOk = true;
    const char* zone = RealZoneIdName(&zoneOk);
    if (!zoneOk) {
        d::SetOk(ok, false);
        return false;
    }
    bool sourceOk = true;
    const std::optional<std::string> source = SourceSurfaceIdName(&sourceOk);
    if (!sourceOk) {
        d::SetOk(ok, false);
        return false;
    }
    // Equal names need no replacement, so the repository is asked only about a real difference.
    if (!source || zone == nullptr || *source == zone) {
        return false;
    }
    return assets->HasSurfaceReplacement(collectionName, *source, zone);
}
