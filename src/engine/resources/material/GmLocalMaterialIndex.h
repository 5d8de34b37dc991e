/*
 * Wraps a 16-bit table index in its own type, so a plain integer becomes one only through
 * FromIndex.
 */
#pragma once

#include "engine/core/Types.h"

// Index into a surface's local material table.
class GmLocalMaterialIndex {
public:
    constexpr GmLocalMaterialIndex() = default;

    static constexpr GmLocalMaterialIndex FromIndex(u16 index)
    {
        GmLocalMaterialIndex result;
        result.index_ = index;
        return result;
    }

    constexpr u16 Index() const { return index_; }

    friend constexpr bool operator==(GmLocalMaterialIndex a, GmLocalMaterialIndex b) = default;

private:
    // Starts at 0, itself an index, so a default object cannot stand for "no material".
    u16 index_ = 0;
};

static_assert(sizeof(GmLocalMaterialIndex) == 2);
