/*
 * Pairs two unsigned 32-bit values in a fixed eight-byte layout.
 */
#pragma once

#include "engine/core/Types.h"

#include <cstddef>

struct GmNat2 {
    u32 x = 0;
    u32 y = 0;
};

static_assert(sizeof(GmNat2) == 8);
static_assert(offsetof(GmNat2, x) == 0 && offsetof(GmNat2, y) == 4);
