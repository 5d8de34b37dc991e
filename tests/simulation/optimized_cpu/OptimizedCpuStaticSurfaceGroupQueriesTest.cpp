#include "simulation/optimized_cpu/OptimizedCpuBoundedBroadPhase.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformCache.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/optimized_cpu/StaticSceneFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace optimized_cpu_static_surface_group_queries_test {

using Group = OptimizedCpuStaticSurfaceTransformGroup;
using Span = Group::TemporalCandidateSpan;
using optimized_cpu_test::StaticScene;
using optimized_cpu_test::UnitBoxSolid;
using physics_support::Translation;

// The unit boxes of these scenes reach 1 either side of their centres: a
// box at Margin keeps inside the validity box made at the origin, and the
// one made for it just reaches a record at Beyond.
constexpr float Margin = Group::TemporalValidityMargin;
constexpr float Beyond = 2.0f * Margin + 2.0f;

GmBoxAligned BoxAt(float x, float halfExtent = 1.0f)
{
    return {{x, 0.0f, 0.0f}, {halfExtent, halfExtent, halfExtent}};
}

TEST(OptimizedCpuBoundedBroadPhase, BoundedValuesAreZeroOrOfModerateMagnitude)
{
    const float below = std::nextafter(std::ldexp(1.0f, 61), 0.0f);
    struct Case {
        float value;
        bool bounded;
    };
    const Case cases[] = {
        {0.0f, true},
        {-0.0f, true},
        {1.0f, true},
        {-3.5e7f, true},
        {std::ldexp(1.0f, -60), true},
        {std::ldexp(1.0f, -61), false},
        {below, true},
        {-below, true},
        {std::ldexp(1.0f, 61), false},
        {std::numeric_limits<float>::denorm_min(), false},
        {std::numeric_limits<float>::infinity(), false},
        {-std::numeric_limits<float>::infinity(), false},
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(optimized_cpu_bounded_broad_phase::IsBoundedFloat(c.value), c.bounded)
            << std::hex << std::bit_cast<u32>(c.value);
    }
}

// A static group of boxes at the given x positions, cached.
class GroupQueries : public ::testing::Test {
protected:
    void Build(const std::vector<float>& positions)
    {
        for (const float x : positions) {
            scene.Add(solid.Get(), Translation(x, 0.0f, 0.0f));
        }
        ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
        group = cache.GroupFor(scene.StaticGroup());
        ASSERT_NE(group, nullptr);
    }
    // The surface record whose bounds are centred at x.
    u32 RecordAt(float x) const
    {
        for (const u32 index : scene.SurfaceRecordIndices()) {
            if (scene.Records()[index].Bounds().center.x == x) {
                return index;
            }
        }
        ADD_FAILURE() << "no record at " << x;
        return 0;
    }
    // A span's records, each checked to come with its own bounds' bits.
    std::vector<u32> Indices(const Span& span) const
    {
        if (span.size == 0) {
            EXPECT_EQ(span.bounds, nullptr);
            return {};
        }
        for (std::size_t k = 0; k < span.size; ++k) {
            const GmBoxAligned& record = group->RecordData()[span.data[k]].Bounds();
            EXPECT_EQ(std::memcmp(&span.bounds[k], &record, sizeof(GmBoxAligned)), 0) << "record " << span.data[k];
        }
        return std::vector<u32>(span.data, span.data + span.size);
    }

    dodo::simulation::DeterministicExecutionScope scope;
    StaticScene scene;
    CMwNodRef<CPlugSolid> solid = UnitBoxSolid();
    OptimizedCpuStaticSurfaceTransformCache cache;
    const Group* group = nullptr;
    std::unique_ptr<CPlugTree> treeA = physicstest::CollisionNode(nullptr);
    std::unique_ptr<CPlugTree> treeB = physicstest::CollisionNode(nullptr);
};

