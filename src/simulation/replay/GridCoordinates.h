#pragma once

#include "engine/core/math/GmInt3.h"
#include "engine/core/math/GmNat3.h"

#include <bit>

// Map coordinates are unsigned; the scene reasons in signed cells, so a
// coordinate of 2^31 or more reads as negative.
inline s32 SignedGridValue(u32 value)
{
    return std::bit_cast<s32>(value);
}

inline GmInt3 SignedGridCell(const GmNat3& coord)
{
    return GmInt3{SignedGridValue(coord.x), SignedGridValue(coord.y), SignedGridValue(coord.z)};
}

// The layer above, wrapping like the game's u32 arithmetic.
inline s32 LayerAbove(s32 y)
{
    return std::bit_cast<s32>(std::bit_cast<u32>(y) + 1u);
}

// The block's coordinate plus a unit offset, in u32 arithmetic, read signed.
inline GmInt3 SignedUnitCell(const GmNat3& coord, const GmNat3& offset)
{
    return SignedGridCell(GmNat3{coord.x + offset.x, coord.y + offset.y, coord.z + offset.z});
}
