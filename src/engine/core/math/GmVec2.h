#pragma once

#include <cstddef>

// Two binary32 components; layouts shared with the GPU copy it byte for byte.
struct GmVec2 {
    float x = 0.0f;
    float y = 0.0f;
};

static_assert(sizeof(GmVec2) == 8);
static_assert(offsetof(GmVec2, x) == 0 && offsetof(GmVec2, y) == 4);
