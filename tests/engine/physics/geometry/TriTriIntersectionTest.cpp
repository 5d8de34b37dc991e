/*
 * Checks the pieces of a triangle-triangle test: the interval in which a triangle crosses the
 * other's plane, the overlap of two such intervals, and the flat test for triangles in one plane.
 * An interval stores a base and two ends as delta and scale, each end being base + delta / scale,
 * so building it needs no division. The coplanar flag marks a triangle lying wholly in the plane.
 * The flat test drops one axis and works with edge crossings and points inside in the other two.
 */
#include "engine/physics/geometry/TriTriIntersection.h"

#include "support/math/GmBits.h"

#include <gtest/gtest.h>

namespace tri_tri_intersection_test {

using gm_test::Bits;

// Comparing bits also tells 0.0f from -0.0f, so the expected rows must carry the right sign of
// zero.
void ExpectInterval(const TriTriInterval& actual, const TriTriInterval& expected)
{
    EXPECT_EQ(Bits(actual.base), Bits(expected.base));
    EXPECT_EQ(Bits(actual.delta0), Bits(expected.delta0));
    EXPECT_EQ(Bits(actual.delta1), Bits(expected.delta1));
    EXPECT_EQ(Bits(actual.scale0), Bits(expected.scale0));
    EXPECT_EQ(Bits(actual.scale1), Bits(expected.scale1));
    EXPECT_EQ(actual.coplanar, expected.coplanar);
}

// p0 to p2 are positions along a line and d0 to d2 signed distances from the plane. With vertex 2
// alone, the first end is 4 + 3 / -2 = 2.5: halfway between 4 and 1, as the distances -1 and 1
// demand. A base lying on the plane gives zero deltas, so both ends fall on it.
TEST(TriTriInterval, TheVertexAloneOnItsSideIsTheBase)
{
    const float p0 = 1.0f;
    const float p1 = 2.0f;
    const float p2 = 4.0f;
    struct Case {
        const char* name;
        float d0, d1, d2;
        TriTriInterval expected;
    };
    const Case cases[] = {
        // Vertices 0 and 1 on one side: vertex 2 is the base.
        {"vertex 2 alone", 1.0f, 2.0f, -1.0f, {p2, -1.0f * (p0 - p2), -1.0f * (p1 - p2), -1.0f - 1.0f, -1.0f - 2.0f, 0}},
        {"vertex 1 alone", 1.0f, -2.0f, 3.0f, {p1, -2.0f * (p0 - p1), -2.0f * (p2 - p1), -2.0f - 1.0f, -2.0f - 3.0f, 0}},
        {"vertex 0 alone", -1.0f, 2.0f, 3.0f, {p0, (p1 - p0) * -1.0f, (p2 - p0) * -1.0f, -1.0f - 2.0f, -1.0f - 3.0f, 0}},
        // Vertex 0 on the plane, the others on one side.
        {"vertex 0 on the plane", 0.0f, 2.0f, 3.0f, {p0, 0.0f, 0.0f, -2.0f, -3.0f, 0}},
        // Vertex 0 on the plane, vertex 1 too: vertex 2 decides.
        {"only vertex 2 off", 0.0f, 0.0f, 3.0f, {p2, 3.0f * (p0 - p2), 3.0f * (p1 - p2), 3.0f, 3.0f, 0}},
        {"only vertex 1 off", 0.0f, 5.0f, 0.0f, {p1, 5.0f * (p0 - p1), 5.0f * (p2 - p1), 5.0f, 5.0f, 0}},
        {"all on the plane", 0.0f, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectInterval(TriTriInterval::BuildNoDiv(p0, p1, p2, c.d0, c.d1, c.d2), c.expected);
    }
}

TEST(TriTriInterval, TouchingIntervalsOverlap)
{
    // [1, 2] against [2, 3] and [2.5, 3], all as plain fractions.
    const TriTriInterval a{1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0};
    const TriTriInterval touching{2.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0};
    const TriTriInterval apart{2.5f, 0.0f, 0.5f, 1.0f, 1.0f, 0};
    EXPECT_EQ(a.OverlapsScaled(touching), 1);
    EXPECT_EQ(touching.OverlapsScaled(a), 1);
    EXPECT_EQ(a.OverlapsScaled(apart), 0);
    // Negative denominators turn the ends around; the order is fixed up.
    const TriTriInterval reversed{2.0f, -0.5f, 0.5f, -1.0f, -1.0f, 0};
    EXPECT_EQ(a.OverlapsScaled(reversed), 1);
}

TEST(CoplanarTriTri, ProjectionDropsTheDominantAxis)
{
    struct Case {
        GmVec3 n;
        GmAxis u;
        GmAxis v;
    };
    // On a tie x gives way: (1, 0, 1) drops z and (1, 1, 0) drops y. A zero normal drops y as
    // well, so a degenerate triangle still gets a projection.
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, GmAxis::X, GmAxis::Z}, {{1.0f, 0.0f, 0.0f}, GmAxis::Y, GmAxis::Z},
        {{0.0f, 0.0f, 1.0f}, GmAxis::X, GmAxis::Y}, {{1.0f, 0.0f, 1.0f}, GmAxis::X, GmAxis::Y},
        {{1.0f, 1.0f, 0.0f}, GmAxis::X, GmAxis::Z}, {{0.0f, 0.0f, 0.0f}, GmAxis::X, GmAxis::Z},
    };
    for (const Case& c : cases) {
        const CoplanarTriTriProjection projection = CoplanarTriTriProjection::FromNormal(c.n);
        EXPECT_EQ(projection.axisU, c.u) << c.n.x << " " << c.n.y << " " << c.n.z;
        EXPECT_EQ(projection.axisV, c.v) << c.n.x << " " << c.n.y << " " << c.n.z;
    }
}

