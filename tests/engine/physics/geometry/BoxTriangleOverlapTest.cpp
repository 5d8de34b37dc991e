#include "engine/physics/geometry/BoxTriangleOverlap.h"

#include <gtest/gtest.h>

namespace box_triangle_overlap_test {

TEST(BoxTriangleOverlap, EachFamilyOfAxesSeparates)
{
    const GmVec3 h{1.0f, 1.0f, 1.0f};
    struct Case {
        const char* name;
        GmVec3 a;
        GmVec3 b;
        GmVec3 c;
        bool overlaps;
    };
    const Case cases[] = {
        {"inside", {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, -0.5f}, {0.0f, 0.0f, 0.5f}, true},
        {"crossing a face", {-3.0f, 0.5f, -3.0f}, {3.0f, 0.5f, -3.0f}, {0.0f, 0.5f, 3.0f}, true},
        {"touching a face", {1.0f, -3.0f, -3.0f}, {1.0f, 3.0f, -3.0f}, {1.0f, 0.0f, 3.0f}, true},
        {"beyond a box axis", {1.5f, -3.0f, -3.0f}, {1.5f, 3.0f, -3.0f}, {1.5f, 0.0f, 3.0f}, false},
        // Every box axis overlaps; the triangle's tilted plane passes the
        // corner (1, 1, 1) by.
        {"beyond the plane", {3.0f, 0.9f, 0.9f}, {0.9f, 3.0f, 0.9f}, {0.9f, 0.9f, 3.0f}, false},
        // In the plane z = 0 just past the box's edge x = y = 1: only the
        // cross axis of the first edge with z separates.
        {"beyond an edge axis", {0.5f, 1.6f, 0.0f}, {1.6f, 0.5f, 0.0f}, {1.6f, 1.6f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OverlapsTriangleInLocalSpaceForGmSurf(h, c.a, c.b, c.c), c.overlaps) << c.name;
    }
}

TEST(BoxTriangleOverlap, PlaneAndAxisPieces)
{
    const GmVec3 h{1.0f, 1.0f, 1.0f};
    EXPECT_TRUE(TrianglePlaneOverlapsForGmSurf(h, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}));
    EXPECT_FALSE(TrianglePlaneOverlapsForGmSurf(h, {0.0f, 1.01f, 0.0f}, {0.0f, 1.0f, 0.0f}));
    // A zero normal: every corner gives 0 against the plane distance 0.
    EXPECT_TRUE(TrianglePlaneOverlapsForGmSurf(h, {5.0f, 5.0f, 5.0f}, {0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(TriangleAxisOverlapsForGmSurf(h, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.0f},
                                               {-1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(TriangleAxisOverlapsForGmSurf(h, {1.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.0f},
                                              {1.0f, 0.0f, 0.0f}));
}

}  // namespace box_triangle_overlap_test
