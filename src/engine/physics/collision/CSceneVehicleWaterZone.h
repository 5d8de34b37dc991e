#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmMap2.h"
#include "engine/core/math/GmVec2.h"

struct WaterOccupancyGrid;

// Where a collision zone has water: a grid over the map's ground plane whose
// cells hold 1 for water (or, with a plane map, the index of their water
// plane, of which only plane 1 counts), a surface height, and the height
// above which a region inside the grid must reach to count.
class CSceneVehicleWaterZone {
public:
    static constexpr float DisabledSurfaceHeight = -1000000.0f;
    static constexpr float DisabledSecondaryCullHeight = 1000000.0f;

    // A grid whose declared plane map does not fit its cells or planes
    // disables the zone instead. Throws std::bad_alloc when the cells cannot
    // be had.
    void Configure(const WaterOccupancyGrid& grid, float surfaceHeight, float secondaryCullHeight);
    void Disable();

    // Whether the vertical span [lowerY, upperY] at the sample point is in
    // water.
    bool AcceptsRegion(const GmVec2& sample, float lowerY, float upperY) const;

    bool IsEnabled() const { return enabled_; }
    float SurfaceHeight() const { return surfaceHeight_; }
    float SecondaryCullHeight() const { return secondaryCullHeight_; }
    const GmMap2<unsigned char>& WaterMap() const { return waterMap_; }

private:
    bool enabled_ = false;
    GmMap2<unsigned char> waterMap_;
    float surfaceHeight_ = DisabledSurfaceHeight;
    float secondaryCullHeight_ = DisabledSecondaryCullHeight;
};