TEST(CoplanarTriTri, EdgesThatTouchIntersectButCollinearOnesDoNot)
{
    const CoplanarTriTriProjection xz{GmAxis::X, GmAxis::Z};
    EXPECT_TRUE(xz.EdgeEdgeIntersectsInclusive({0, 0, 0}, {2, 0, 2}, {0, 0, 2}, {2, 0, 0}));
    EXPECT_TRUE(xz.EdgeEdgeIntersectsInclusive({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 5}));
    EXPECT_FALSE(xz.EdgeEdgeIntersectsInclusive({0, 0, 0}, {1, 0, 0}, {1.5f, 0, -1}, {1.5f, 0, 1}));
    // These edges lie on one line and even overlap, yet count as not intersecting; parallel edges
    // are left to the other checks.
    EXPECT_FALSE(xz.EdgeEdgeIntersectsInclusive({0, 0, 0}, {0, 0, 1}, {0, 0, 0.2f}, {0, 0, 0.8f}));
    EXPECT_TRUE(xz.PointStrictlyInsideTri({0.2f, 0, 0.2f}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}));
    // The point lies on the edge from (0, 0, 0) to (1, 0, 0), and the border is not inside.
    EXPECT_FALSE(xz.PointStrictlyInsideTri({0.5f, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}));
}

TEST(CoplanarTriTri, SharedVertexAndContainment)
{
    const GmVec3 up{0.0f, 1.0f, 0.0f};
    // Sharing only the vertex (1, 0, 0).
    EXPECT_EQ(GmCoplanarTriTri(up, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, -1}), 1);
    // One strictly inside the other, in either order.
    EXPECT_EQ(GmCoplanarTriTri(up, {0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {0.5f, 0, 0.5f}, {0.5f, 0, 1}, {1, 0, 0.5f}), 1);
    // The edges of nested triangles never meet, so only a point test can find them, and it has to
    // be tried both ways because either triangle may be the inner one.
    EXPECT_EQ(GmCoplanarTriTri(up, {0.5f, 0, 0.5f}, {0.5f, 0, 1}, {1, 0, 0.5f}, {0, 0, 0}, {0, 0, 4}, {4, 0, 0}), 1);
    // Apart.
    EXPECT_EQ(GmCoplanarTriTri(up, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {3, 0, 3}, {3, 0, 4}, {4, 0, 3}), 0);
}

}  // namespace tri_tri_intersection_test
