#pragma once

#include "engine/core/Types.h"
#include "engine/resources/catalog/CatalogConstructionZoneKind.h"

#include <optional>
#include <string>
#include <vector>

class CGameCtnBlockInfo;
class CGameCtnReplayMapInputBlock;
class ReplaySceneBlockDefinition;

// The landscape under one map column: its surface, block info, zone kind,
// layer and land-zone height.
class CollectionColumnSurface {
public:
    bool Configure(s32 x, s32 z, const char* surfaceIdName, const CGameCtnBlockInfo* blockInfo,
                   CatalogConstructionZoneKind zoneKind, u32 terrainBaseY, std::optional<u32> landZoneHeight);
    // A null name is stored as empty; false only when memory runs out.
    bool SetSource(const char* surfaceIdName, const CGameCtnBlockInfo* blockInfo, CatalogConstructionZoneKind zoneKind,
                   u32 terrainBaseY, std::optional<u32> landZoneHeight);
    bool MatchesColumn(s32 x, s32 z) const { return x_ == x && z_ == z; }
    // Null when empty.
    const char* SurfaceIdName() const { return surfaceIdName_.empty() ? nullptr : surfaceIdName_.c_str(); }
    const CGameCtnBlockInfo* BlockInfo() const { return blockInfo_; }
    CatalogConstructionZoneKind ZoneKind() const { return zoneKind_; }
    // Whether the layer lies wholly inside the landscape: for a frontier,
    // its land-zone height lower than the base layer.
    bool IsFullUnderground(s32 y) const;

private:
    s32 x_ = 0;
    s32 z_ = 0;
    std::string surfaceIdName_;
    const CGameCtnBlockInfo* blockInfo_ = nullptr;
    CatalogConstructionZoneKind zoneKind_ = CatalogConstructionZoneKind::Flat;
    u32 terrainBaseY_ = 0;
    std::optional<u32> collectionLandZoneHeight_;
};

// At most one surface per column; a later landscape block replaces an
// earlier one's.
class CollectionColumnSurfaces {
public:
    // Nothing to do for a missing block info or a block that is not
    // landscape; false for a frontier without land-zone height or when
    // memory runs out.
    bool AddBlockSurfaces(const CGameCtnReplayMapInputBlock& mapBlock, const ReplaySceneBlockDefinition& definition,
                          const CGameCtnBlockInfo* blockInfo);
    const char* Find(s32 x, s32 z) const;
    const CGameCtnBlockInfo* FindBlockInfo(s32 x, s32 z) const;
    // Flat for a column without landscape.
    CatalogConstructionZoneKind FindZoneKind(s32 x, s32 z) const;
    bool IsFullUnderground(s32 x, s32 y, s32 z) const;
    const std::vector<CollectionColumnSurface>& Columns() const { return columns_; }

private:
    const CollectionColumnSurface* Column(s32 x, s32 z) const;
    bool Upsert(s32 x, s32 z, const char* surfaceIdName, const CGameCtnBlockInfo* blockInfo,
                CatalogConstructionZoneKind zoneKind, u32 terrainBaseY, std::optional<u32> landZoneHeight);

    std::vector<CollectionColumnSurface> columns_;
};

enum class ReplayClipConstructionDecision : u32 {
    ConstructMobil = 0,
    NoMobil = 1,
};

// A clip on the ground of a frontier column, above its full underground,
// shows no mobil.
ReplayClipConstructionDecision ResolveClipConstructionDecision(CatalogConstructionZoneKind realZoneKind,
                                                               bool usesGroundMobilFamily, bool isFullUnderground);
