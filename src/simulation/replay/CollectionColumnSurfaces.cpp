/*
 * Keeps, for each map column covered by landscape, the surface name, block info, zone kind, base
 * layer and land-zone height of the block there. AddBlockSurfaces spreads a landscape block over
 * the columns of its units and Upsert keeps one entry per column. The lookups by x and z then read
 * that entry or fall back to a default. ResolveClipConstructionDecision works on a zone kind and
 * an underground flag of the sort these lookups return.
 */
#include "simulation/replay/CollectionColumnSurfaces.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/replay_map/CGameCtnReplayMapInputBlock.h"
#include "simulation/replay/GridCoordinates.h"
#include "simulation/replay/ReplaySceneBlockDefinition.h"

#include <new>

bool CollectionColumnSurface::Configure(s32 x, s32 z, const char* surfaceIdName, const CGameCtnBlockInfo* blockInfo,
                                        CatalogConstructionZoneKind zoneKind, u32 terrainBaseY,
                                        std::optional<u32> landZoneHeight)
{
    x_ = x;
    z_ = z;
    return SetSource(surfaceIdName, blockInfo, zoneKind, terrainBaseY, landZoneHeight);
}

// The name is assigned first because it is the one step that can run out of memory; on false the
// other fields still hold their old values. The block info is kept as a plain pointer, so it must
// outlive the column.
bool CollectionColumnSurface::SetSource(const char* surfaceIdName, const CGameCtnBlockInfo* blockInfo,
                                        CatalogConstructionZoneKind zoneKind, u32 terrainBaseY,
                                        std::optional<u32> landZoneHeight)
{
    try {
        surfaceIdName_ = surfaceIdName != nullptr ? surfaceIdName : "";
    } catch (const std::bad_alloc&) {
        return false;
    }
    blockInfo_ = blockInfo;
    zoneKind_ = zoneKind;
    terrainBaseY_ = terrainBaseY;
    collectionLandZoneHeight_ = landZoneHeight;
    return true;
}

// For a flat zone each layer up to and including the base counts. A frontier must also have room
// for its land-zone height: with base 9 and height 2, layer 7 passes (7 + 2 <= 9) and layer 8 does
// not. A frontier without a height is never full underground.
bool CollectionColumnSurface::IsFullUnderground(s32 y) const
{
    // Widened to 64 bits because y is signed and the base unsigned: compared as u32, y = -1 would
    // become 4294967295 and land above any base.
    if (static_cast<s64>(y) > static_cast<s64>(terrainBaseY_)) {
        return false;
    }
    if (zoneKind_ != CatalogConstructionZoneKind::Frontier) {
        return true;
    }
    return collectionLandZoneHeight_.has_value() &&
           static_cast<s64>(y) + static_cast<s64>(*collectionLandZoneHeight_) <= static_cast<s64>(terrainBaseY_);
}

const CollectionColumnSurface* CollectionColumnSurfaces::Column(s32 x, s32 z) const
{
    for (const CollectionColumnSurface& column : columns_) {
        if (column.MatchesColumn(x, z)) {
            return &column;
        }
    }
    return nullptr;
}

