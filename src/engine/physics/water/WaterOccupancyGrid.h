#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmNat2.h"
#include "engine/core/math/GmVec2.h"
#include "engine/core/math/GmVec4.h"
#include "engine/physics/water/WaterOccupancy.h"

#include <vector>

// Which map cells hold water, and the plane of each wet cell.
struct WaterOccupancyGrid {
    GmVec2 cellSize;
    GmVec2 origin;
    GmNat2 dimensions;
    WaterOccupancy outside = WaterOccupancy::Dry;
    // Row-major, x fastest.
    std::vector<WaterOccupancy> cells;
    u8 outsidePlaneIndex = 0;
    std::vector<u8> planeIndices;
    std::vector<GmVec4> planes;
};
