#pragma once

#include "engine/core/Types.h"

// A block's 0-based position in the map's block list.
class CGameCtnReplayBlockPlacementId {
public:
    constexpr CGameCtnReplayBlockPlacementId() = default;
    constexpr explicit CGameCtnReplayBlockPlacementId(u32 ordinal) : ordinal_(ordinal) {}

    constexpr u32 Ordinal() const { return ordinal_; }

    friend constexpr bool operator==(CGameCtnReplayBlockPlacementId, CGameCtnReplayBlockPlacementId) = default;

private:
    u32 ordinal_ = 0;
};
