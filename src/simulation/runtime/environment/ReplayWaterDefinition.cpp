/*
 * Builds and edits a water grid: two row-major arrays, giving each cell an occupancy and a plane
 * index, and the table of planes behind those indices. Index 0 belongs to dry cells, and index i
 * means planes[i - 1]. Create checks the input and fills both arrays evenly, while CreateGeometry
 * starts from a dry grid and puts in its own table. Afterwards cells change only through Mark,
 * which writes occupancy and index together.
 */
#include "simulation/runtime/environment/ReplayWaterDefinition.h"

#include "engine/core/math/FiniteValues.h"

#include <limits>
#include <new>
#include <stdexcept>

namespace replay_water_definition_detail {

constexpr std::size_t MaximumPlaneCount = 255;

bool IsValidGrid(const GmVec2& cellSize, const GmVec2& origin, const GmNat2& dimensions, float surfaceHeight,
                 float secondaryCullHeight)
{
    if (dimensions.x == 0 || dimensions.y == 0) {
        return false;
    }
    // Keeps the cell count, computed later as x * y, from overflowing size_t. The division relies
    // on the zero test above.
    if (dimensions.x > std::numeric_limits<std::size_t>::max() / dimensions.y) {
        return false;
    }
    // Written so that a NaN size fails.
    if (!FiniteValues::IsFinite(cellSize) || !(cellSize.x > 0.0f) || !(cellSize.y > 0.0f)) {
        return false;
    }
    return FiniteValues::IsFinite(origin) && FiniteValues::All(surfaceHeight, secondaryCullHeight);
}

}  // namespace replay_water_definition_detail

std::optional<ReplayWaterDefinition> ReplayWaterDefinition::Create(const GmVec2& cellSize, const GmVec2& origin,
                                                                   const GmNat2& dimensions,
                                                                   WaterOccupancy outsideOccupancy,
                                                                   float surfaceHeight, float secondaryCullHeight)
{
    if (!replay_water_definition_detail::IsValidGrid(cellSize, origin, dimensions, surfaceHeight,
                                                     secondaryCullHeight)) {
        return std::nullopt;
    }
    ReplayWaterDefinition definition;
    WaterOccupancyGrid& grid = definition.occupancy_;
    grid.cellSize = cellSize;
    grid.origin = origin;
    grid.dimensions = dimensions;
    grid.outside = outsideOccupancy;
    definition.surfaceHeight_ = surfaceHeight;
    definition.secondaryCullHeight_ = secondaryCullHeight;
    const std::size_t cellCount = static_cast<std::size_t>(dimensions.x) * dimensions.y;
    // A grid can pass the overflow test and still be too large to hold. The vectors then throw
    // bad_alloc or length_error, and both become an empty result.
    try {
        grid.cells.assign(cellCount, outsideOccupancy);
        // The horizontal plane at the surface height: for height 9 it is (0, 1, 0, -9), which
        // gives zero at y = 9.
        grid.planes.push_back(GmVec4{0.0f, 1.0f, 0.0f, -surfaceHeight});
        grid.outsidePlaneIndex = outsideOccupancy == WaterOccupancy::Water ? 1 : 0;
        grid.planeIndices.assign(cellCount, grid.outsidePlaneIndex);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
    return definition;
}

std::optional<ReplayWaterDefinition> ReplayWaterDefinition::CreateGeometry(const GmVec2& cellSize,
                                                                           const GmVec2& origin,
                                                                           const GmNat2& dimensions,
                                                                           float surfaceHeight,
                                                                           float secondaryCullHeight,
                                                                           const std::vector<GmVec4>& planes)
{
    if (planes.size() > replay_water_definition_detail::MaximumPlaneCount) {
        return std::nullopt;
    }
    for (const GmVec4& plane : planes) {
        if (!FiniteValues::IsFinite(plane)) {
            return std::nullopt;
        }
    }
    // Starting dry gives every cell, and the area outside, plane index 0. No index can then point
    // into the table that is about to be replaced.
    std::optional<ReplayWaterDefinition> definition =
        Create(cellSize, origin, dimensions, WaterOccupancy::Dry, surfaceHeight, secondaryCullHeight);
    if (!definition.has_value()) {
        return std::nullopt;
    }
    try {
        // Drops the horizontal plane that Create added. An empty table is accepted, but
        // MarkWaterCell then refuses every cell.
        definition->occupancy_.planes = planes;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return definition;
}

std::optional<std::size_t> ReplayWaterDefinition::CellIndex(const GmNat2& cell) const
{
    if (cell.x >= occupancy_.dimensions.x || cell.y >= occupancy_.dimensions.y) {
        return std::nullopt;
    }
    // Rows run along x: in a grid 32 cells wide, cell (5, 2) has index 2 * 32 + 5 = 69.
    const std::size_t index = static_cast<std::size_t>(cell.y) * occupancy_.dimensions.x + cell.x;
    if (index >= occupancy_.cells.size() || index >= occupancy_.planeIndices.size()) {
        return std::nullopt;
    }
    return index;
}

bool ReplayWaterDefinition::Mark(const GmNat2& cell, WaterOccupancy occupancy, u8 planeIndex)
{
    const std::optional<std::size_t> index = CellIndex(cell);
    if (!index.has_value()) {
        return false;
    }
    occupancy_.cells[*index] = occupancy;
    occupancy_.planeIndices[*index] = planeIndex;
    return true;
}

// Uses the first plane of the table. That is the horizontal surface after Create, but after
// CreateGeometry it is whichever plane the caller listed first.
bool ReplayWaterDefinition::MarkWaterCell(const GmNat2& cell)
{
    if (occupancy_.planes.empty()) {
        return false;
    }
    return Mark(cell, WaterOccupancy::Water, 1);
}

bool ReplayWaterDefinition::MarkWaterCell(const GmNat2& cell, u8 planeIndex)
{
    // Index 0 is refused because it is kept for dry cells; the upper bound is inclusive because
    // indices start at 1.
    if (planeIndex < 1 || planeIndex > occupancy_.planes.size()) {
        return false;
    }
    return Mark(cell, WaterOccupancy::Water, planeIndex);
}

// Resets the index along with the occupancy, so that a dried cell does not keep the plane it had
// as water.
bool ReplayWaterDefinition::MarkDryCell(const GmNat2& cell)
{
    return Mark(cell, WaterOccupancy::Dry, 0);
}
