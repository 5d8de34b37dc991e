#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNod.h"

// The setting of a map; the game data only needs its size.
class CGameCtnDecoration : public CMwNod {
public:
    struct SSize {
        u32 mapWidth = 0;
        u32 mapHeight = 0;
        u32 mapDepth = 0;
        u32 defaultZoneHeight = 0;
    };

    CGameCtnDecoration() = default;
    ~CGameCtnDecoration() override = default;

    SSize& Size() { return size_; }
    const SSize& Size() const { return size_; }

private:
    SSize size_;
};