// A known column is overwritten in place and keeps its position in the list; a new one is appended
// only once it is fully configured.
bool CollectionColumnSurfaces::Upsert(s32 x, s32 z, const char* surfaceIdName, const CGameCtnBlockInfo* blockInfo,
                                      CatalogConstructionZoneKind zoneKind, u32 terrainBaseY,
                                      std::optional<u32> landZoneHeight)
{
    for (CollectionColumnSurface& column : columns_) {
        if (column.MatchesColumn(x, z)) {
            return column.SetSource(surfaceIdName, blockInfo, zoneKind, terrainBaseY, landZoneHeight);
        }
    }
    try {
        CollectionColumnSurface column;
        if (!column.Configure(x, z, surfaceIdName, blockInfo, zoneKind, terrainBaseY, landZoneHeight)) {
            return false;
        }
        columns_.push_back(std::move(column));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CollectionColumnSurfaces::AddBlockSurfaces(const CGameCtnReplayMapInputBlock& mapBlock,
                                                const ReplaySceneBlockDefinition& definition,
                                                const CGameCtnBlockInfo* blockInfo)
{
    if (blockInfo == nullptr || !definition.IsTerrainBlock()) {
        return true;
    }
    // Ground units are preferred, and the family of the definition's placement serves only when
    // there are none.
    const CGameCtnBlockInfo::UnitInfoList* units = &blockInfo->BlockUnitInfos(BlockMobilFamily::Ground);
    if (units->empty()) {
        units = &blockInfo->BlockUnitInfos(definition.Placement().Family());
    }
    const bool frontier = definition.Type() == EBlockType::Frontier;
    // Refused before anything is stored, since the underground test of a frontier needs the
    // height.
    if (frontier && !definition.CollectionLandZoneHeight()) {
        return false;
    }
    const CatalogConstructionZoneKind kind =
        frontier ? CatalogConstructionZoneKind::Frontier : CatalogConstructionZoneKind::Flat;
    const GmNat3& coord = mapBlock.Coordinate();
    const std::optional<u32>& height = definition.CollectionLandZoneHeight();
    // A block without units still claims the column at its own coordinate. Its surface name is
    // empty, so Find gives null there while FindBlockInfo gives the block.
    if (units->empty()) {
        return Upsert(SignedGridValue(coord.x), SignedGridValue(coord.z), nullptr, blockInfo, kind, coord.y, height);
    }
    // Units without a surface name of their own borrow the first unit's, which may itself be null.
    const char* defaultSurface = units->front() ? units->front()->SurfaceIdName() : nullptr;
    for (const auto& unit : *units) {
        if (!unit) {
            continue;
        }
        const char* surface = unit->SurfaceIdName();
        if (surface == nullptr || surface[0] == '\0') {
            surface = defaultSurface;
        }
        // Columns follow the ground family's size even for air units.
        const GmNat3 offset = blockInfo->RotatedUnitOffset(*unit, mapBlock.Direction(), BlockMobilFamily::Ground);
        // Only x and z of the cell are used; the base layer is the block's own y for each unit.
        // Two units stacked in one column therefore share an entry, and the later one's surface
        // stays.
        const GmInt3 cell = SignedUnitCell(coord, offset);
        if (!Upsert(cell.x, cell.z, surface, blockInfo, kind, coord.y, height)) {
            return false;
        }
    }
    return true;
}

// Null means either no landscape in the column or landscape without a surface name; FindBlockInfo
// can help tell them apart.
const char* CollectionColumnSurfaces::Find(s32 x, s32 z) const
{
    const CollectionColumnSurface* column = Column(x, z);
    return column != nullptr ? column->SurfaceIdName() : nullptr;
}

const CGameCtnBlockInfo* CollectionColumnSurfaces::FindBlockInfo(s32 x, s32 z) const
{
    const CollectionColumnSurface* column = Column(x, z);
    return column != nullptr ? column->BlockInfo() : nullptr;
}

CatalogConstructionZoneKind CollectionColumnSurfaces::FindZoneKind(s32 x, s32 z) const
{
    const CollectionColumnSurface* column = Column(x, z);
    return column != nullptr ? column->ZoneKind() : CatalogConstructionZoneKind::Flat;
}

// A column without landscape has no underground, so the answer is false at any height.
bool CollectionColumnSurfaces::IsFullUnderground(s32 x, s32 y, s32 z) const
{
    const CollectionColumnSurface* column = Column(x, z);
    return column != nullptr && column->IsFullUnderground(y);
}

// All three conditions must hold to drop the mobil: a frontier clip using the air family, or one
// that is full underground, is still constructed, as is any clip on a flat zone.
ReplayClipConstructionDecision ResolveClipConstructionDecision(CatalogConstructionZoneKind realZoneKind,
                                                               bool usesGroundMobilFamily, bool isFullUnderground)
{
    if (!isFullUnderground && usesGroundMobilFamily && realZoneKind == CatalogConstructionZoneKind::Frontier) {
        return ReplayClipConstructionDecision::NoMobil;
    }
    return ReplayClipConstructionDecision::ConstructMobil;
}
