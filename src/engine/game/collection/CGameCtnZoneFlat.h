#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/block/CGameCtnBlockInfoClip.h"
#include "engine/game/block/CGameCtnBlockInfoPylon.h"
#include "engine/game/collection/CGameCtnZone.h"

// A flat landscape zone: its ground block, the clip that borders it and its pylon.
class CGameCtnZoneFlat : public CGameCtnZone {
public:
    CGameCtnZoneFlat() = default;
    ~CGameCtnZoneFlat() override = default;

    CGameCtnBlockInfo* ZoneBlockInfo() const override { return blockInfoFlat.Get(); }

    CMwNodRef<CGameCtnBlockInfo> blockInfoFlat;
    CMwNodRef<CGameCtnBlockInfoClip> blockInfoClip;
    CMwNodRef<CGameCtnBlockInfoPylon> blockInfoPylon;
};
