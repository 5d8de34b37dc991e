/*
 * Holds three unsigned 32-bit values, with their packed twelve-byte layout checked at compile
 * time.
 */
#pragma once

#include "engine/core/Types.h"

#include <cstddef>

// Block-grid coordinates and map sizes.
struct GmNat3 {
    u32 x = 0;
    u32 y = 0;
    u32 z = 0;
};

static_assert(sizeof(GmNat3) == 12);
static_assert(offsetof(GmNat3, x) == 0 && offsetof(GmNat3, y) == 4 && offsetof(GmNat3, z) == 8);