TEST_F(GroupQueries, ARememberedListIsReusedWhileTheBoxStaysInsideItsValidityBox)
{
    Build({0.0f, Beyond, 60.0f});
    const u32 a = RecordAt(0.0f);
    const u32 b = RecordAt(Beyond);
    Span span;
    ASSERT_TRUE(group->TemporalCandidateSpanFor(treeA.get(), 1, BoxAt(0.0f), &span));
    EXPECT_EQ(Indices(span), std::vector<u32>{a});
    const u32* first = span.data;

    // Touching the validity box's face (x up to Margin + 1) is still inside;
    // a refill would reach the record at Beyond.
    ASSERT_TRUE(group->TemporalCandidateSpanFor(treeA.get(), 1, BoxAt(Margin), &span));
    EXPECT_EQ(Indices(span), std::vector<u32>{a});
    EXPECT_EQ(span.data, first);

    ASSERT_TRUE(group->TemporalCandidateSpanFor(treeA.get(), 1, BoxAt(std::nextafter(Margin, Beyond)), &span));
    EXPECT_EQ(Indices(span), (std::vector<u32>{a, b}));
}

// The whole tree's answer is remembered while its faces stay inside the
// validity box it was found for (faces touching it included), and found
// again past it, for another tree or after a clear.
TEST_F(GroupQueries, AWholeTreeFarFromEveryRecordIsToldSoWhileItStaysInsideItsValidityBox)
{
    Build({0.0f, 18.0f, 52.0f});
    const auto misses = [&](const CPlugTree* tree, float lowX, float highX) {
        return group->MovingTreeMissesEveryRecord(tree, {lowX, -1.0f, -1.0f}, {highX, 1.0f, 1.0f});
    };
    // Faces 39 to 41: the validity box runs Margin further either way and
    // meets no record.
    EXPECT_TRUE(misses(treeA.get(), 39.0f, 41.0f));
    // Inside it still, though a box made for these faces would reach 52.
    const float nearLow = 39.0f + Margin;
    const float nearHigh = 41.0f + Margin;
    EXPECT_TRUE(misses(treeA.get(), nearLow, nearHigh));
    EXPECT_FALSE(misses(treeA.get(), nearLow, std::nextafter(nearHigh, 52.0f)));
    EXPECT_FALSE(misses(treeA.get(), 39.0f, 41.0f)) << "the box found past the face is kept and reaches 52";

    EXPECT_TRUE(misses(treeB.get(), 30.0f, 32.0f)) << "another tree refills for itself";
    EXPECT_FALSE(misses(treeB.get(), -1.0f, 1.0f));

    group->ClearTemporalCandidates();
    EXPECT_TRUE(misses(treeA.get(), 39.0f, 41.0f));
    group->ClearTemporalCandidates();
    EXPECT_FALSE(misses(treeA.get(), nearLow, nearHigh)) << "a cleared group refills";

    // No tree, a NaN face or an infinite one: never far.
    EXPECT_FALSE(misses(nullptr, 39.0f, 41.0f));
    EXPECT_FALSE(misses(treeA.get(), std::numeric_limits<float>::quiet_NaN(), 41.0f));
    EXPECT_FALSE(misses(treeA.get(), 39.0f, std::numeric_limits<float>::infinity()));
}

TEST_F(GroupQueries, TheFirstQueryOfAnEntryRefillsWhateverItsZeroBoxHolds)
{
    Build({0.0f, 40.0f});
    // A zero box sits inside the zeroed validity box; it still refills.
    Span span;
    ASSERT_TRUE(group->TemporalCandidateSpanFor(treeA.get(), 0, GmBoxAligned{}, &span));
    EXPECT_EQ(Indices(span), std::vector<u32>{RecordAt(0.0f)});
}

TEST_F(GroupQueries, OrdinalsHeldByAnotherTreeOrPastTheTableUseTheOverflowList)
{
    Build({0.0f, Beyond});
    const u32 a = RecordAt(0.0f);
    const u32 b = RecordAt(Beyond);
    Span spanA;
    ASSERT_TRUE(group->TemporalCandidateSpanFor(treeA.get(), 5, BoxAt(0.0f), &spanA));
    Span spanB;
    ASSERT_TRUE(group->TemporalCandidateSpanFor(treeB.get(), 5, BoxAt(Margin), &spanB));
    EXPECT_EQ(Indices(spanB), (std::vector<u32>{a, b})) << "B refills its own entry";
    Span high;
    ASSERT_TRUE(group->TemporalCandidateSpanFor(treeB.get(), 64, BoxAt(Beyond), &high));
    EXPECT_EQ(high.data, spanB.data) << "B's overflow entry is found by tree";
    EXPECT_EQ(Indices(high), std::vector<u32>{b});

    // Many more overflow entries leave the lists already handed out in place.
    std::vector<std::unique_ptr<CPlugTree>> others;
    for (u32 i = 0; i < 100; ++i) {
        others.push_back(physicstest::CollisionNode(nullptr));
        Span other;
        ASSERT_TRUE(group->TemporalCandidateSpanFor(others.back().get(), 70 + i, BoxAt(0.0f), &other));
    }
    Span again;
    ASSERT_TRUE(group->TemporalCandidateSpanFor(treeA.get(), 5, BoxAt(0.0f), &again));
    EXPECT_EQ(again.data, spanA.data);
    EXPECT_EQ(Indices(again), std::vector<u32>{a});
    ASSERT_TRUE(group->TemporalCandidateSpanFor(treeB.get(), 64, BoxAt(Beyond), &again));
    EXPECT_EQ(again.data, spanB.data);
}

