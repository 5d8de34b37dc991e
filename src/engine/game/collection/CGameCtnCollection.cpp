/*
 * Keeps a landscape's current and obsolete zones in two lists and finds them by block info or by
 * id. Both look-ups scan the current list first, so an obsolete zone is returned only when no
 * current one matches. GetBasicZone builds on the id look-up to arrive at a flat zone.
 */
#include "engine/game/collection/CGameCtnCollection.h"

CGameCtnCollection::CGameCtnCollection() = default;
CGameCtnCollection::~CGameCtnCollection() = default;

void CGameCtnCollection::AddSurfaceReplacement(const CMwId& source, const CMwId& target)
{
    // Pairs stay in call order, and a repeated source is added again, not merged.
    surfaceReplacements_.emplace_back(source, target);
}

void CGameCtnCollection::AddZone(CGameCtnZone* zone)
{
    if (zone != nullptr) {
        zones_.emplace_back(zone);
    }
}

void CGameCtnCollection::AddObsoleteZone(CGameCtnZone* zone)
{
    if (zone != nullptr) {
        obsoleteZones_.emplace_back(zone);
    }
}

CGameCtnZone* CGameCtnCollection::GetZoneFromLandBlockInfo(const CGameCtnBlockInfo* blockInfo) const
{
    // The base class reports null for a zone without a block info, so a null argument would
    // otherwise match such a zone.
    if (blockInfo == nullptr) {
        return nullptr;
    }
    for (const auto* list : {&zones_, &obsoleteZones_}) {
        for (const auto& zone : *list) {
            if (zone->ZoneBlockInfo() == blockInfo) {
                return zone.Get();
            }
        }
    }
    return nullptr;
}

CGameCtnZone* CGameCtnCollection::GetZoneFromId(const CMwId& zoneId) const
{
    if (zoneId.IsInvalid()) {
        return nullptr;
    }
    for (const auto* list : {&zones_, &obsoleteZones_}) {
        for (const auto& zone : *list) {
            if (zone->zoneId == zoneId) {
                return zone.Get();
            }
        }
    }
    return nullptr;
}

CGameCtnZoneFlat* CGameCtnCollection::GetBasicZone(const CMwId& zoneId) const
{
    CGameCtnZone* zone = GetZoneFromId(zoneId);
    if (auto* frontier = dynamic_cast<CGameCtnZoneFrontier*>(zone)) {
        // Follows one step only: a child id that names nothing, or another frontier, gives null.
        return dynamic_cast<CGameCtnZoneFlat*>(GetZoneFromId(frontier->childZoneId));
    }
    // The cast passes null through, so an unknown id also ends as null.
    return dynamic_cast<CGameCtnZoneFlat*>(zone);
}
