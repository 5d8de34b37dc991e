/*
 * Builds small collision trees by hand and checks what the packet plan makes of them: whether
 * TryBuild accepts a tree, which nodes, lanes and operations it records, and what it answers about
 * that tree afterwards. The leaf helpers feed Root, which puts them under a node without a
 * surface, so a test states its tree in a few lines. Plan records are compared with tree
 * addresses, so the trees being asked about stay owned by locals while the plan is questioned. One
 * test also runs the separate lane walk on the same trees, to hold the plan's refusals against
 * what the walk finds.
 */
#include "simulation/optimized_cpu/OptimizedCpuMovingEllipsoidPacketPlan.h"

#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticGroupEllipsoidPacketLanes.h"
#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace optimized_cpu_moving_ellipsoid_packet_plan_test {

using Plan = OptimizedCpuMovingEllipsoidPacketPlan;
using Kind = Plan::OperationKind;
using Trees = std::vector<std::unique_ptr<CPlugTree>>;
using physicstest::CollisionNode;
using physicstest::Owned;

// The default radii differ on the three axes and are all positive and finite, which a plan insists
// on. The children are taken by value and moved on, so the new node owns them.
std::unique_ptr<CPlugTree> EllipsoidLeaf(const GmVec3& radii = {0.5f, 0.4f, 0.3f}, Trees children = {})
{
    return CollisionNode(Owned(physics_support::Ellipsoid(radii)), nullptr, std::move(children));
}

// With no surface of its own the root adds no lane, which a direct star depends on.
std::unique_ptr<CPlugTree> Root(Trees children)
{
    return CollisionNode(nullptr, nullptr, std::move(children));
}

Trees EllipsoidLeaves(int count)
{
    Trees leaves;
    for (int i = 0; i < count; ++i) {
        leaves.push_back(EllipsoidLeaf());
    }
    return leaves;
}

// The ellipsoid stays in place and only the flag changes, so a lane missing from a plan is missing
// because of the flag.
std::unique_ptr<CPlugTree> DisabledLeaf()
{
    std::unique_ptr<CPlugTree> leaf = EllipsoidLeaf();
    leaf->SetCollisionEnabled(false);
    return leaf;
}

TEST(OptimizedCpuMovingEllipsoidPacketPlan, LaneCountsDecideWhetherAPlanExists)
{
    struct Case {
        int leaves;
        bool built;
    };
    // Two to eight lanes are accepted, and 1 and 9 sit just outside. Nine leaves make only ten
    // nodes, far below the 32 a plan can hold, so it is the lane limit that refuses them.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{8, true}, Case{9, false}}) {
        SCOPED_TRACE(c.leaves);
        const std::unique_ptr<CPlugTree> root = Root(EllipsoidLeaves(c.leaves));
        Plan plan;
        EXPECT_EQ(plan.TryBuild(*root), c.built);
        EXPECT_EQ(plan.IsFor(root.get()), c.built);
        EXPECT_EQ(plan.IsDirectLaneStar(), c.built);
        EXPECT_EQ(plan.LaneCount(), c.built ? static_cast<std::size_t>(c.leaves) : 0u);
    }
}

TEST(OptimizedCpuMovingEllipsoidPacketPlan, EightDirectLeavesMakeAStarOfSeventeenOperations)
{
    const std::unique_ptr<CPlugTree> root = Root(EllipsoidLeaves(8));
    Plan plan;
    ASSERT_TRUE(plan.TryBuild(*root));
    // Root plus eight leaves make 9 nodes. Each node is composed once and each leaf emitted once,
    // so 9 + 8 = 17 operations. These checks are fatal because the loop below indexes the arrays
    // up to operation 16.
    ASSERT_EQ(plan.NodeCount(), 9u);
    ASSERT_EQ(plan.OperationCount(), 17u);
    EXPECT_EQ(plan.NodeData()[0].tree, root.get());
    EXPECT_EQ(plan.NodeData()[0].parentNodeIndex, Plan::NoParent);
    for (u32 i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Plan::Lane& lane = plan.LaneData()[i];
        EXPECT_EQ(lane.tree, root->GetChild(i));
        EXPECT_EQ(lane.nodeIndex, i + 1);
        EXPECT_EQ(lane.temporalSlotOrdinal, i + 1);
        EXPECT_EQ(plan.NodeData()[i + 1].parentNodeIndex, 0);
        // Operation 0 belongs to the root, so leaf i is composed at 2i + 1 and emitted right after
        // it: leaf 7 uses operations 15 and 16.
        EXPECT_EQ(plan.OperationData()[2 * i + 1].kind, Kind::ComposeNode);
        EXPECT_EQ(plan.OperationData()[2 * i + 2].kind, Kind::EmitLane);
        EXPECT_EQ(plan.OperationData()[2 * i + 2].index, i);
    }
}

