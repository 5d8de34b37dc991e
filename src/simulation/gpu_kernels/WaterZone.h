#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Truncation.h"
#include "engine/core/math/GmNat2.h"
#include "engine/core/math/GmVec2.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// Where the collision zone has water, over the static configuration's water
// grid: a cell holds water when its value is 1 (its occupancy, or with a
// plane map its plane index, of which only plane 1 counts). A plane map that
// does not fit its cells or planes disables the zone, as the engine's zone
// refuses it.
namespace vantorel::simulation::gpu_kernels {

struct WaterZone {
    bool enabled = false;
    GmVec2 cellSize;
    GmVec2 origin;
    GmNat2 dimensions;
    // Row-major, x fastest; one byte per cell.
    const u8* cells = nullptr;
    u8 outside = 0;
    float surfaceHeight = 0.0f;
    float secondaryCullHeight = 0.0f;
};

namespace water_zone_detail {

inline constexpr u8 WaterValue = 1;

}  // namespace water_zone_detail

// The zone of the configuration's grid and its arrays; planeIndexCount and
// planeCount are the lengths of its plane map. Checks the plane map once,
// so a zone is made once per run, not per query.
VANTOREL_HOST_DEVICE inline WaterZone MakeWaterZone(const CudaWaterGrid& grid, const u8* occupancy,
                                                    const u8* planeIndices, u32 planeIndexCount, u32 planeCount)
{
    WaterZone zone;
    if (grid.present == 0) {
        return zone;
    }
    const u64 cellCount = u64{grid.dimensions.x} * grid.dimensions.y;
    const bool declaresPlaneMap = planeIndexCount != 0 || planeCount != 0 || grid.outsidePlaneIndex != 0;
    if (declaresPlaneMap) {
        if (planeIndexCount != cellCount || grid.outsidePlaneIndex > planeCount) {
            return zone;
        }
        for (u32 i = 0; i < planeIndexCount; ++i) {
            if (planeIndices[i] > planeCount) {
                return zone;
            }
        }
    }
    zone.enabled = true;
    zone.cellSize = grid.cellSize;
    zone.origin = grid.origin;
    zone.dimensions = grid.dimensions;
    zone.cells = declaresPlaneMap ? planeIndices : occupancy;
    zone.outside = static_cast<u8>(declaresPlaneMap ? grid.outsidePlaneIndex : grid.outsideOccupancy);
    zone.surfaceHeight = grid.surfaceHeight;
    zone.secondaryCullHeight = grid.secondaryCullHeight;
    return zone;
}

// A point's cell with the engine's modular truncation: left of or below the
// origin wraps to a large index, outside the grid.
VANTOREL_HOST_DEVICE inline GmNat2 WaterCellOf(const WaterZone& zone, const GmVec2& point)
{
    return {Binary32::TruncateToUint32Modulo((point.x - zone.origin.x) / zone.cellSize.x),
            Binary32::TruncateToUint32Modulo((point.y - zone.origin.y) / zone.cellSize.y)};
}

VANTOREL_HOST_DEVICE inline bool IsInsideWaterGrid(const WaterZone& zone, const GmNat2& cell)
{
    return cell.x < zone.dimensions.x && cell.y < zone.dimensions.y;
}

// Whether the vertical span [lowerY, upperY] at the sample point is in water.
VANTOREL_HOST_DEVICE inline bool WaterAcceptsRegion(const WaterZone& zone, const GmVec2& sample, float lowerY,
                                                   float upperY)
{
    namespace d = water_zone_detail;
    if (!zone.enabled) {
        return false;
    }
    const bool belowSurface = zone.surfaceHeight > lowerY;
    const GmNat2 cell = WaterCellOf(zone, sample);
    const bool inside = IsInsideWaterGrid(zone, cell);
    if (!inside && zone.outside == d::WaterValue && belowSurface) {
        return true;
    }
    const u8 value = inside ? zone.cells[u64{cell.y} * zone.dimensions.x + cell.x] : zone.outside;
    return upperY > zone.secondaryCullHeight && belowSurface && value == d::WaterValue;
}

}  // namespace vantorel::simulation::gpu_kernels
