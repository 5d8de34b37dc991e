/*
 * Compares a memo that keeps a candidate list from one query to the next with a sidecar asked
 * directly each time. The memo stores the faces of the box its list was made for, reuses the list
 * while a query box lies inside them, and otherwise turns to the sidecar passed in. The two lists
 * may differ in length, so both go through Tested and only the triangles that overlap the query
 * box are compared. Copies of the memo serve as snapshots for telling reuse from a new list.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSpanMemo.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/optimized_cpu/OptimizedCpuNativeBinary32MeshQueries.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace optimized_cpu_static_mesh_triangle_span_memo_test {

using dodo::simulation::DeterministicExecutionScope;
using Memo = OptimizedCpuStaticMeshTriangleSpanMemo;
using Sidecar = OptimizedCpuStaticMeshTriangleSidecar;
using Span = OptimizedCpuStaticUniformGrid::CandidateSpan;

// The triangles a query tests: the candidates its own box overlaps.
std::vector<u32> Tested(const Sidecar& sidecar, const GmBoxAligned& box, const Span& span)
{
    std::vector<u32> tested;
    for (std::size_t k = 0; k < span.size; ++k) {
        // Span entries are posting numbers, so they have to be resolved through the same sidecar
        // that the span was made for.
        const OptimizedCpuStaticMeshDirectTrianglePosting& posting = sidecar.DirectTriangleAt(span.data[k]);
        // Drops the extra candidates that a list made for a wider box brings along. The order of
        // the span is kept, so comparing two results also compares their order.
        if (NativeBinary32BoundsIntersect(box, posting.bounds)) {
            tested.push_back(posting.triangleIndex);
        }
    }
    return tested;
}

GmBoxAligned Around(float x, float y, float z, float radius)
{
    // The radius is a half extent on all three axes: Around(6, 0, 6, 0.25) covers 5.75 to 6.25 in
    // x and z, and -0.25 to 0.25 in y.
    return GmBoxAligned::FromCenterHalfExtents({x, y, z}, {radius, radius, radius});
}

// A shape crossing a fine grid in small steps and a few jumps: the
// memo's list tests exactly the triangles the sidecar's own list tests, and
// most steps reuse the kept list.
TEST(OptimizedCpuStaticMeshTriangleSpanMemo, TestsTheSidecarsTrianglesAlongACrossing)
{
    DeterministicExecutionScope scope;
    const GmSurfMesh mesh = physics_support::FlatGrid(96, 96, 0.5f);
    Sidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(mesh));
    Memo memo;
    u32 reused = 0;
    u32 touching = 0;
    const u32 steps = 400;
    for (u32 i = 0; i < steps; ++i) {
        SCOPED_TRACE(i);
        const float t = static_cast<float>(i);
        // Mostly along z, sideways on x now and then.
        float x = 24.0f + 0.5f * std::sin(0.05f * t);
        // Advances 0.1 a step, from 4.0 at the first step to 43.9 at the last.
        const float z = 4.0f + 0.1f * t;
        // Steps 0, 97, 194, 291 and 388 are pushed sideways by 3 for that step alone, so the query
        // jumps out and then back again.
        if (i % 97 == 0) {
            x += 3.0f;
        }
        // The radius stays between 0.15 and 0.35 while y stays within 0.05 of zero, so the box
        // straddles the plane y = 0 at every step.
        const GmBoxAligned box = Around(x, 0.05f * std::sin(0.2f * t), z, 0.25f + 0.1f * std::sin(0.07f * t));
        // Copied before the query, because CandidateSpan may replace the stored faces.
        const Memo before = memo;
        Span expected;
        ASSERT_TRUE(sidecar.DirectCandidateTriangleSpan(box, &expected));
        Span kept;
        ASSERT_TRUE(memo.CandidateSpan(sidecar, box, &kept));
        const std::vector<u32> tested = Tested(sidecar, box, kept);
        EXPECT_EQ(tested, Tested(sidecar, box, expected));
        // Two empty lists would also compare equal, so steps that really touch triangles are
        // counted and must exceed 200 of the 400.
        touching += tested.empty() ? 0 : 1;
        // An unchanged low x face and high z face stand for an unchanged box. Requiring
        // before.kept leaves out steps that had no list to reuse.
        reused += before.kept && memo.faces.low[0] == before.faces.low[0] && memo.faces.high[2] == before.faces.high[2] ? 1 : 0;
    }
    EXPECT_GT(touching, steps / 2);
    EXPECT_GT(reused, steps / 2);
}

// A box that stays inside the kept box, touching faces included, reuses
// it; leaving it by the smallest amount on any side makes a new one.
TEST(OptimizedCpuStaticMeshTriangleSpanMemo, KeepsItsBoxOnlyWhileTheQueryBoxLiesInside)
{
    DeterministicExecutionScope scope;
    const GmSurfMesh mesh = physics_support::FlatGrid(24, 24, 0.5f);
    Sidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(mesh));
    const float r = 0.25f;
    const GmBoxAligned first = Around(6.0f, 0.0f, 6.0f, r);
    struct Case {
        const char* name;
        // Points into the moved box below, so one assignment through it shifts a single axis of
        // the query.
        float* coordinate;
        float target;
        bool kept;
    };
    Memo memo;
    Span span;
    ASSERT_TRUE(memo.CandidateSpan(sidecar, first, &span));
    ASSERT_TRUE(memo.kept);
    const Memo made = memo;
    GmBoxAligned moved = first;
    // A centre target is a kept face less or plus the radius. With a high x face at 7.0, a centre
    // of 6.75 puts the query's side right on that face, and nextafter picks the neighbouring float
    // beyond it.
    const Case cases[] = {
        {"touching the high x face", &moved.center.x, made.faces.high[0] - r, true},
        {"past the high x face", &moved.center.x, std::nextafter(made.faces.high[0] - r, 100.0f), false},
        {"touching the low x face", &moved.center.x, made.faces.low[0] + r, true},
        {"past the low x face", &moved.center.x, std::nextafter(made.faces.low[0] + r, -100.0f), false},
        {"touching the low y face", &moved.center.y, made.faces.low[1] + r, true},
        {"past the low y face", &moved.center.y, std::nextafter(made.faces.low[1] + r, -100.0f), false},
        {"past the high z face", &moved.center.z, std::nextafter(made.faces.high[2] - r, 100.0f), false},
        {"a NaN", &moved.center.z, std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are put back for each case, since a query that leaves the box changes the memo and
        // the previous case shifted one axis. Assigning to moved keeps the case pointers valid.
        memo = made;
        moved = first;
        *c.coordinate = c.target;
        Span expected;
        const bool direct = sidecar.DirectCandidateTriangleSpan(moved, &expected);
        ASSERT_EQ(memo.CandidateSpan(sidecar, moved, &span), direct);
        // The spans are read only after a success; on failure the matching return values are the
        // whole check.
        if (direct) {
            EXPECT_EQ(Tested(sidecar, moved, span), Tested(sidecar, moved, expected));
        }
        // Reuse means that the flag is still set and all eight face lanes are equal; a dropped
        // list fails the first part, a box made anew the second.
        bool same = memo.kept;
        for (int lane = 0; lane < 4; ++lane) {
            same = same && memo.faces.low[lane] == made.faces.low[lane] && memo.faces.high[lane] == made.faces.high[lane];
        }
        EXPECT_EQ(same, c.kept);
    }
}

// Where rounding could outgrow the margin (a query box or a mesh's
// triangles past their limits) or the box is not a number, nothing is kept
// and the answer is the sidecar's own.
TEST(OptimizedCpuStaticMeshTriangleSpanMemo, KeepsNothingPastTheMagnitudeLimitsOrForANaN)
{
    DeterministicExecutionScope scope;
    const GmSurfMesh fine = physics_support::FlatGrid(4, 4, 40000.0f);
    const GmSurfMesh vast = physics_support::FlatGrid(2, 2, 600000.0f);
    Sidecar fineSidecar;
    Sidecar vastSidecar;
    ASSERT_TRUE(fineSidecar.TryBuild(fine));
    ASSERT_TRUE(vastSidecar.TryBuild(vast));
    struct Case {
        const char* name;
        const Sidecar* sidecar;
        GmBoxAligned box;
        bool kept;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first two rows differ only in centre x, 60000 against 70000, so the query limit lies
    // between them. The third uses a small box near the origin, which leaves the mesh's own size
    // as the reason for keeping nothing.
    const Case cases[] = {
        {"within both limits", &fineSidecar, Around(60000.0f, 0.0f, 60000.0f, 1.0f), true},
        {"a query past its limit", &fineSidecar, Around(70000.0f, 0.0f, 60000.0f, 1.0f), false},
        {"a mesh past its limit", &vastSidecar, Around(100.0f, 0.0f, 100.0f, 1.0f), false},
        {"a NaN centre", &fineSidecar, Around(nan, 0.0f, 100.0f, 1.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new memo for each case, so its flag reflects this one query.
        Memo memo;
        Span span;
        Span expected;
        const bool direct = c.sidecar->DirectCandidateTriangleSpan(c.box, &expected);
        ASSERT_EQ(memo.CandidateSpan(*c.sidecar, c.box, &span), direct);
        // Keeping nothing is not a failure: the return value and the tested triangles still match
        // the sidecar's.
        EXPECT_EQ(memo.kept, c.kept);
        if (direct) {
            EXPECT_EQ(Tested(*c.sidecar, c.box, span), Tested(*c.sidecar, c.box, expected));
        }
    }
}

}  // namespace optimized_cpu_static_mesh_triangle_span_memo_test