TEST(OptimizedCpuMovingEllipsoidPacketPlan, ADisabledChildTakesAnOrdinalButKeepsTheStar)
{
    Trees children;
    children.push_back(EllipsoidLeaf());
    children.push_back(DisabledLeaf());
    children.push_back(EllipsoidLeaf());
    const std::unique_ptr<CPlugTree> root = Root(std::move(children));
    Plan plan;
    ASSERT_TRUE(plan.TryBuild(*root));
    EXPECT_TRUE(plan.IsDirectLaneStar());
    ASSERT_EQ(plan.LaneCount(), 2u);
    EXPECT_EQ(plan.LaneData()[0].temporalSlotOrdinal, 1u);
    // The root counts as ordinal 0 and the children as 1, 2 and 3. The disabled child uses up 2
    // without giving a lane, so lane 1 has ordinal 3. A lane's index therefore can't stand in for
    // its ordinal.
    EXPECT_EQ(plan.LaneData()[1].temporalSlotOrdinal, 3u);
    EXPECT_EQ(plan.LaneData()[1].tree, root->GetChild(2));
}

TEST(OptimizedCpuMovingEllipsoidPacketPlan, NestedTreesComposeParentsFirstAndEmitLanesAfterTheirSubtree)
{
    // Root ellipsoid over a leaf with an ellipsoid grandchild: not a star.
    Trees grandchildren;
    grandchildren.push_back(EllipsoidLeaf());
    Trees children;
    children.push_back(EllipsoidLeaf({0.5f, 0.5f, 0.5f}, std::move(grandchildren)));
    const std::unique_ptr<CPlugTree> root = EllipsoidLeaf({1.0f, 1.0f, 1.0f}, std::move(children));
    Plan plan;
    ASSERT_TRUE(plan.TryBuild(*root));
    EXPECT_FALSE(plan.IsDirectLaneStar());
    ASSERT_EQ(plan.OperationCount(), 6u);
    // In this chain each node is the only child of the one above, so the walk reaches the bottom
    // before any subtree is finished. That puts all composes ahead of all emits, unlike the star,
    // where they alternate.
    const Kind expectedKinds[] = {Kind::ComposeNode, Kind::ComposeNode, Kind::ComposeNode,
                                  Kind::EmitLane,    Kind::EmitLane,    Kind::EmitLane};
    // The index names a node for ComposeNode and a lane for EmitLane: nodes 0, 1, 2 going down,
    // then lanes 0, 1, 2 coming back up.
    const u8 expectedIndices[] = {0, 1, 2, 0, 1, 2};
    for (u32 i = 0; i < 6; ++i) {
        EXPECT_EQ(plan.OperationData()[i].kind, expectedKinds[i]) << i;
        EXPECT_EQ(plan.OperationData()[i].index, expectedIndices[i]) << i;
    }
    // Post-order lanes: grandchild, child, root.
    EXPECT_EQ(plan.LaneData()[0].temporalSlotOrdinal, 2u);
    EXPECT_EQ(plan.LaneData()[1].temporalSlotOrdinal, 1u);
    EXPECT_EQ(plan.LaneData()[2].tree, root.get());
    // Lane order and node order run opposite ways here: the last lane refers to node 0.
    EXPECT_EQ(plan.LaneData()[2].nodeIndex, 0);
    EXPECT_EQ(plan.NodeData()[2].parentNodeIndex, 1);
}

TEST(OptimizedCpuMovingEllipsoidPacketPlan, ARootWithItsOwnEllipsoidIsNeverAStar)
{
    const std::unique_ptr<CPlugTree> root = EllipsoidLeaf({1.0f, 1.0f, 1.0f}, EllipsoidLeaves(2));
    Plan plan;
    ASSERT_TRUE(plan.TryBuild(*root));
    EXPECT_FALSE(plan.IsDirectLaneStar());
    // Two leaves and the root's own ellipsoid, whose lane comes out after those of its subtree.
    EXPECT_EQ(plan.LaneCount(), 3u);
    EXPECT_EQ(plan.OperationData()[plan.OperationCount() - 1].kind, Kind::EmitLane);
}

