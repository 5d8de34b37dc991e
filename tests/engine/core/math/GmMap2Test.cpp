/*
 * Exercises a 2D grid of cells that is looked up by world position and written by cell index. A
 * lookup subtracts the origin, divides by the cell size and truncates to a cell; a position beyond
 * the grid yields the outside value given to Init. The tests cover the cell borders, negative and
 * non-finite positions, ignored writes and a second Init.
 */
#include "engine/core/math/GmMap2.h"

#include <gtest/gtest.h>

#include <limits>

namespace gm_map2_test {

// Two columns and three rows of 2 by 2 cells starting at (-1, 10), so the grid reaches x = 3 and y
// = 16. The outside value 7 also fills the cells. EXPECT is used because ASSERT cannot return from
// a non-void function.
GmMap2<unsigned char> TwoByThree()
{
    GmMap2<unsigned char> map;
    EXPECT_TRUE(map.Init({2.0f, 2.0f}, {-1.0f, 10.0f}, {2, 3}, 7));
    return map;
}

TEST(GmMap2, DefaultGridIsEmptyWithOutsideZero)
{
    const GmMap2<unsigned char> map;
    EXPECT_EQ(map.OutsideValue(), 0);
    EXPECT_FALSE(map.IsInside({0.0f, 0.0f}));
    EXPECT_EQ(map.GetValue({0.0f, 0.0f}), 0);
}

TEST(GmMap2, InitFillsWithTheOutsideValueAndCellsAreRowMajor)
{
    GmMap2<unsigned char> map = TwoByThree();
    EXPECT_EQ(map.GetValue({0.0f, 11.0f}), 7);
    map.SetValue(1, 2, 42);
    // Flat index is y * width + x, here 5, the last of the six cells.
    EXPECT_EQ(map.Cells()[2 * 2 + 1], 42);
    // Cell (1, 2) spans x in [1, 3) and y in [14, 16).
    EXPECT_EQ(map.GetValue({1.0f, 14.0f}), 42);
    // (2.9 + 1) / 2 = 1.95 truncates to column 1, while 0.9 in the next check gives 0.95 and
    // column 0.
    EXPECT_EQ(map.GetValue({2.9f, 15.9f}), 42);
    EXPECT_EQ(map.GetValue({0.9f, 15.0f}), 7);
}

TEST(GmMap2, PointsOutsideGiveTheOutsideValue)
{
    GmMap2<unsigned char> map = TwoByThree();
    // Fills the cells with 1 so that a lookup inside can be told from the outside value 7.
    for (u32 y = 0; y < 3; ++y) {
        for (u32 x = 0; x < 2; ++x) {
            map.SetValue(x, y, 1);
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        GmVec2 point;
        bool inside;
    };
    const Case cases[] = {
        {{-1.0f, 10.0f}, true},
        {{2.99f, 15.99f}, true},
        {{3.0f, 12.0f}, false},   // just past the last column
        {{0.0f, 16.0f}, false},   // just past the last row
        {{-3.5f, 12.0f}, false},  // left of the origin wraps to a huge cell
        {{0.0f, 9.0f}, true},     // (-0.5) truncates to cell 0
        // The modular conversion maps non-finite and huge offsets to 0.
        {{nan, 12.0f}, true},
        {{0.0f, inf}, true},
        {{-1.0e30f, 12.0f}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map.IsInside(c.point), c.inside) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(map.GetValue(c.point), c.inside ? 1 : 7) << c.point.x << ", " << c.point.y;
    }
}

TEST(GmMap2, SetValueOutsideTheGridChangesNothing)
{
    GmMap2<unsigned char> map = TwoByThree();
    // Each coordinate needs its own bound check: (2, 0) has flat index 2, which is a valid cell,
    // namely (0, 1).
    map.SetValue(2, 0, 9);
    map.SetValue(0, 3, 9);
    map.SetValue(0xFFFFFFFFu, 0xFFFFFFFFu, 9);
    for (unsigned char cell : map.Cells()) {
        EXPECT_EQ(cell, 7);
    }
    EXPECT_EQ(map.Cells().size(), 6u);
}

TEST(GmMap2, ReinitReplacesTheGrid)
{
    GmMap2<unsigned char> map = TwoByThree();
    map.SetValue(0, 0, 3);
    // Both the cells and the outside value become 5, so neither the stored 3 nor the former 7 may
    // survive.
    ASSERT_TRUE(map.Init({1.0f, 1.0f}, {0.0f, 0.0f}, {1, 1}, 5));
    EXPECT_EQ(map.GetValue({0.5f, 0.5f}), 5);
    EXPECT_EQ(map.GetValue({1.5f, 0.5f}), 5);
    EXPECT_EQ(map.OutsideValue(), 5);
    EXPECT_EQ(map.Dimensions().x, 1u);
}

}  // namespace gm_map2_test
