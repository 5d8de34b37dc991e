/*
 * Exercises the check that decides whether a region, given as a ground sample and a height span,
 * may touch water. Each case configures a zone from a WaterOccupancyGrid, a surface height and a
 * secondary cull height, then asks AcceptsRegion. The sample selects a grid cell or the outside,
 * and the height rule differs between the two. A plane map that does not fit its own cells leaves
 * the zone disabled, and a disabled zone refuses the regions tried here.
 */
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/collision/CSceneVehicleWaterZone.h"
#include "engine/physics/water/WaterOccupancyGrid.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <new>

namespace c_scene_vehicle_water_zone_test {

constexpr WaterOccupancy W = WaterOccupancy::Water;
constexpr WaterOccupancy D = WaterOccupancy::Dry;

// Two by two cells of 10 m from the origin: water at (0, 0) and (1, 1).
WaterOccupancyGrid Checkerboard(WaterOccupancy outside = WaterOccupancy::Dry)
{
    WaterOccupancyGrid grid;
    grid.cellSize = {10.0f, 10.0f};
    grid.dimensions = {2, 2};
    grid.outside = outside;
    grid.cells = {W, D, D, W};
    return grid;
}

TEST(CSceneVehicleWaterZone, StartsDisabledWithTheFarHeights)
{
    const CHmsCollisionManager::SZone zone;
    const CSceneVehicleWaterZone& water = zone.WaterZone();
    EXPECT_FALSE(water.IsEnabled());
    EXPECT_EQ(gm_test::Bits(water.SurfaceHeight()), 0xC9742400u);
    EXPECT_EQ(gm_test::Bits(water.SecondaryCullHeight()), 0x49742400u);
    EXPECT_FALSE(water.AcceptsRegion({5.0f, 5.0f}, -1.0e9f, 1.0e9f));
}

TEST(CSceneVehicleWaterZone, InsideTheGridARegionMustReachAboveTheCullHeight)
{
    CSceneVehicleWaterZone water;
    water.Configure(Checkerboard(), 2.0f, 1.0f);
    struct Case {
        GmVec2 sample;
        float lowerY;
        float upperY;
        bool accepted;
    };
    // The surface is at 2 and the cull height at 1, and both limits are strict: a top at 1.0 or a
    // bottom at 2.0 is refused. Sample x = 15 gives 15 / 10, cell 1; x = 25 gives cell 2, past the
    // two columns, so the dry outside applies.
    const Case cases[] = {
        {{5.0f, 5.0f}, 0.0f, 1.5f, true},
        {{5.0f, 5.0f}, 0.0f, 1.0f, false},
        {{5.0f, 5.0f}, 2.0f, 3.0f, false},
        {{15.0f, 5.0f}, 0.0f, 1.5f, false},
        {{15.0f, 15.0f}, 0.0f, 1.5f, true},
        // Less than one cell below the origin truncates into cell 0.
        {{-5.0f, 5.0f}, 0.0f, 1.5f, true},
        {{25.0f, 5.0f}, 0.0f, 1.5f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(water.AcceptsRegion(c.sample, c.lowerY, c.upperY), c.accepted)
            << c.sample.x << ", " << c.sample.y << " from " << c.lowerY << " to " << c.upperY;
    }
}

TEST(CSceneVehicleWaterZone, OutsideAWetGridOnlyTheSurfaceHeightCounts)
{
    CSceneVehicleWaterZone water;
    water.Configure(Checkerboard(WaterOccupancy::Water), 2.0f, 1.0f);
    // The top of -10 lies below the cull height of 1, yet the region passes: outside the grid a
    // bottom of 0 under the surface at 2 is enough.
    EXPECT_TRUE(water.AcceptsRegion({25.0f, 5.0f}, 0.0f, -10.0f));
    EXPECT_FALSE(water.AcceptsRegion({25.0f, 5.0f}, 3.0f, 10.0f));
    water.Disable();
    EXPECT_FALSE(water.AcceptsRegion({25.0f, 5.0f}, 0.0f, 10.0f));
    EXPECT_EQ(water.WaterMap().Cells().size(), 0u);
}

TEST(CSceneVehicleWaterZone, AShortCellListLeavesTheRestOutside)
{
    WaterOccupancyGrid grid = Checkerboard();
    grid.cells = {W, W, W};
    CSceneVehicleWaterZone water;
    water.Configure(grid, 2.0f, 1.0f);
    EXPECT_TRUE(water.AcceptsRegion({5.0f, 15.0f}, 0.0f, 1.5f));
    EXPECT_FALSE(water.AcceptsRegion({15.0f, 15.0f}, 0.0f, 1.5f));
}

TEST(CSceneVehicleWaterZone, APlaneMapCountsPlaneOneOnlyAndMustFitItsCells)
{
    WaterOccupancyGrid grid = Checkerboard();
    grid.planes = {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, -1.0f}};
    // Indices count planes from one, so 2 is valid here and 3 is not. Sample (15, 5) reads the
    // second entry, so x runs fastest, and it is accepted although cells marks it dry: the plane
    // map overrides the occupancy list.
    grid.planeIndices = {2, 1, 0, 1};
    CSceneVehicleWaterZone water;
    water.Configure(grid, 2.0f, 1.0f);
    EXPECT_TRUE(water.IsEnabled());
    EXPECT_FALSE(water.AcceptsRegion({5.0f, 5.0f}, 0.0f, 1.5f)) << "plane 2";
    EXPECT_TRUE(water.AcceptsRegion({15.0f, 5.0f}, 0.0f, 1.5f));

    // Three indices cannot cover four cells, and index 3 is past the second plane.
    for (const auto& broken : {std::vector<u8>{1, 1, 1}, std::vector<u8>{1, 3, 0, 0}}) {
        grid.planeIndices = broken;
        water.Configure(grid, 2.0f, 1.0f);
        EXPECT_FALSE(water.IsEnabled());
        EXPECT_EQ(gm_test::Bits(water.SurfaceHeight()), 0xC9742400u);
    }
    grid.planeIndices = {};
    grid.planes = {};
    grid.outsidePlaneIndex = 1;
    water.Configure(grid, 2.0f, 1.0f);
    EXPECT_FALSE(water.IsEnabled()) << "an outside plane index declares a plane map that has no plane";
}

}  // namespace c_scene_vehicle_water_zone_test
