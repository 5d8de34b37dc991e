#pragma once

#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/collection/CGameCtnZone.h"

// The slope between two flat zones, from the parent zone down to the child.
class CGameCtnZoneFrontier : public CGameCtnZone {
public:
    CGameCtnZoneFrontier() = default;
    ~CGameCtnZoneFrontier() override = default;

    CGameCtnBlockInfo* ZoneBlockInfo() const override { return blockInfoFrontier.Get(); }

    CMwNodRef<CGameCtnBlockInfo> blockInfoFrontier;
    CMwId parentZoneId;
    CMwId childZoneId;
};
