#pragma once

#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNod.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/collection/CGameCtnZone.h"
#include "engine/game/collection/CGameCtnZoneFlat.h"
#include "engine/game/collection/CGameCtnZoneFrontier.h"

#include <utility>
#include <vector>

class CGameCtnBlockInfo;

// An environment's landscape: its zones and surface replacements.
class CGameCtnCollection : public CMwNod {
public:
    CGameCtnCollection();
    ~CGameCtnCollection() override;

    void AddSurfaceReplacement(const CMwId& source, const CMwId& target);
    const std::vector<std::pair<CMwId, CMwId>>& SurfaceReplacements() const { return surfaceReplacements_; }

    // Null zones are ignored.
    void AddZone(CGameCtnZone* zone);
    void AddObsoleteZone(CGameCtnZone* zone);
    const std::vector<CMwNodRef<CGameCtnZone>>& Zones() const { return zones_; }
    const std::vector<CMwNodRef<CGameCtnZone>>& ObsoleteZones() const { return obsoleteZones_; }

    void SetDefaultZone(CGameCtnZoneFlat* zone) { defaultZone_.MwSetNod(zone); }
    CGameCtnZoneFlat* DefaultZone() const { return defaultZone_.Get(); }

    // The first current zone built by that block info, else the first obsolete one.
    CGameCtnZone* GetZoneFromLandBlockInfo(const CGameCtnBlockInfo* blockInfo) const;
    // Any zone, current or obsolete, with that id.
    CGameCtnZone* GetZoneFromId(const CMwId& zoneId) const;
    // For a frontier the flat zone named by its child id; a flat zone is its own basic zone.
    CGameCtnZoneFlat* GetBasicZone(const CMwId& zoneId) const;

private:
    std::vector<std::pair<CMwId, CMwId>> surfaceReplacements_;
    std::vector<CMwNodRef<CGameCtnZone>> zones_;
    std::vector<CMwNodRef<CGameCtnZone>> obsoleteZones_;
    CMwNodRef<CGameCtnZoneFlat> defaultZone_;
};
