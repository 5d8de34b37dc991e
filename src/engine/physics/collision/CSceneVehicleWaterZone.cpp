/*
 * Copies a water grid into a byte map and answers whether a vertical span at a ground point is in
 * water. Configure checks the plane map, fills the map and sets enabled_ last; its failure paths
 * go through Disable. AcceptsRegion reads that state and changes nothing.
 */
#include "engine/physics/collision/CSceneVehicleWaterZone.h"

#include "engine/physics/water/WaterOccupancyGrid.h"

#include <algorithm>
#include <new>

namespace water_zone_detail {

inline constexpr unsigned char WaterValue = 1;

bool DeclaresPlaneMap(const WaterOccupancyGrid& grid)
{
    return !grid.planeIndices.empty() || !grid.planes.empty() || grid.outsidePlaneIndex != 0;
}

// The upper bound is inclusive: with two planes, indices 0, 1 and 2 fit and 3 does not. Equal list
// sizes let Configure index planeIndices by cell.
bool PlaneMapFits(const WaterOccupancyGrid& grid)
{
    const std::size_t planeCount = grid.planes.size();
    return grid.planeIndices.size() == grid.cells.size() && grid.outsidePlaneIndex <= planeCount
           && std::all_of(grid.planeIndices.begin(), grid.planeIndices.end(),
                          [planeCount](u8 index) { return index <= planeCount; });
}

}  // namespace water_zone_detail

void CSceneVehicleWaterZone::Configure(const WaterOccupancyGrid& grid, float surfaceHeight, float secondaryCullHeight)
{
    namespace d = water_zone_detail;
    const bool declaresPlaneMap = d::DeclaresPlaneMap(grid);
    const bool hasPlaneMap = declaresPlaneMap && d::PlaneMapFits(grid);
    if (declaresPlaneMap && !hasPlaneMap) {
        Disable();
        return;
    }
    const unsigned char outside = hasPlaneMap ? grid.outsidePlaneIndex : static_cast<unsigned char>(grid.outside);
    if (!waterMap_.Init(grid.cellSize, grid.origin, grid.dimensions, outside)) {
        // Disabled before the throw, so a caller that catches it is left with a disabled zone.
        Disable();
        throw std::bad_alloc();
    }
    const u64 cellCount = grid.cells.size();
    for (u32 y = 0; y < grid.dimensions.y; ++y) {
        for (u32 x = 0; x < grid.dimensions.x; ++x) {
            // Row by row, widened before the multiplication so a large grid does not wrap in 32
            // bits. With 4 columns, x = 1, y = 2 gives 9.
            const u64 index = static_cast<u64>(y) * grid.dimensions.x + x;
            // A short cell list leaves the rest of the row at the outside value.
            if (index >= cellCount) {
                break;
            }
            waterMap_.SetValue(x, y,
                               hasPlaneMap ? grid.planeIndices[index] : static_cast<unsigned char>(grid.cells[index]));
        }
    }
    surfaceHeight_ = surfaceHeight;
    secondaryCullHeight_ = secondaryCullHeight;
    enabled_ = true;
}

void CSceneVehicleWaterZone::Disable()
{
    enabled_ = false;
    waterMap_ = {};
    surfaceHeight_ = DisabledSurfaceHeight;
    secondaryCullHeight_ = DisabledSecondaryCullHeight;
}

bool CSceneVehicleWaterZone::AcceptsRegion(const GmVec2& sample, float lowerY, float upperY) const
{
    if (!enabled_) {
        return false;
    }
    const bool belowSurface = surfaceHeight_ > lowerY;
    // Outside the grid the secondary cull height is not applied. With surface 10 and cull height
    // 8, the span 5 to 7 passes here but fails below, where 7 > 8 is false; 5 to 9 passes both in
    // water.
    if (!waterMap_.IsInside(sample) && waterMap_.OutsideValue() == water_zone_detail::WaterValue && belowSurface) {
        return true;
    }
    return upperY > secondaryCullHeight_ && belowSurface
           && waterMap_.GetValue(sample) == water_zone_detail::WaterValue;
}