TEST_F(GroupQueries, ClearedCandidatesRefillAndNoRecordsOrNoTreeDecline)
{
    Build({0.0f, Beyond});
    Span span;
    ASSERT_TRUE(group->TemporalCandidateSpanFor(treeA.get(), 1, BoxAt(0.0f), &span));
    group->ClearTemporalCandidates();
    ASSERT_TRUE(group->TemporalCandidateSpanFor(treeA.get(), 1, BoxAt(Margin), &span));
    EXPECT_EQ(Indices(span), (std::vector<u32>{RecordAt(0.0f), RecordAt(Beyond)}));
    EXPECT_FALSE(group->TemporalCandidateSpanFor(treeA.get(), 1, BoxAt(0.0f), nullptr));
    EXPECT_FALSE(group->TemporalCandidateSpanFor(nullptr, 1, BoxAt(0.0f), &span));

    // Groups whose static trees were never built have no records and decline.
    StaticScene unbuilt;
    OptimizedCpuStaticSurfaceTransformCache unbuiltCache;
    ASSERT_TRUE(unbuiltCache.TryRebuild(unbuilt.Zone()));
    const Group* empty = unbuiltCache.GroupFor(unbuilt.StaticGroup());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->RecordCount(), 0u);
    EXPECT_FALSE(empty->TemporalCandidateSpanFor(treeA.get(), 1, BoxAt(0.0f), &span));
}

TEST_F(GroupQueries, ClearingDropsEveryEntryWhateverItsOrdinal)
{
    Build({0.0f, Beyond});
    const std::vector<u32> refilled{RecordAt(0.0f), RecordAt(Beyond)};
    // The table's ends and an overflow entry, each claimed before the clear.
    const u32 ordinals[] = {0, 1, 37, 63, 64};
    for (int round = 0; round < 2; ++round) {
        for (const u32 ordinal : ordinals) {
            Span span;
            ASSERT_TRUE(group->TemporalCandidateSpanFor(treeA.get(), ordinal, BoxAt(0.0f), &span));
            ASSERT_EQ(Indices(span), std::vector<u32>{RecordAt(0.0f)}) << ordinal;
        }
        group->ClearTemporalCandidates();
        // Inside every old validity box: only a refill reaches the record at Beyond.
        for (const u32 ordinal : ordinals) {
            Span span;
            ASSERT_TRUE(group->TemporalCandidateSpanFor(treeA.get(), ordinal, BoxAt(Margin), &span));
            EXPECT_EQ(Indices(span), refilled) << "ordinal " << ordinal << ", round " << round;
        }
        group->ClearTemporalCandidates();
    }
}

