#pragma once

#include "engine/core/math/GmVec3.h"

#include <array>
#include <cstddef>

// The canonical vertex record: position, normal and four colour floats.
struct GxVertex {
    GmVec3 position;
    GmVec3 normal;
    std::array<float, 4> color{};
};

static_assert(sizeof(GxVertex) == 40);
static_assert(offsetof(GxVertex, normal) == 12 && offsetof(GxVertex, color) == 24);
