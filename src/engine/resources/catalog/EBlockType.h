#pragma once

#include "engine/core/Types.h"

enum class EBlockType : u32 {
    Flat = 0,
    Frontier = 1,
    Classic = 2,
    Road = 3,
    Clip = 4,
    Pylon = 5,
    Slope = 6,
    RectAsym = 7,
};

// Flat and frontier blocks make up the terrain.
constexpr bool IsTerrainBlockType(EBlockType type)
{
    return static_cast<u32>(type) <= static_cast<u32>(EBlockType::Frontier);
}
