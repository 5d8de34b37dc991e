/*
 * Compares the lane forms of two box tests, overlap of two boxes and containment in a set of
 * faces, with plain scalar answers. A seeded source supplies pairs of boxes, some with awkward
 * floats in them; each query is turned into lanes in two ways, and both must give the scalar
 * verdict. The random tests also count the positive verdicts, so that a run in which nearly every
 * case falls on one side fails. The last test pins down touching faces, faces moved by one float
 * step and NaNs.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticBoundsLanes.h"

#include "simulation/optimized_cpu/OptimizedCpuNativeBinary32MeshQueries.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBounds.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace optimized_cpu_static_bounds_lanes_test {

using vantorel::simulation::OptimizedCpuBoundsIntersect;
using vantorel::simulation::OptimizedCpuBoxFaces;
using vantorel::simulation::OptimizedCpuBoxLanesOf;
using vantorel::simulation::OptimizedCpuBoxLanesOfJustStored;
using vantorel::simulation::OptimizedCpuStaticBoundsOverlap;

// Boxes near one another, one float in three replaced by an awkward
// encoding (NaNs, infinities, subnormals, the range's edges), so that every
// axis, the x axis the fourth lane repeats included, decides some cases.
class BoxSource {
public:
    explicit BoxSource(std::uint32_t seed) : random_(seed)
    {
        // The fixed awkward encodings are joined by 32 random bit patterns from the same seed, so
        // a failing case number can be reproduced from the seed alone.
        encodings_ = optimized_cpu_test::AdversarialFloatEncodings();
        const std::vector<std::uint32_t> more = optimized_cpu_test::RandomFloatEncodings(32, seed);
        encodings_.insert(encodings_.end(), more.begin(), more.end());
    }

    GmBoxAligned Next()
    {
        std::uniform_real_distribution<float> center(-2.0f, 2.0f);
        std::uniform_real_distribution<float> extent(0.0f, 1.5f);
        GmBoxAligned box = GmBoxAligned::FromCenterHalfExtents({center(random_), center(random_), center(random_)},
                                                               {extent(random_), extent(random_), extent(random_)});
        // The index runs over the box as six consecutive floats: 0 to 2 are the centre's x, y and
        // z, 3 to 5 the half extents'. This relies on the two vectors lying next to each other
        // without padding.
        if (random_() % 3 == 0) {
            std::uniform_int_distribution<std::size_t> which(0, encodings_.size() - 1);
            (&box.center.x)[random_() % 6] = std::bit_cast<float>(encodings_[which(random_)]);
        }
        return box;
    }

private:
    std::mt19937 random_;
    std::vector<std::uint32_t> encodings_;
};

TEST(OptimizedCpuStaticBoundsLanes, BoundsMeetExactlyWhereTheScalarTestSaysSo)
{
    BoxSource boxes(7);
    int meeting = 0;
    for (int i = 0; i < 20000; ++i) {
        const GmBoxAligned query = boxes.Next();
        const GmBoxAligned candidate = boxes.Next();
        const bool expected = NativeBinary32BoundsIntersect(query, candidate);
        // The static walk's own test answers the same, the query as the moving box.
        ASSERT_EQ(OptimizedCpuStaticBoundsOverlap(query, candidate) != 0, expected) << "case " << i;
        ASSERT_EQ(OptimizedCpuBoundsIntersect(OptimizedCpuBoxLanesOf(query), candidate), expected) << "case " << i;
        ASSERT_EQ(OptimizedCpuBoundsIntersect(OptimizedCpuBoxLanesOfJustStored(query), candidate), expected)
            << "case " << i;
        meeting += expected ? 1 : 0;
    }
    // Between a tenth and nine tenths of the 20000 pairs must meet; otherwise a test that gave one
    // constant answer could nearly pass.
    EXPECT_GT(meeting, 2000);
    EXPECT_LT(meeting, 18000);
}

TEST(OptimizedCpuStaticBoundsLanes, FacesHoldExactlyTheBoxesInsideThem)
{
    BoxSource boxes(11);
    int held = 0;
    for (int i = 0; i < 20000; ++i) {
        const GmBoxAligned outer = boxes.Next();
        // Per axis the faces lie two units beyond the outer box: centre 1 with half extent 0.5
        // gives low = -1.5 and high = 3.5.
        const GmVec3& c = outer.center;
        const GmVec3& h = outer.halfExtents;
        // Wider than most inner boxes, so that many lie inside.
        const GmVec3 low{c.x - h.x - 2.0f, c.y - h.y - 2.0f, c.z - h.z - 2.0f};
        const GmVec3 high{c.x + h.x + 2.0f, c.y + h.y + 2.0f, c.z + h.z + 2.0f};
        OptimizedCpuBoxFaces faces;
        faces.Keep(low, high);
        GmBoxAligned inner = boxes.Next();
        inner.halfExtents = {0.5f * inner.halfExtents.x, 0.5f * inner.halfExtents.y, 0.5f * inner.halfExtents.z};
        const GmVec3& ic = inner.center;
        const GmVec3& ih = inner.halfExtents;
        // Each comparison is written so that it must hold for the box to be inside. A NaN makes
        // its comparison false and so the whole answer false; the negated form, "not below low",
        // would let NaNs in.
        const bool expected = ic.x - ih.x >= low.x && ic.x + ih.x <= high.x && ic.y - ih.y >= low.y
                           && ic.y + ih.y <= high.y && ic.z - ih.z >= low.z && ic.z + ih.z <= high.z;
        ASSERT_EQ(faces.Hold(OptimizedCpuBoxLanesOf(inner)), expected) << "case " << i;
        ASSERT_EQ(faces.Hold(OptimizedCpuBoxLanesOfJustStored(inner)), expected) << "case " << i;
        held += expected ? 1 : 0;
    }
    EXPECT_GT(held, 2000);
    EXPECT_LT(held, 18000);
}

// Touching faces count as inside; faces drawn in by the least step on any
// side, or a NaN anywhere in the box, leave it outside.
TEST(OptimizedCpuStaticBoundsLanes, FacesHoldTouchingBoxesButNotOnesPastThem)
{
    // Faces 0 to 1, 2 and 3, each met exactly.
    const GmBoxAligned box = GmBoxAligned::FromCenterHalfExtents({0.5f, 1.0f, 1.5f}, {0.5f, 1.0f, 1.5f});
    const GmVec3 low{0.0f, 0.0f, 0.0f};
    const GmVec3 high{1.0f, 2.0f, 3.0f};
    OptimizedCpuBoxFaces touching;
    touching.Keep(low, high);
    EXPECT_TRUE(touching.Hold(OptimizedCpuBoxLanesOf(box)));
    for (int axis = 0; axis < 3; ++axis) {
        // The least float above zero is the subnormal 2^-149, so this case counts on subnormals
        // not being read as zero.
        GmVec3 raisedLow = low;
        (&raisedLow.x)[axis] = std::nextafter(0.0f, 1.0f);
        OptimizedCpuBoxFaces faces;
        faces.Keep(raisedLow, high);
        EXPECT_FALSE(faces.Hold(OptimizedCpuBoxLanesOf(box))) << "low face " << axis;
        GmVec3 loweredHigh = high;
        (&loweredHigh.x)[axis] = std::nextafter((&high.x)[axis], 0.0f);
        // The unchanged low goes back in together with the lowered high, so only the high face can
        // refuse the box; for axis 0 it drops from 1 to 1 - 2^-24.
        faces.Keep(low, loweredHigh);
        EXPECT_FALSE(faces.Hold(OptimizedCpuBoxLanesOf(box))) << "high face " << axis;
    }
    // The same box was held by these faces above, so the single NaN, in the centre for 0 to 2 and
    // in the half extents for 3 to 5, is all that can turn the answer.
    for (int value = 0; value < 6; ++value) {
        GmBoxAligned unordered = box;
        (&unordered.center.x)[value] = std::numeric_limits<float>::quiet_NaN();
        EXPECT_FALSE(touching.Hold(OptimizedCpuBoxLanesOf(unordered))) << "NaN at " << value;
        EXPECT_FALSE(touching.Hold(OptimizedCpuBoxLanesOfJustStored(unordered))) << "NaN at " << value;
    }
}

}  // namespace optimized_cpu_static_bounds_lanes_test