TEST_F(GroupQueries, AGroupWithRecordsButNoSurfacesGivesAnEmptyList)
{
    // A collision node without a surface gives the group its lone root record.
    const CMwNodRef<CPlugSolid> bare = physicstest::SolidOwning(physicstest::CollisionNode(nullptr));
    scene.Add(bare.Get(), Translation(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    group = cache.GroupFor(scene.StaticGroup());
    ASSERT_NE(group, nullptr);
    ASSERT_GT(group->RecordCount(), 0u);
    static const u32 stale = 0;
    static const GmBoxAligned staleBounds;
    Span span{&stale, 7, &staleBounds};
    ASSERT_TRUE(group->TemporalCandidateSpanFor(treeA.get(), 1, BoxAt(0.0f), &span));
    EXPECT_EQ(span.data, nullptr);
    EXPECT_EQ(span.size, 0u);
    EXPECT_EQ(span.bounds, nullptr);
}

TEST_F(GroupQueries, BoundednessNeedsABoundedTransformTreeAndRoomInTheTable)
{
    Build({0.0f});
    ASSERT_TRUE(group->StaticBroadPhaseArithmeticIsBounded());
    GmIso4 identity = physics_support::Identity();
    EXPECT_TRUE(group->BroadPhaseArithmeticIsBoundedFor(treeA.get(), identity));
    GmIso4 subnormal = identity;
    subnormal.translation.y = std::numeric_limits<float>::denorm_min();
    EXPECT_FALSE(group->BroadPhaseArithmeticIsBoundedFor(treeA.get(), subnormal)) << "the transform counts every call";

    GmIso4 nanLocal = identity;
    nanLocal.translation.x = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::unique_ptr<CPlugTree>> children;
    children.push_back(physicstest::PlacedCollisionNode(nanLocal, nullptr));
    const std::unique_ptr<CPlugTree> unbounded = physicstest::CollisionNode(nullptr, nullptr, std::move(children));
    EXPECT_FALSE(group->BroadPhaseArithmeticIsBoundedFor(unbounded.get(), identity)) << "a child's transform counts";

    std::vector<std::unique_ptr<CPlugTree>> trees;
    for (int i = 0; i < 7; ++i) {
        trees.push_back(physicstest::CollisionNode(nullptr));
        EXPECT_TRUE(group->BroadPhaseArithmeticIsBoundedFor(trees.back().get(), identity));
    }
    const std::unique_ptr<CPlugTree> ninth = physicstest::CollisionNode(nullptr);
    EXPECT_FALSE(group->BroadPhaseArithmeticIsBoundedFor(ninth.get(), identity));
    EXPECT_TRUE(group->BroadPhaseArithmeticIsBoundedFor(trees.front().get(), identity));
}

TEST_F(GroupQueries, AnUnboundedStaticRecordMakesTheGroupUnbounded)
{
    scene.Add(solid.Get(), Translation(0.0f, 0.0f, 0.0f));
    scene.Add(solid.Get(), Translation(std::ldexp(1.0f, 62), 0.0f, 0.0f));
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    group = cache.GroupFor(scene.StaticGroup());
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->StaticBroadPhaseArithmeticIsBounded());
    EXPECT_FALSE(group->BroadPhaseArithmeticIsBoundedFor(treeA.get(), physics_support::Identity()));
}

// An entry hands out pointers into its own lists: a copy hands out its
// copies, a move the lists it took, and what a move leaves hands out none.
TEST(OptimizedCpuStaticSurfaceTransformGroupEntry, ACopyOrAMoveHandsOutItsOwnLists)
{
    using Entry = Group::TemporalCandidateEntry;
    const auto expectOwnLists = [](const Entry& entry, std::size_t size) {
        EXPECT_EQ(entry.span.size, size);
        EXPECT_EQ(entry.span.data, size == 0 ? nullptr : entry.candidateRecordIndices.data());
        EXPECT_EQ(entry.span.bounds, size == 0 ? nullptr : entry.candidateBounds.data());
        EXPECT_EQ(entry.span.triangleSpans, size == 0 ? nullptr : entry.triangleSpans.data());
    };
    Entry entry;
    entry.candidateRecordIndices = {3, 5};
    entry.candidateBounds = {BoxAt(0.0f), BoxAt(1.0f)};
    entry.triangleSpans.resize(2);
    entry.PublishSpan();
    Entry copied(entry);
    expectOwnLists(copied, 2);
    expectOwnLists(entry, 2);
    Entry assigned;
    assigned = entry;
    expectOwnLists(assigned, 2);
    Entry moved(std::move(copied));
    expectOwnLists(moved, 2);
    expectOwnLists(copied, copied.candidateRecordIndices.size());
    Entry moveAssigned;
    moveAssigned = std::move(assigned);
    expectOwnLists(moveAssigned, 2);
    expectOwnLists(assigned, assigned.candidateRecordIndices.size());
}

}  // namespace optimized_cpu_static_surface_group_queries_test
