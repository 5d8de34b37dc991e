#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNod.h"

class CGameCtnBlockInfo;

// A landscape zone of a collection.
class CGameCtnZone : public CMwNod {
public:
    CGameCtnZone() = default;
    ~CGameCtnZone() override = default;

    // The block info that builds the zone's landscape, if any.
    virtual CGameCtnBlockInfo* ZoneBlockInfo() const { return nullptr; }

    CMwId zoneId;
    u32 height = 0;
    u32 depth = 0;
    bool oldZone = false;
    bool hasWater = false;
};