TEST(OptimizedCpuMovingEllipsoidPacketPlan, AnyUnusableRadiusDeclinesTheWholeBuild)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Each value defeats a different careless check: -0.0f compares equal to zero, infinity passes
    // a greater-than-zero test, and NaN makes every ordered comparison false.
    for (const float bad : {0.0f, -0.0f, -0.5f, infinity, nan}) {
        SCOPED_TRACE(bad);
        Trees children = EllipsoidLeaves(2);
        // The two good leaves would be enough for a plan, so a refusal shows that the bad leaf is
        // not simply left out. Only its middle radius is bad.
        children.push_back(EllipsoidLeaf({0.5f, bad, 0.5f}));
        const std::unique_ptr<CPlugTree> root = Root(std::move(children));
        Plan plan;
        // Fills the plan first, so that the zero lane count below comes from the failed build and
        // not from a plan that was empty all along.
        ASSERT_TRUE(plan.TryBuild(*Root(EllipsoidLeaves(2))));
        EXPECT_FALSE(plan.TryBuild(*root));
        EXPECT_EQ(plan.LaneCount(), 0u) << "a declined build clears the plan";
        EXPECT_FALSE(plan.IsFor(root.get()));
    }
}

TEST(OptimizedCpuMovingEllipsoidPacketPlan, OtherSurfacesAndOversizedTreesDecline)
{
    Plan plan;
    // Two ellipsoids alone would give a plan, so the sphere is what causes the refusal. The box
    // root below works the same way.
    Trees withSphere = EllipsoidLeaves(2);
    withSphere.push_back(CollisionNode(Owned(physics_support::Sphere(0.5f))));
    EXPECT_FALSE(plan.TryBuild(*Root(std::move(withSphere))));

    EXPECT_FALSE(plan.TryBuild(*CollisionNode(Owned(physics_support::Box({}, {1.0f, 1.0f, 1.0f})), nullptr,
                                              EllipsoidLeaves(2))));

    // Root, two ellipsoids and 29 plain nodes make 32 nodes; one more node
    // is too many.
    Trees many = EllipsoidLeaves(2);
    for (int i = 0; i < 29; ++i) {
        many.push_back(CollisionNode(nullptr));
    }
    const std::unique_ptr<CPlugTree> fits = Root(std::move(many));
    EXPECT_TRUE(plan.TryBuild(*fits));
    EXPECT_EQ(plan.NodeCount(), 32u);
    Trees tooMany = EllipsoidLeaves(2);
    for (int i = 0; i < 30; ++i) {
        tooMany.push_back(CollisionNode(nullptr));
    }
    EXPECT_FALSE(plan.TryBuild(*Root(std::move(tooMany))));
}

// What the packet's own lane walk makes of the tree: a packet needs two to
// eight lanes.
bool LaneWalkFindsAPacket(const CPlugTree& root)
{
    EllipsoidPacketTraversalLanes lanes;
    std::size_t laneCount = 0;
    u32 ordinal = 0;
    // The count is read after the walk has written it, since && evaluates its left side first. A
    // walk that succeeds with fewer than two lanes still counts as no packet.
    return CollectEllipsoidPacketTraversalLanes(physics_support::Identity(), root, lanes, &laneCount, &ordinal)
           && laneCount >= 2;
}

std::unique_ptr<CPlugTree> SphereLeaf()
{
    return CollisionNode(Owned(physics_support::Sphere(0.5f)));
}

