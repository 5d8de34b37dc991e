#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmVec3.h"
#include "engine/resources/material/GmLocalMaterialIndex.h"

#include <array>

// One face of a triangle mesh; its plane is normal . p + planeDistance = 0.
struct GmSurfMeshTriangle {
    GmVec3 normal;
    float planeDistance = 0.0f;
    std::array<u32, 3> vertexIndex{};
    GmLocalMaterialIndex material;
};
