/*
 * Three signed 32-bit integers, zero by default, in a fixed 12-byte layout.
 */
#pragma once

#include "engine/core/Types.h"

#include <cstddef>

struct GmInt3 {
    s32 x = 0;
    s32 y = 0;
    s32 z = 0;
};

static_assert(sizeof(GmInt3) == 12);
static_assert(offsetof(GmInt3, x) == 0 && offsetof(GmInt3, y) == 4 && offsetof(GmInt3, z) == 8);