// The detection skips the packet for a tree the plan rules out, so ruling
// out must never hide a packet the lane walk would have found.
TEST(OptimizedCpuMovingEllipsoidPacketPlan, RulesOutAPacketOnlyWhereTheLaneWalkDeclinesToo)
{
    // The combination that must not occur is ruledOut together with laneWalkFindsAPacket, as the
    // packet would then be lost. The tree is a factory, so each row builds its own inside the loop
    // and frees it at the end of that turn.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CPlugTree>()> tree;
        bool ruledOut;
        bool laneWalkFindsAPacket;
    };
    const Case cases[] = {
        {"spheres as wheels",
         [] {
             Trees children;
             children.push_back(SphereLeaf());
             children.push_back(EllipsoidLeaf());
             children.push_back(SphereLeaf());
             return Root(std::move(children));
         },
         true, false},
        {"a box root",
         [] { return CollisionNode(Owned(physics_support::Box({}, {1.0f, 1.0f, 1.0f})), nullptr, EllipsoidLeaves(2)); },
         true, false},
        {"nine lanes", [] { return Root(EllipsoidLeaves(9)); }, true, false},
        {"one lane", [] { return Root(EllipsoidLeaves(1)); }, true, false},
        {"no lane", [] { return Root({}); }, true, false},
        {"a sphere under collision off",
         [] {
             Trees children = EllipsoidLeaves(2);
             std::unique_ptr<CPlugTree> sphere = SphereLeaf();
             sphere->SetCollisionEnabled(false);
             children.push_back(std::move(sphere));
             return Root(std::move(children));
         },
         false, true},
        {"an unusable radius",
         [] {
             // The plan declines this tree, but the lane walk accepts it, so declining must not
             // count as ruling out. The row with 33 nodes is the same: the node limit belongs to
             // the plan alone.
             Trees children = EllipsoidLeaves(2);
             children.push_back(EllipsoidLeaf({0.5f, 0.0f, 0.5f}));
             return Root(std::move(children));
         },
         false, true},
        {"more nodes than a plan holds",
         [] {
             Trees children = EllipsoidLeaves(2);
             for (int i = 0; i < 30; ++i) {
                 children.push_back(CollisionNode(nullptr));
             }
             return Root(std::move(children));
         },
         false, true},
        {"a plan", [] { return Root(EllipsoidLeaves(3)); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CPlugTree> root = c.tree();
        Plan plan;
        // The return value is dropped because the rows cover accepted and declined trees alike;
        // what matters is the state left behind.
        plan.TryBuild(*root);
        EXPECT_EQ(plan.RulesOutPacketFor(root.get()), c.ruledOut);
        EXPECT_EQ(LaneWalkFindsAPacket(*root), c.laneWalkFindsAPacket);
        // Null is not ruled out even straight after a build that ruled out a real tree.
        EXPECT_FALSE(plan.RulesOutPacketFor(nullptr));
    }
}

TEST(OptimizedCpuMovingEllipsoidPacketPlan, RulingOutLastsUntilTheNextBuildOrClear)
{
    Trees children = EllipsoidLeaves(2);
    children.push_back(SphereLeaf());
    const std::unique_ptr<CPlugTree> withSphere = Root(std::move(children));
    const std::unique_ptr<CPlugTree> star = Root(EllipsoidLeaves(2));
    Plan plan;
    EXPECT_FALSE(plan.TryBuild(*withSphere));
    EXPECT_TRUE(plan.RulesOutPacketFor(withSphere.get()));
    EXPECT_FALSE(plan.RulesOutPacketFor(star.get())) << "only the tree it was shown for";

    // A successful build replaces the earlier verdict, so the first tree is no longer ruled out
    // although nothing about it has changed.
    ASSERT_TRUE(plan.TryBuild(*star));
    EXPECT_FALSE(plan.RulesOutPacketFor(withSphere.get()));
    EXPECT_FALSE(plan.RulesOutPacketFor(star.get()));

    // Sets the verdict again, so that Clear has one to remove.
    EXPECT_FALSE(plan.TryBuild(*withSphere));
    plan.Clear();
    EXPECT_FALSE(plan.RulesOutPacketFor(withSphere.get()));
}

TEST(OptimizedCpuMovingEllipsoidPacketPlan, ClearEmptiesThePlan)
{
    const std::unique_ptr<CPlugTree> root = Root(EllipsoidLeaves(3));
    Plan plan;
    ASSERT_TRUE(plan.TryBuild(*root));
    plan.Clear();
    // The root is still alive here, so a false answer means that Clear dropped the tree's address
    // and not just the counts.
    EXPECT_FALSE(plan.IsFor(root.get()));
    EXPECT_FALSE(plan.IsDirectLaneStar());
    EXPECT_EQ(plan.NodeCount(), 0u);
    EXPECT_EQ(plan.OperationCount(), 0u);
}

}  // namespace optimized_cpu_moving_ellipsoid_packet_plan_test
