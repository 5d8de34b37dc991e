#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmNat2.h"
#include "engine/core/math/GmVec2.h"
#include "engine/core/math/GmVec4.h"
#include "engine/physics/water/WaterOccupancyGrid.h"

#include <optional>
#include <vector>

inline constexpr float ReplayWaterCellSize = 32.0f;
inline constexpr float VudirizWaterSquareHeight = 8.0f;
inline constexpr float VudirizWaterSecondaryCullYOffset = -1000.0f;
inline constexpr s32 VudirizWaterDefaultZoneHeight = 0;
inline constexpr float CoastWaterCellSize = 16.0f;
inline constexpr float CoastWaterSurfaceHeight = 17.0f;
inline constexpr float CoastWaterSecondaryCullHeight = 12.0f;

// Where a map holds water and how high it stands: the grid the collision
// zone's water zone reads, with its two heights. Made only by the two
// factories; the markers change single cells.
class ReplayWaterDefinition {
public:
    // Every cell takes the outside occupancy; one plane, horizontal at the
    // surface height, serves every wet cell. None for an empty or oversized
    // grid, a non-positive or non-finite cell size, or a non-finite origin or
    // height.
    static std::optional<ReplayWaterDefinition> Create(const GmVec2& cellSize, const GmVec2& origin,
                                                       const GmNat2& dimensions, WaterOccupancy outsideOccupancy,
                                                       float surfaceHeight, float secondaryCullHeight);
    // A dry grid whose cells name planes of the given table (at most 255,
    // all finite) by index.
    static std::optional<ReplayWaterDefinition> CreateGeometry(const GmVec2& cellSize, const GmVec2& origin,
                                                               const GmNat2& dimensions, float surfaceHeight,
                                                               float secondaryCullHeight,
                                                               const std::vector<GmVec4>& planes);

    // Wet on plane 1; needs a plane.
    bool MarkWaterCell(const GmNat2& cell);
    // Wet on plane planeIndex, 1 to the plane count.
    bool MarkWaterCell(const GmNat2& cell, u8 planeIndex);
    bool MarkDryCell(const GmNat2& cell);

    const WaterOccupancyGrid& OccupancyGrid() const { return occupancy_; }
    float SurfaceHeight() const { return surfaceHeight_; }
    float SecondaryCullHeight() const { return secondaryCullHeight_; }

private:
    ReplayWaterDefinition() = default;
    // The cell's index, or none outside the grid.
    std::optional<std::size_t> CellIndex(const GmNat2& cell) const;
    bool Mark(const GmNat2& cell, WaterOccupancy occupancy, u8 planeIndex);

    WaterOccupancyGrid occupancy_;
    float surfaceHeight_ = 0.0f;
    float secondaryCullHeight_ = 0.0f;
};
