/*
 * Checks the ways of turning a tree of ellipsoid leaves into packet lanes against the scalar or
 * recursive walk. Random stars, a root with ellipsoid leaves directly below it, and nested trees
 * are compiled into a plan; the collectors then compute world placements and boxes from the plan
 * and a root placement. Results must match bit for bit, and for the direct star bounds the
 * floating-point status flags as well. Other tests fix what is refused: wrong shapes, missing
 * arguments, box values out of range, and trees that do not fit a packet.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticGroupEllipsoidPacketLanes.h"

#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "simulation/optimized_cpu/EllipsoidPacketFixtures.h"
#include "simulation/optimized_cpu/OptimizedCpuMovingEllipsoidPacketPlan.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"
#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"
#include "support/math/GmBits.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <random>
#include <vector>

namespace optimized_cpu_static_group_ellipsoid_packet_lanes_test {

using optimized_cpu_test::EllipsoidMeshPacket;
using optimized_cpu_test::FlagsLeftBy;
using optimized_cpu_test::kPresetMxcsrs;
using optimized_cpu_test::RandomPlacement;
using physicstest::CollisionNode;
using physicstest::Owned;
using physicstest::PlacedCollisionNode;
using Plan = OptimizedCpuMovingEllipsoidPacketPlan;
using Trees = std::vector<std::unique_ptr<CPlugTree>>;

// Half extents stay at 0.1 or more, so no box is flat or inverted.
GmBoxAligned RandomBox(std::mt19937& random)
{
    std::uniform_real_distribution<float> center(-2.0f, 2.0f);
    std::uniform_real_distribution<float> half(0.1f, 1.0f);
    return {{center(random), center(random), center(random)}, {half(random), half(random), half(random)}};
}

// A root without a surface over `lanes` ellipsoid leaves, each placed by
// a local transform and given a box of its own.
std::unique_ptr<CPlugTree> Star(std::mt19937& random, int lanes, bool placedRoot)
{
    Trees leaves;
    // Every third leaf, such as 2 and 5 of eight, is built without a transform of its own, so one
    // star mixes placed and unplaced lanes.
    for (int i = 0; i < lanes; ++i) {
        std::unique_ptr<CPlugTree> leaf = i % 3 == 2
            ? CollisionNode(Owned(physics_support::Ellipsoid({0.5f, 0.4f, 0.3f})))
            : PlacedCollisionNode(RandomPlacement(random, {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}),
                                  Owned(physics_support::Ellipsoid({0.5f, 0.4f, 0.3f})));
        // The box is random and unrelated to the ellipsoid's radii. A collector that derived
        // bounds from the surface instead of reading the tree's box would therefore be caught.
        leaf->SetTreeBounds(RandomBox(random));
        leaves.push_back(std::move(leaf));
    }
    std::unique_ptr<CPlugTree> root =
        placedRoot ? PlacedCollisionNode(RandomPlacement(random, {-3.0f, -3.0f, -3.0f}, {3.0f, 3.0f, 3.0f}), nullptr,
                                         nullptr, std::move(leaves))
                   : CollisionNode(nullptr, nullptr, std::move(leaves));
    root->SetTreeBounds(RandomBox(random));
    return root;
}

// The walk's own boxes: each leaf's box under the root's composed iso.
std::vector<GmBoxAligned> ScalarBoxes(const CPlugTree& root, const GmIso4& rootIso)
{
    GmIso4 rootLocation;
    root.ComposeCollisionIso(rootIso, rootLocation);
    std::vector<GmBoxAligned> boxes;
    for (u32 i = 0; i < root.GetChildCount(); ++i) {
        GmBoxAligned box;
        // Only the root's placement is applied: a leaf's box is already given in its parent's
        // frame, and adding the leaf's own transform would move it twice.
        box.SetMult(root.GetChild(i)->Box(), rootLocation);
        boxes.push_back(box);
    }
    return boxes;
}

TEST_F(EllipsoidMeshPacket, DirectStarBoundsEqualEightScalarBoxTransformsAndTheirFlags)
{
    std::mt19937 random(17);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const std::unique_ptr<CPlugTree> root = Star(random, 8, round % 2 == 0);
        Plan plan;
        ASSERT_TRUE(plan.TryBuild(*root));
        // Eight leaves directly under the root are what the direct path needs; were this false,
        // the collector below would have nothing to compare.
        ASSERT_TRUE(plan.IsDirectLaneStar());
        const GmIso4 rootIso = RandomPlacement(random, {-50.0f, -5.0f, -50.0f}, {50.0f, 5.0f, 50.0f});
        for (const unsigned mxcsr : kPresetMxcsrs) {
            std::vector<GmBoxAligned> expected;
            // Both sides start from the same control word, and the flags are taken around the box
            // arithmetic alone, so building the tree and the plan cannot blur the comparison.
            const unsigned scalarFlags = FlagsLeftBy(mxcsr, [&] { expected = ScalarBoxes(*root, rootIso); });
            GmBoxAligned packed[8];
            bool collected = false;
            const unsigned packedFlags = FlagsLeftBy(mxcsr, [&] {
                collected = OptimizedCpuCollectDirectLaneStarBoundsForDifferential(rootIso, &plan, true, packed);
            });
            ASSERT_TRUE(collected);
            for (int i = 0; i < 8; ++i) {
                // Comparing bits tells +0 from -0 and catches a difference in the last place,
                // which a tolerance would hide.
                gm_test::ExpectSameBits(packed[i].center, expected[static_cast<std::size_t>(i)].center);
                gm_test::ExpectSameBits(packed[i].halfExtents, expected[static_cast<std::size_t>(i)].halfExtents);
            }
            EXPECT_EQ(packedFlags, scalarFlags);
        }
    }
}

TEST_F(EllipsoidMeshPacket, DirectStarBoundsAreRefusedOutsideAFullBoundedStar)
{
    std::mt19937 random(23);
    const GmIso4 rootIso = physics_support::Translation(1.0f, 2.0f, 3.0f);
    GmBoxAligned boxes[8];
    // Seven leaves still compile into a plan, so the refusal below comes from the bounds
    // collector, which wants all eight lanes filled.
    const std::unique_ptr<CPlugTree> seven = Star(random, 7, false);
    Plan sevenPlan;
    ASSERT_TRUE(sevenPlan.TryBuild(*seven));
    EXPECT_FALSE(OptimizedCpuCollectDirectLaneStarBoundsForDifferential(rootIso, &sevenPlan, true, boxes));

    Trees nested;
    nested.push_back(Star(random, 4, false));
    nested.push_back(Star(random, 4, false));
    const std::unique_ptr<CPlugTree> notAStar = CollisionNode(nullptr, nullptr, std::move(nested));
    Plan nestedPlan;
    ASSERT_TRUE(nestedPlan.TryBuild(*notAStar));
    // Two stars of four also give eight lanes, but the leaves sit one level deeper. The lane count
    // alone must not let this tree through.
    ASSERT_EQ(nestedPlan.LaneCount(), 8u);
    EXPECT_FALSE(OptimizedCpuCollectDirectLaneStarBoundsForDifferential(rootIso, &nestedPlan, true, boxes));

    const std::unique_ptr<CPlugTree> star = Star(random, 8, false);
    Plan plan;
    ASSERT_TRUE(plan.TryBuild(*star));
    // The accepted call comes first; each refusal after it changes one argument or the switch, so
    // the cause of each is plain.
    EXPECT_TRUE(OptimizedCpuCollectDirectLaneStarBoundsForDifferential(rootIso, &plan, true, boxes));
    EXPECT_FALSE(OptimizedCpuCollectDirectLaneStarBoundsForDifferential(rootIso, &plan, false, boxes));
    EXPECT_FALSE(OptimizedCpuCollectDirectLaneStarBoundsForDifferential(rootIso, &plan, true, nullptr));
    EXPECT_FALSE(OptimizedCpuCollectDirectLaneStarBoundsForDifferential(rootIso, nullptr, true, boxes));
    // The switch outlives this call and would make later collections refuse, so it is set back
    // right after. The check between is an EXPECT, which lets the test go on to the reset even
    // when it fails.
    SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(true);
    EXPECT_FALSE(OptimizedCpuCollectDirectLaneStarBoundsForDifferential(rootIso, &plan, true, boxes));
    SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(false);

    // Box values must be zero or of magnitude in [2^-60, 2^61).
    struct Case {
        // Placed in the centre's y, these bits are +0, -0, 2^-70, 2^-60, 2^61 and a NaN. The lower
        // limit is thus accepted and the upper one refused, while both zeros pass although they
        // lie below the range.
        std::uint32_t bits;
        bool accepted;
    };
    for (const Case c : {Case{0x00000000u, true}, Case{0x80000000u, true}, Case{0x1C800000u, false},
                         Case{0x21800000u, true}, Case{0x5E000000u, false}, Case{0x7FC00000u, false}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.bits);
        // The plan was compiled before the box changes and is not rebuilt. The differing answers
        // show that box values are read from the tree at each call, so a bounds update needs no
        // new plan.
        CPlugTree* leaf = star->GetChild(5);
        GmBoxAligned box = leaf->Box();
        box.center.y = std::bit_cast<float>(c.bits);
        leaf->SetTreeBounds(box);
        EXPECT_EQ(OptimizedCpuCollectDirectLaneStarBoundsForDifferential(rootIso, &plan, true, boxes), c.accepted);
    }
}

// Trees and surfaces are compared by address, so lanes that hold equal shapes in another order
// still fail. Entries from count on are left alone, as the collectors need not fill them.
void ExpectSameLanes(const EllipsoidPacketTraversalLanes& actual, const EllipsoidPacketTraversalLanes& expected,
                     std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].tree, expected[i].tree);
        EXPECT_EQ(actual[i].surface, expected[i].surface);
        EXPECT_EQ(actual[i].temporalSlotOrdinal, expected[i].temporalSlotOrdinal);
        gm_test::ExpectSameBits(actual[i].location.rotation.basisX, expected[i].location.rotation.basisX);
        gm_test::ExpectSameBits(actual[i].location.rotation.basisY, expected[i].location.rotation.basisY);
        gm_test::ExpectSameBits(actual[i].location.rotation.basisZ, expected[i].location.rotation.basisZ);
        gm_test::ExpectSameBits(actual[i].location.translation, expected[i].location.translation);
        gm_test::ExpectSameBits(actual[i].bounds.center, expected[i].bounds.center);
        gm_test::ExpectSameBits(actual[i].bounds.halfExtents, expected[i].bounds.halfExtents);
    }
}

// Every collector gives the lanes of the recursive walk: same trees, order,
// ordinals, placements and boxes.
TEST_F(EllipsoidMeshPacket, EveryLaneCollectorGivesTheWalksLanes)
{
    std::mt19937 random(29);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        Trees halves;
        // Stars of three and four leaves give seven lanes at depth two, with a placement at the
        // outer root and at the first inner one. A collector has to chain these placements in the
        // walk's order to get the same bits.
        halves.push_back(Star(random, 3, true));
        halves.push_back(Star(random, 4, false));
        const std::unique_ptr<CPlugTree> nested = PlacedCollisionNode(
            RandomPlacement(random, {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}), nullptr, nullptr, std::move(halves));
        // The star has 2 to 8 leaves as the round goes on, and its root is placed in even rounds.
        const std::unique_ptr<CPlugTree> star = Star(random, 2 + round % 7, round % 2 == 0);
        const GmIso4 rootIso = RandomPlacement(random, {-9.0f, -9.0f, -9.0f}, {9.0f, 9.0f, 9.0f});
        for (const CPlugTree* root : {nested.get(), star.get()}) {
            EllipsoidPacketTraversalLanes walked;
            std::size_t walkedCount = 0;
            // The walk takes the slot ordinal by pointer, so it starts from zero here for each
            // tree; a value carried over from the last tree would shift the ordinals that are
            // compared below.
            u32 ordinal = 0;
            ASSERT_TRUE(CollectEllipsoidPacketTraversalLanes(rootIso, *root, walked, &walkedCount, &ordinal));
            Plan plan;
            ASSERT_TRUE(plan.TryBuild(*root));
            EllipsoidPacketTraversalLanes compiled;
            // The count is asserted before the lanes are compared, since a shorter result would
            // leave the comparison reading entries that were not collected.
            ASSERT_EQ(CollectCompiledPlanTraversalLanes(rootIso, plan, compiled), walkedCount);
            ExpectSameLanes(compiled, walked, walkedCount);
            if (plan.IsDirectLaneStar()) {
                // The lanes, boxes included, must be the same for either value of the flag.
                for (const bool bounded : {false, true}) {
                    EllipsoidPacketTraversalLanes direct;
                    ASSERT_EQ(CollectDirectLaneStarTraversalLanes(rootIso, plan, bounded, direct), walkedCount);
                    ExpectSameLanes(direct, walked, walkedCount);
                }
            }
        }
    }
}

TEST(StaticGroupEllipsoidPacketLanes, TheWalkRefusesTreesThatAreNotAPacket)
{
    std::mt19937 random(31);
    const GmIso4 rootIso = physics_support::Identity();
    struct Case {
        const char* name;
        std::unique_ptr<CPlugTree> root;
    };
    Trees withSphere;
    withSphere.push_back(CollisionNode(Owned(physics_support::Ellipsoid({0.5f, 0.5f, 0.5f}))));
    withSphere.push_back(CollisionNode(Owned(physics_support::Sphere(0.5f))));
    // A case owns its tree through a unique_ptr and cannot be copied, which rules out an
    // initializer list; the cases are moved in one by one.
    std::vector<Case> cases;
    cases.push_back({"a sphere among the ellipsoids", CollisionNode(nullptr, nullptr, std::move(withSphere))});
    // Nine leaves are one more than the largest star collected above, so the walk must report
    // failure rather than return the first eight.
    cases.push_back({"nine ellipsoids", Star(random, 9, false)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EllipsoidPacketTraversalLanes lanes;
        std::size_t count = 0;
        u32 ordinal = 0;
        EXPECT_FALSE(CollectEllipsoidPacketTraversalLanes(rootIso, *c.root, lanes, &count, &ordinal));
    }
}

}  // namespace optimized_cpu_static_group_ellipsoid_packet_lanes_test
