#pragma once

#include "engine/core/math/GmInt3.h"
#include "engine/core/math/GmNat3.h"

#include <bit>
#include <cstddef>
#include <functional>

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

// Keys of the indexes that find a column's or a cell's entries at once.
inline u64 GridColumnKey(s32 x, s32 z)
{
    return (u64{std::bit_cast<u32>(x)} << 32) | std::bit_cast<u32>(z);
}

struct GridCellKey {
    s32 x = 0;
    s32 y = 0;
    s32 z = 0;
    bool operator==(const GridCellKey&) const = default;
};

struct GridCellKeyHash {
    std::size_t operator()(const GridCellKey& cell) const
    {
        return std::hash<u64>()(GridColumnKey(cell.x, cell.z)) ^ (std::hash<s32>()(cell.y) * 0x9E3779B97F4A7C15ull);
    }
};

// The block's coordinate plus a unit offset, in u32 arithmetic, read signed.
inline GmInt3 SignedUnitCell(const GmNat3& coord, const GmNat3& offset)
{
    return SignedGridCell(GmNat3{coord.x + offset.x, coord.y + offset.y, coord.z + offset.z});
}
