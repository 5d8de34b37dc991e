/*
 * Builds static uniform grids over small sets of boxes and checks the candidate spans they serve.
 * The tests hand entries to TryBuild with a source count and a cell budget, then read a span
 * through DirectCandidateSpan. A false return means the grid does not serve the query, while a
 * true one with size zero means it has nothing to list there. The randomized test holds the spans
 * against a brute-force search, and the last one counts allocations made while querying.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticUniformGrid.h"

#include "simulation/optimized_cpu/AllocationCounter.h"
#include "simulation/optimized_cpu/BoxFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace optimized_cpu_static_uniform_grid_test {

using Grid = OptimizedCpuStaticUniformGrid;
using optimized_cpu_test::Box;
using optimized_cpu_test::Cube;

// An entry's index is the box's position in the vector, so indices come out ascending and unique,
// which TryBuild insists on.
std::vector<Grid::Entry> EntriesFor(const std::vector<GmBoxAligned>& boxes)
{
    std::vector<Grid::Entry> entries;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        entries.push_back({static_cast<u32>(i), boxes[i]});
    }
    return entries;
}

// Copies the span so it can be compared as a vector. An empty span with a null pointer gives an
// empty vector, since adding zero to null is allowed.
std::vector<u32> Listed(const Grid::CandidateSpan& span)
{
    return std::vector<u32>(span.data, span.data + span.size);
}

TEST(OptimizedCpuStaticUniformGrid, ServesQueriesUpToSixteenBaseCells)
{
    // One box at the origin: base cell 1.0 under a budget of 8, so the
    // coarsest level serves widened half extents up to 16.
    Grid grid;
    ASSERT_TRUE(grid.TryBuild({{0, Cube(0, 0, 0, 0.5f)}}, 1, 8));
    Grid::CandidateSpan span;
    // The two queries bracket the limit: 15.9 still fits under 16 once widened, while 16.0 is
    // already refused.
    EXPECT_TRUE(grid.DirectCandidateSpan(Cube(0, 0, 0, 15.9f), &span));
    EXPECT_EQ(Listed(span), std::vector<u32>{0});
    EXPECT_FALSE(grid.DirectCandidateSpan(Cube(0, 0, 0, 16.0f), &span));

    // A budget of one cell doubles the base until each axis has one cell.
    ASSERT_TRUE(grid.TryBuild({{0, Cube(0, 0, 0, 0.5f)}}, 1, 1));
    // The base cell goes from 1 to 2, so the limit doubles as well, from 16 to 32.
    EXPECT_TRUE(grid.DirectCandidateSpan(Cube(0, 0, 0, 31.9f), &span));
    EXPECT_FALSE(grid.DirectCandidateSpan(Cube(0, 0, 0, 32.0f), &span));
}

TEST(OptimizedCpuStaticUniformGrid, EmptyCellsAndOutsideQueries)
{
    Grid grid;
    ASSERT_TRUE(grid.TryBuild(EntriesFor({Cube(0, 0, 0, 0.5f), Cube(100, 0, 0, 0.5f)}), 2, 1u << 16));
    // The span starts with a bogus pointer and size 99, so the checks below pass only if the query
    // overwrites both fields for an empty cell.
    Grid::CandidateSpan span{reinterpret_cast<const u32*>(&grid), 99};
    ASSERT_TRUE(grid.DirectCandidateSpan(Cube(50, 0, 0, 0.1f), &span));
    EXPECT_EQ(span.size, 0u);
    EXPECT_EQ(span.data, nullptr);
    // Far outside: the nearest boundary cell, which holds the box at 100.
    ASSERT_TRUE(grid.DirectCandidateSpan(Cube(1000, 0, 0, 0.1f), &span));
    EXPECT_EQ(Listed(span), std::vector<u32>{1});
}

TEST(OptimizedCpuStaticUniformGrid, FlatAxisGetsOneCell)
{
    Grid grid;
    // Both boxes have centre 5 and half extent 0 on y, so the grid has no length to divide there.
    // On x they cover -1 to 1 and 2 to 4, and the query from 2.75 to 3.25 meets just the second.
    ASSERT_TRUE(grid.TryBuild(EntriesFor({Box(0, 5, 0, 1, 0, 1), Box(3, 5, 0, 1, 0, 1)}), 2, 64));
    Grid::CandidateSpan span;
    ASSERT_TRUE(grid.DirectCandidateSpan(Cube(3, 5, 0, 0.25f), &span));
    EXPECT_EQ(Listed(span), std::vector<u32>{1});
}

TEST(OptimizedCpuStaticUniformGrid, RejectsBadInputAndLeavesTheGridEmpty)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<Grid::Entry> entries;
        std::size_t sourceCount;
        u32 budget;
    };
    // Each row breaks one precondition of TryBuild. The large source count, 4294967296, is 2 to
    // the power 32, one more than a u32 can hold.
    const std::vector<Case> cases = {
        {"no entries", {}, 1, 8},
        {"zero source count", {{0, Cube(0, 0, 0, 1)}}, 0, 8},
        {"zero budget", {{0, Cube(0, 0, 0, 1)}}, 1, 0},
        {"source count too large", {{0, Cube(0, 0, 0, 1)}}, 4294967296ull, 8},
        {"index equal to source count", {{1, Cube(0, 0, 0, 1)}}, 1, 8},
        {"repeated index", {{0, Cube(0, 0, 0, 1)}, {0, Cube(1, 0, 0, 1)}}, 2, 8},
        {"descending index", {{1, Cube(0, 0, 0, 1)}, {0, Cube(1, 0, 0, 1)}}, 2, 8},
        {"NaN centre", {{0, Box(nan, 0, 0, 1, 1, 1)}}, 1, 8},
        {"infinite extent", {{0, Box(0, 0, 0, 1, inf, 1)}}, 1, 8},
        {"negative extent", {{0, Box(0, 0, 0, 1, 1, -1)}}, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid;
        // A good build comes first, so the failed one has something to discard. The final query
        // lies inside this box and would be served if the old grid survived.
        ASSERT_TRUE(grid.TryBuild({{0, Cube(0, 0, 0, 1)}}, 1, 8));
        EXPECT_FALSE(grid.TryBuild(c.entries, c.sourceCount, c.budget));
        Grid::CandidateSpan span;
        EXPECT_FALSE(grid.DirectCandidateSpan(Cube(0, 0, 0, 0.1f), &span));
    }
}

TEST(OptimizedCpuStaticUniformGrid, RefusesUnusableQueries)
{
    Grid grid;
    ASSERT_TRUE(grid.TryBuild({{0, Cube(0, 0, 0, 1)}}, 1, 8));
    Grid::CandidateSpan span;
    EXPECT_FALSE(grid.DirectCandidateSpan(Cube(0, 0, 0, 0.1f), nullptr));
    EXPECT_FALSE(grid.DirectCandidateSpan(Box(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 1, 1), &span));
    EXPECT_FALSE(grid.DirectCandidateSpan(Box(0, 0, 0, 1, -1, 1), &span));
    EXPECT_FALSE(grid.DirectCandidateSpan(Box(0, 0, 0, 1, 1, std::numeric_limits<float>::infinity()), &span));
}

TEST(OptimizedCpuStaticUniformGrid, ListsEveryOverlapInAscendingOrder)
{
    const std::vector<GmBoxAligned> boxes = optimized_cpu_test::ScatteredBoxes(3000, 200.0f, 3.0f, 5);
    Grid grid;
    ASSERT_TRUE(grid.TryBuild(EntriesFor(boxes), boxes.size(), 65536));
    std::mt19937 random(9);
    std::uniform_real_distribution<float> position(-260.0f, 260.0f);
    std::uniform_real_distribution<float> half(0.0f, 40.0f);
    int served = 0;
    for (int q = 0; q < 3000; ++q) {
        // Some queries touch a box exactly on a face.
        GmBoxAligned query = Box(position(random), position(random), position(random), half(random), half(random),
                                 half(random));
        // Placing the centre 0.5 beyond the target's +x face with a half extent of 0.5 makes the
        // faces meet. For a target at x 10 with half extent 2, the query is centred at 12.5 and
        // starts at 12, up to rounding.
        if (q % 5 == 0) {
            const GmBoxAligned& target = boxes[static_cast<std::size_t>(q) % boxes.size()];
            query = Box(target.center.x + target.halfExtents.x + 0.5f, target.center.y, target.center.z, 0.5f,
                        0.5f, 0.5f);
        }
        Grid::CandidateSpan span;
        // A refusal is allowed here, so the count of served queries is checked at the end to keep
        // the test from passing on refusals alone.
        if (!grid.DirectCandidateSpan(query, &span)) {
            continue;
        }
        ++served;
        const std::vector<u32> listed = Listed(span);
        // Finding no neighbour pair with left >= right proves strictly ascending order without
        // duplicates. The binary search below also depends on that order.
        ASSERT_TRUE(std::adjacent_find(listed.begin(), listed.end(), std::greater_equal<u32>()) == listed.end());
        // The span may list boxes that do not overlap the query; what it may not do is miss one
        // that does.
        for (const u32 index : optimized_cpu_test::BruteForceOverlaps(boxes, query)) {
            ASSERT_TRUE(std::binary_search(listed.begin(), listed.end(), index)) << "query " << q << " lost " << index;
        }
    }
    EXPECT_GT(served, 1000);
}

TEST(OptimizedCpuStaticUniformGrid, QueriesAllocateNothing)
{
    const std::vector<GmBoxAligned> boxes = optimized_cpu_test::ScatteredBoxes(500, 50.0f, 2.0f, 3);
    Grid grid;
    ASSERT_TRUE(grid.TryBuild(EntriesFor(boxes), boxes.size(), 4096));
    // Created after the build, so that the grid's own storage stays out of the count. The loop
    // sums sizes rather than calling Listed, whose vector would allocate.
    const optimized_cpu_test::AllocationProbe probe;
    std::size_t total = 0;
    for (int q = 0; q < 200; ++q) {
        Grid::CandidateSpan span;
        if (grid.DirectCandidateSpan(Cube(static_cast<float>(q % 50), 0, 0, 1.0f), &span)) {
            total += span.size;
        }
    }
    EXPECT_EQ(probe.Allocations(), 0u);
    // Shows that the loop really received candidates and did not stay allocation-free by being
    // refused throughout.
    EXPECT_GT(total, 0u);
}

}  // namespace optimized_cpu_static_uniform_grid_test
