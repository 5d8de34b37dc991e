/*
 * Checks the water grid itself: which inputs its two factories refuse, how a new grid is filled
 * and how single cells are marked. Create makes one level plane from the surface height, while
 * CreateGeometry takes a table of planes. A cell holds an occupancy and a plane index counted from
 * 1, with 0 for dry, and the marking calls must keep the two in step.
 */
#include "simulation/runtime/environment/ReplayWaterDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace replay_water_definition_test {

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// A grid with usable sizes and heights, so a test varies only its dimensions and what lies
// outside.
std::optional<ReplayWaterDefinition> Grid(GmNat2 dimensions, WaterOccupancy outside = WaterOccupancy::Dry)
{
    return ReplayWaterDefinition::Create({32.0f, 32.0f}, {}, dimensions, outside, 8.0f, -992.0f);
}

TEST(ReplayWaterDefinition, CreateRefusesEmptyOrNonFiniteGrids)
{
    struct Case {
        const char* name;
        GmVec2 cellSize;
        GmVec2 origin;
        GmNat2 dimensions;
        float surface;
        float cull;
    };
    // Each row spoils a single value, so no other check can cause the refusal. The name is printed
    // when a row is wrongly accepted.
    const Case cases[] = {
        {"no columns", {32, 32}, {}, {0, 5}, 8, 0},
        {"no rows", {32, 32}, {}, {5, 0}, 8, 0},
        {"negative cell", {-1, 32}, {}, {2, 2}, 8, 0},
        {"zero cell", {32, 0}, {}, {2, 2}, 8, 0},
        {"nan cell", {Nan, 32}, {}, {2, 2}, 8, 0},
        {"nan origin", {32, 32}, {0, Nan}, {2, 2}, 8, 0},
        {"infinite surface", {32, 32}, {}, {2, 2}, Inf, 0},
        {"nan cull", {32, 32}, {}, {2, 2}, 8, Nan},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ReplayWaterDefinition::Create(c.cellSize, c.origin, c.dimensions, WaterOccupancy::Dry,
                                                   c.surface, c.cull)
                         .has_value())
            << c.name;
    }
}

// The cells take the outside's occupancy, and the plane indices follow: 1 for water, 0 for dry.
TEST(ReplayWaterDefinition, CreateFillsEveryCellWithTheOutsideOccupancy)
{
    const std::optional<ReplayWaterDefinition> wet = Grid({3, 2}, WaterOccupancy::Water);
    ASSERT_TRUE(wet.has_value());
    const WaterOccupancyGrid& grid = wet->OccupancyGrid();
    EXPECT_EQ(grid.cells, std::vector<WaterOccupancy>(6, WaterOccupancy::Water));
    EXPECT_EQ(grid.planeIndices, std::vector<u8>(6, 1));
    EXPECT_EQ(grid.outsidePlaneIndex, 1);
    ASSERT_EQ(grid.planes.size(), 1u);
    EXPECT_EQ(grid.planes[0].y, 1.0f);
    // The plane is (0, 1, 0, -8), so y - 8 = 0 holds exactly at the surface height of 8. The
    // height is stored negated.
    EXPECT_EQ(grid.planes[0].w, -8.0f);
    EXPECT_EQ(wet->SurfaceHeight(), 8.0f);
    EXPECT_EQ(wet->SecondaryCullHeight(), -992.0f);

    const std::optional<ReplayWaterDefinition> dry = Grid({3, 2});
    ASSERT_TRUE(dry.has_value());
    EXPECT_EQ(dry->OccupancyGrid().cells, std::vector<WaterOccupancy>(6, WaterOccupancy::Dry));
    EXPECT_EQ(dry->OccupancyGrid().planeIndices, std::vector<u8>(6, 0));
    EXPECT_EQ(dry->OccupancyGrid().outsidePlaneIndex, 0);
}

// An index is one byte and 0 is taken by dry cells, which leaves 1 to 255 for planes. A 256th
// plane could not be addressed.
TEST(ReplayWaterDefinition, GeometryTablesHoldAtMost255FinitePlanes)
{
    const auto geometry = [](std::vector<GmVec4> planes) {
        return ReplayWaterDefinition::CreateGeometry({16, 16}, {}, {4, 4}, 8.0f, 0.0f, planes);
    };
    EXPECT_FALSE(geometry(std::vector<GmVec4>(256, GmVec4{0, 1, 0, -8})).has_value());
    const std::optional<ReplayWaterDefinition> full = geometry(std::vector<GmVec4>(255, GmVec4{0, 1, 0, -8}));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->OccupancyGrid().planes.size(), 255u);
    // A geometry grid starts dry even though it has planes; cells become wet only by marking.
    EXPECT_EQ(full->OccupancyGrid().cells, std::vector<WaterOccupancy>(16, WaterOccupancy::Dry));
    EXPECT_FALSE(geometry({GmVec4{0, 1, 0, Nan}}).has_value());

    std::optional<ReplayWaterDefinition> empty = geometry({});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->OccupancyGrid().planes.empty());
    // An empty table is accepted, but then no cell can be marked. Index 1 has no plane behind it,
    // and the form without an index fails too.
    EXPECT_FALSE(empty->MarkWaterCell({1, 1}, 1));
    EXPECT_FALSE(empty->MarkWaterCell({1, 1}));
}

// With two planes, indices 1 and 2 are valid, so 0 and 3 are refused. On a 4 x 3 grid, x = 4 and y
// = 3 are the first cells outside.
TEST(ReplayWaterDefinition, MarkingChecksTheCellAndThePlaneIndex)
{
    std::optional<ReplayWaterDefinition> water =
        ReplayWaterDefinition::CreateGeometry({16, 16}, {}, {4, 3}, 8.0f, 0.0f, {{0, 1, 0, -8}, {0, 1, 0, -9}});
    ASSERT_TRUE(water.has_value());
    EXPECT_FALSE(water->MarkWaterCell({1, 1}, 0));
    EXPECT_FALSE(water->MarkWaterCell({1, 1}, 3));
    EXPECT_FALSE(water->MarkWaterCell({4, 0}, 1));
    EXPECT_FALSE(water->MarkWaterCell({0, 3}, 1));
    EXPECT_FALSE(water->MarkDryCell({4, 0}));
    // A refused call must leave the grid as it was.
    EXPECT_EQ(water->OccupancyGrid().cells, std::vector<WaterOccupancy>(12, WaterOccupancy::Dry));

    // The last valid cell with the last valid plane: index 2 * 4 + 3 = 11 of 12 cells.
    ASSERT_TRUE(water->MarkWaterCell({3, 2}, 2));
    const std::size_t index = 2 * 4 + 3;
    EXPECT_EQ(water->OccupancyGrid().cells[index], WaterOccupancy::Water);
    EXPECT_EQ(water->OccupancyGrid().planeIndices[index], 2);

    // Drying resets the plane index too, so the cell does not keep pointing at plane 2.
    ASSERT_TRUE(water->MarkDryCell({3, 2}));
    EXPECT_EQ(water->OccupancyGrid().cells[index], WaterOccupancy::Dry);
    EXPECT_EQ(water->OccupancyGrid().planeIndices[index], 0);
}

}  // namespace replay_water_definition_test
