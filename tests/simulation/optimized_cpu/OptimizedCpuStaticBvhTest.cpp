/*
 * Tests a bounding volume tree over static boxes and the overlap tests beside it. Entries pair a
 * source index with a box; after a successful build, a query yields a span of the source indices
 * whose boxes it overlaps, which is compared with a brute-force pass over the same boxes. Further
 * cases cover sparse indices, equal centres, touching faces, rounding at node borders, refused
 * input and allocation during queries. The last two tests tie the eight-lane overlap mask to the
 * scalar test, and the scalar test to the reference box test, status flags included.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticBvh.h"

#include "simulation/optimized_cpu/OptimizedCpuStaticBounds.h"
#include "simulation/optimized_cpu/AllocationCounter.h"
#include "simulation/optimized_cpu/BoxFixtures.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace optimized_cpu_static_bvh_test {

using Bvh = OptimizedCpuStaticBvh;
using Span = OptimizedCpuStaticUniformGrid::CandidateSpan;
using optimized_cpu_test::Box;
using optimized_cpu_test::Cube;

// A box's position in the vector becomes its source index, so the tree's answers can be compared
// directly with brute-force results over the same vector.
std::vector<Bvh::Entry> EntriesFor(const std::vector<GmBoxAligned>& boxes)
{
    std::vector<Bvh::Entry> entries;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        entries.push_back({static_cast<u32>(i), boxes[i]});
    }
    return entries;
}

// The span is a pointer and a count; copying it into a vector lets a comparison check members,
// order and duplicates at once. An empty answer has a null pointer and size 0, which still makes a
// valid empty range.
std::vector<u32> Candidates(const Bvh& bvh, const GmBoxAligned& query)
{
    Span span;
    EXPECT_TRUE(bvh.CandidateSpanFor(query, &span));
    return std::vector<u32>(span.data, span.data + span.size);
}

TEST(OptimizedCpuStaticBvh, AnswersExactlyTheBruteForceSetInAscendingOrder)
{
    for (const std::size_t count : {1u, 3u, 4u, 5u, 17u, 600u, 5000u}) {
        SCOPED_TRACE(count);
        const std::vector<GmBoxAligned> boxes = optimized_cpu_test::ScatteredBoxes(count, 100.0f, 4.0f, 21);
        Bvh bvh;
        ASSERT_TRUE(bvh.TryBuild(EntriesFor(boxes), boxes.size()));
        EXPECT_TRUE(bvh.IsAvailable());
        std::mt19937 random(4);
        // Half extents start at zero, so queries range from near points to boxes 40 units wide.
        std::uniform_real_distribution<float> position(-120.0f, 120.0f);
        std::uniform_real_distribution<float> half(0.0f, 20.0f);
        for (int q = 0; q < 400; ++q) {
            const GmBoxAligned query = Box(position(random), position(random), position(random), half(random),
                                           half(random), half(random));
            const std::vector<u32> expected = optimized_cpu_test::BruteForceOverlaps(boxes, query);
            ASSERT_EQ(Candidates(bvh, query), expected);
        }
    }
}

TEST(OptimizedCpuStaticBvh, SourceIndicesNeedNotBeDense)
{
    // Gaps in the index space, and leaves reached out of index order.
    std::vector<Bvh::Entry> entries = {
        {2, Cube(50, 0, 0, 1)}, {9, Cube(-50, 0, 0, 1)}, {10, Cube(49, 0, 0, 1)}, {40, Cube(-49, 0, 0, 1)},
        {41, Cube(0, 0, 0, 60)}, {77, Cube(51, 0, 0, 1)},
    };
    Bvh bvh;
    // The second argument bounds the source indices and does not count the entries: six entries
    // need 78 here because the highest index is 77.
    ASSERT_TRUE(bvh.TryBuild(entries, 78));
    EXPECT_EQ(Candidates(bvh, Box(0, 0, 0, 60, 1, 1)), (std::vector<u32>{2, 9, 10, 40, 41, 77}));
    // The query spans x from 50.4 to 50.6. Entry 2 covers 49 to 51, entry 77 covers 50 to 52 and
    // entry 41 covers -60 to 60, while entry 10 ends at 50 and is left out.
    EXPECT_EQ(Candidates(bvh, Cube(50.5f, 0, 0, 0.1f)), (std::vector<u32>{2, 41, 77}));
}

TEST(OptimizedCpuStaticBvh, IdenticalCentresSplitAtTheMedian)
{
    // With all nine centres equal, no position can separate the boxes, so the build has to divide
    // them by count. Widening box 4 to x from -1 to 3 makes it the single hit for the second
    // query, which covers 2.8 to 3.0, while the others end at 1.5.
    std::vector<GmBoxAligned> boxes(9, Cube(1, 2, 3, 0.5f));
    boxes[4].halfExtents.x = 2.0f;
    Bvh bvh;
    ASSERT_TRUE(bvh.TryBuild(EntriesFor(boxes), boxes.size()));
    EXPECT_EQ(Candidates(bvh, Cube(1, 2, 3, 0.1f)).size(), 9u);
    EXPECT_EQ(Candidates(bvh, Cube(2.9f, 2, 3, 0.1f)), std::vector<u32>{4});
}

TEST(OptimizedCpuStaticBvh, FaceContactIsACandidate)
{
    Bvh bvh;
    ASSERT_TRUE(bvh.TryBuild(EntriesFor({Cube(0, 0, 0, 1), Cube(10, 0, 0, 1)}), 2));
    // The query covers x from 1 to 3 and meets box 0 exactly at its face x = 1; an overlap test
    // with strict comparisons would lose it.
    EXPECT_EQ(Candidates(bvh, Cube(2, 0, 0, 1)), std::vector<u32>{0});
    // The span starts with a bogus pointer and size 5, so a query without hits must overwrite
    // both. Finding nothing still returns true; false is kept for queries that cannot be answered.
    Span span{reinterpret_cast<const u32*>(&bvh), 5};
    ASSERT_TRUE(bvh.CandidateSpanFor(Cube(5, 0, 0, 0.5f), &span));
    EXPECT_EQ(span.size, 0u);
    EXPECT_EQ(span.data, nullptr);
}

TEST(OptimizedCpuStaticBvh, NodeBoxesEncloseBoxesThatFloatsCannotCentre)
{
    // Extremes whose double midpoint and half span are not floats: the
    // node's box must still hold the faces at both ends.
    const std::vector<GmBoxAligned> boxes = {Cube(0x1.000002p20f, 0, 0, 0x1p-4f), Cube(-3.0f, 0, 0, 0x1p-20f),
                                             Cube(7.1f, 1, 1, 0.3f), Cube(0.1f, 0.2f, 0.3f, 0x1p-24f),
                                             Cube(-0x1.fffffep10f, 0, 0, 0.0f), Cube(11.0f, -0.7f, 4.0f, 0.0f)};
    Bvh bvh;
    ASSERT_TRUE(bvh.TryBuild(EntriesFor(boxes), boxes.size()));
    int accepted = 0;
    for (const GmBoxAligned& b : boxes) {
        for (const float side : {-1.0f, 1.0f}) {
            // The face is rounded to float. For the first box, 2^20 + 0.125 plus 0.0625 lies
            // halfway between two floats and rounds up to 2^20 + 0.25 in the default rounding
            // mode, past the exact face.
            const float face = b.center.x + side * b.halfExtents.x;
            for (const float nudge : {0.0f, 1.0f, -1.0f}) {
                const float x = nudge == 0.0f ? face : std::nextafter(face, nudge * 1e30f);
                // A box with zero half extents is a point, placed on the face or one float step to
                // either side. That is where a node box rounded too tightly would drop a hit.
                const GmBoxAligned query = Box(x, b.center.y, b.center.z, 0, 0, 0);
                const std::vector<u32> expected = optimized_cpu_test::BruteForceOverlaps(boxes, query);
                accepted += static_cast<int>(expected.size());
                EXPECT_EQ(Candidates(bvh, query), expected);
            }
        }
    }
    // Six boxes, two sides and three nudges make 36 queries; requiring more than 12 hits in all
    // keeps the comparison from passing on mostly empty answers.
    EXPECT_GT(accepted, 12);
}

TEST(OptimizedCpuStaticBvh, RejectsBadInputAndUnusableQueries)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In order: no entries, an index bound of zero, a bound of 2^32, which no longer fits in 32
    // bits, an index equal to its bound, a repeated index, a NaN centre and a negative half
    // extent.
    const std::vector<std::pair<std::vector<Bvh::Entry>, std::size_t>> bad = {
        {{}, 1},
        {{{0, Cube(0, 0, 0, 1)}}, 0},
        {{{0, Cube(0, 0, 0, 1)}}, 4294967296ull},
        {{{1, Cube(0, 0, 0, 1)}}, 1},
        {{{0, Cube(0, 0, 0, 1)}, {0, Cube(1, 1, 1, 1)}}, 2},
        {{{0, Box(0, nan, 0, 1, 1, 1)}}, 1},
        {{{0, Box(0, 0, 0, 1, -1, 1)}}, 1},
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        Bvh bvh;
        // A good tree is built first, so the checks below show that a failed rebuild also drops
        // the old tree and does not go on answering from it.
        ASSERT_TRUE(bvh.TryBuild({{0, Cube(0, 0, 0, 1)}}, 1));
        EXPECT_FALSE(bvh.TryBuild(bad[i].first, bad[i].second));
        EXPECT_FALSE(bvh.IsAvailable());
        Span span;
        EXPECT_FALSE(bvh.CandidateSpanFor(Cube(0, 0, 0, 1), &span));
    }

    Bvh bvh;
    ASSERT_TRUE(bvh.TryBuild({{0, Cube(0, 0, 0, 1)}}, 1));
    Span span;
    EXPECT_FALSE(bvh.CandidateSpanFor(Cube(0, 0, 0, 1), nullptr));
    EXPECT_FALSE(bvh.CandidateSpanFor(Box(nan, 0, 0, 1, 1, 1), &span));
    EXPECT_FALSE(bvh.CandidateSpanFor(Box(0, 0, 0, 1, 1, -0.5f), &span));
}

TEST(OptimizedCpuStaticBvh, QueriesAllocateNothing)
{
    const std::vector<GmBoxAligned> boxes = optimized_cpu_test::ScatteredBoxes(2000, 100.0f, 3.0f, 8);
    Bvh bvh;
    ASSERT_TRUE(bvh.TryBuild(EntriesFor(boxes), boxes.size()));
    // The probe starts after the build, whose allocations are allowed; only the queries fall
    // within its count.
    const optimized_cpu_test::AllocationProbe probe;
    std::size_t total = 0;
    for (int q = 0; q < 200; ++q) {
        Span span;
        // Query centres run from -100 to 99, and a half extent of 300 reaches every box from each
        // of them. Every answer therefore has all 2000 indices, the largest result this tree can
        // give, and the total is 200 x 2000 = 400000.
        ASSERT_TRUE(bvh.CandidateSpanFor(Cube(static_cast<float>(q - 100), 0, 0, 300.0f), &span));
        total += span.size;
    }
    EXPECT_EQ(probe.Allocations(), 0u);
    EXPECT_EQ(total, 200u * boxes.size());
}

TEST(OptimizedCpuStaticBounds, PacketMaskEqualsTheScalarAnswers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 random(12);
    std::uniform_real_distribution<float> position(-4.0f, 4.0f);
    std::uniform_real_distribution<float> half(0.0f, 2.0f);
    for (int round = 0; round < 2000; ++round) {
        vantorel::simulation::OptimizedCpuStaticBoundsPacket8 packet;
        GmBoxAligned lanes[8];
        for (u32 lane = 0; lane < 8; ++lane) {
            lanes[lane] = Box(position(random), position(random), position(random), half(random), half(random),
                              half(random));
            // The sum moves the NaN through the lanes from round to round: lane 7 in round 4, lane
            // 6 in round 5. In round 0 lane 0 gets both kinds.
            if ((round + lane) % 11 == 0) {
                lanes[lane].center.y = nan;
            }
            if ((round + lane) % 13 == 0) {
                lanes[lane].halfExtents.x = nan;
            }
            packet.SetLane(lane, lanes[lane]);
        }
        GmBoxAligned fixed = Box(position(random), position(random), position(random), half(random), half(random),
                                 half(random));
        if (round % 17 == 0) {
            fixed.center.z = nan;
        }
        // Bit n stands for lane n: overlaps in lanes 0 and 3 alone give 1 + 8 = 9.
        u32 expected = 0;
        for (u32 lane = 0; lane < 8; ++lane) {
            expected |= static_cast<u32>(vantorel::simulation::OptimizedCpuStaticBoundsOverlap(lanes[lane], fixed))
                        << lane;
        }
        ASSERT_EQ(vantorel::simulation::OptimizedCpuStaticBoundsOverlapPacket8(packet, fixed), expected) << round;
    }
}

TEST(OptimizedCpuStaticBounds, ScalarTestIsTheReferenceBoxTestFlagForFlag)
{
    optimized_cpu_test::MxcsrGuard guard;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<GmBoxAligned> boxes = optimized_cpu_test::ScatteredBoxes(300, 5.0f, 3.0f, 2);
    boxes.push_back(Box(nan, 0, 0, 1, 1, 1));
    boxes.push_back(Box(0, 0, nan, 1, 1, 1));
    boxes.push_back(Box(inf, 0, 0, 1, 1, 1));
    boxes.push_back(Box(0, 0, 0, inf, inf, inf));
    // Centre and half extent add up to 6e38, beyond the largest float, so this box can raise
    // overflow; the next one is made of subnormals.
    boxes.push_back(Box(3e38f, -3e38f, 0, 3e38f, 1, 1));
    boxes.push_back(Box(0x1p-140f, 0, 0, 0x1p-140f, 0, 0));
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
        // Each box meets its successor and one of the six awkward boxes at the end, chosen in turn
        // by i % 6.
        for (const std::size_t j : {i + 1, boxes.size() - 1 - i % 6}) {
            for (const unsigned mxcsr : optimized_cpu_test::kPresetMxcsrs) {
                int expected = 0;
                int actual = 0;
                // Equal answers are not enough: arithmetic done on one side only, say on an axis
                // the other skips after a miss, can leave a different status flag behind.
                const unsigned expectedFlags =
                    optimized_cpu_test::FlagsLeftBy(mxcsr, [&] { expected = boxes[i].TestInter(boxes[j]); });
                const unsigned actualFlags = optimized_cpu_test::FlagsLeftBy(mxcsr, [&] {
                    actual = vantorel::simulation::OptimizedCpuStaticBoundsOverlap(boxes[i], boxes[j]);
                });
                ASSERT_EQ(actual, expected) << i << " " << j;
                ASSERT_EQ(actualFlags, expectedFlags) << i << " " << j;
            }
        }
    }
}

}  // namespace optimized_cpu_static_bvh_test
