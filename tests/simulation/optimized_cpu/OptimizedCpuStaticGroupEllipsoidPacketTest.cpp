/*
 * Runs the static pass of a moving tree against a static group twice on one zone, once through the
 * tree walk and once through DetectEllipsoidPacketAgainstStaticGroup, and requires identical
 * results. The fixture places solids in a scene, rebuilds the transform cache from its zone and
 * keeps the group the cache returns. A pass begins on the zone, runs one detector and then copies
 * out the queued buffers before merging them. Where the packet declines a tree it must return
 * false and leave nothing queued, so that the walk can still answer.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticGroupEllipsoidPacket.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/physics/PhysicsExpectations.h"
#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "simulation/optimized_cpu/EllipsoidPacketFixtures.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"
#include "simulation/optimized_cpu/OptimizedCpuMovingEllipsoidPacketPlan.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformCache.h"
#include "simulation/optimized_cpu/StaticMeshFixtures.h"
#include "simulation/optimized_cpu/StaticSceneFixtures.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"
#include "support/physics/CollisionSolids.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace optimized_cpu_static_group_ellipsoid_packet_test {

using optimized_cpu_test::kPresetMxcsrs;
using optimized_cpu_test::RandomPlacement;
using optimized_cpu_test::StaticScene;
using physicstest::CollisionNode;
using physicstest::Owned;
using physicstest::PlacedCollisionNode;
using Plan = OptimizedCpuMovingEllipsoidPacketPlan;
using Trees = std::vector<std::unique_ptr<CPlugTree>>;

// What one static pass leaves: the queued sphere buffers in queue order,
// each with its records.
struct PassResult {
    // Kept by address: two results match only if both passes queued the same buffer objects of the
    // zone, in the same order.
    std::vector<const SHmsSphereBufferContact*> queue;
    // Parallel to queue: entry b holds copies of the records of queue[b], so a later pass on the
    // zone cannot alter them.
    std::vector<std::vector<SHmsPhysicalCollision>> contacts;
};

// Ends a pass. The records are copied out first and the queued contacts are then merged into a
// buffer that is dropped, so both detectors go through the same closing step before the zone is
// used again.
PassResult Capture(CHmsCollisionManager::SZone& zone)
{
    PassResult result;
    for (const SHmsSphereBufferContact* contact : zone.QueuedSphereContacts()) {
        result.queue.push_back(contact);
        const auto records = contact->PhysicalCollisions();
        result.contacts.emplace_back(records.begin(), records.end());
    }
    CHmsCollisionBuffer merged;
    zone.MergeQueuedSphereContacts(merged);
    return result;
}

// Equal queues also mean equally many record lists, because Capture adds one list per queued
// buffer; that is what makes actual.contacts[b] a valid index below. The assertions return from
// this function alone, so a caller's loop goes on after a mismatch.
void ExpectSamePass(const PassResult& actual, const PassResult& expected)
{
    ASSERT_EQ(actual.queue, expected.queue);
    for (std::size_t b = 0; b < expected.contacts.size(); ++b) {
        SCOPED_TRACE(testing::Message() << "buffer " << b);
        ASSERT_EQ(actual.contacts[b].size(), expected.contacts[b].size());
        for (std::size_t i = 0; i < expected.contacts[b].size(); ++i) {
            SCOPED_TRACE(i);
            const SHmsPhysicalCollision& a = actual.contacts[b][i];
            const SHmsPhysicalCollision& e = expected.contacts[b][i];
            physics_test::ExpectSameContact(a, e);
            // The corpora and trees are compared by address as well, so a record with the right
            // geometry but credited to another lane's tree fails.
            EXPECT_EQ(a.CorpusA(), e.CorpusA());
            EXPECT_EQ(a.TreeA(), e.TreeA());
            EXPECT_EQ(a.CorpusB(), e.CorpusB());
            EXPECT_EQ(a.TreeB(), e.TreeB());
            EXPECT_EQ(a.CollisionGroupPair(), e.CollisionGroupPair());
        }
    }
}

// An ellipsoid node with random radii, placement and a material index of 0 or 1. Passing children
// makes it an inner node that has a shape of its own, which is how the nested trees below are
// made.
std::unique_ptr<CPlugTree> EllipsoidLeaf(std::mt19937& random, Trees children = {})
{
    std::uniform_real_distribution<float> size(0.15f, 0.6f);
    return PlacedCollisionNode(RandomPlacement(random, {-1.2f, -0.3f, -1.2f}, {1.2f, 0.3f, 1.2f}),
                               Owned(physics_support::Ellipsoid({size(random), size(random), size(random)},
                                                                static_cast<u16>(random() % 2))),
                               nullptr, std::move(children));
}

// A root without a shape whose direct children are `lanes` childless ellipsoids. With eight lanes
// this is the full star.
std::unique_ptr<CPlugTree> StarOf(std::mt19937& random, int lanes)
{
    Trees leaves;
    for (int i = 0; i < lanes; ++i) {
        leaves.push_back(EllipsoidLeaf(random));
    }
    return CollisionNode(nullptr, nullptr, std::move(leaves));
}

// Two rippled floors (meshes the cache certifies for the packet) and a box
// (answered lane by lane), and a moving tree over them.
class StaticGroupPacket : public optimized_cpu_test::EllipsoidMeshPacket {
protected:
    void SetUp() override
    {
        EllipsoidMeshPacket::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here
        // before the scene is built.
        if (IsSkipped()) {
            return;
        }
        // One floor solid is placed twice, shifted and then turned, so two placements share the
        // same mesh. The solids must be in the scene before the cache is rebuilt from its zone.
        scene_.Add(floor_.Get(), physics_support::Translation(-2.0f, 0.0f, -2.0f));
        scene_.Add(floor_.Get(), optimized_cpu_test::MeshLocation(0.4f, {1.5f, 0.1f, -1.0f}));
        scene_.Add(box_.Get(), physics_support::Translation(0.5f, -0.9f, 0.5f));
        ASSERT_TRUE(cache_.TryRebuild(scene_.Zone()));
        group_ = cache_.GroupFor(scene_.StaticGroup());
        ASSERT_NE(group_, nullptr);
        // Without a certified mesh in the group the comparisons could still pass while never
        // reaching the packet's mesh road, so one is required up front.
        bool certifiedMesh = false;
        for (u32 i = 0; i < group_->RecordCount(); ++i) {
            certifiedMesh = certifiedMesh || group_->CertifiedMeshPacketAt(i) != nullptr;
        }
        ASSERT_TRUE(certifiedMesh);
    }

    CHmsCollisionManager::SZone& Zone() { return scene_.scene.collisionZone; }

    // Has to run before either detector: it names the moving corpus and picks the static group as
    // the target. The caller owns the buffer and keeps it alive until Capture has finished.
    void BeginPass(CHmsCollisionBuffer& buffer)
    {
        Zone().BeginReplayStaticCollisionPass(buffer, source_.corpus);
        Zone().SelectReplayStaticCollisionTarget(entry_);
    }

    PassResult ReferencePass(CPlugTree& root, const GmIso4& rootIso)
    {
        CHmsCollisionBuffer buffer;
        BeginPass(buffer);
        Zone().DetectCollisionBetweenTreeAndStaticCollisionTree(rootIso, &root);
        return Capture(Zone());
    }

    // The result is captured whether or not the packet took the tree, which lets the refusal test
    // check that a declined pass queued nothing.
    bool PacketPass(const CPlugTree& root, const GmIso4& rootIso, const Plan* plan, PassResult* result)
    {
        CHmsCollisionBuffer buffer;
        BeginPass(buffer);
        const bool handled = DetectEllipsoidPacketAgainstStaticGroup(Zone(), rootIso, root, plan, *group_);
        *result = Capture(Zone());
        return handled;
    }

    // First among this class's members, so it is constructed before the scene and cache and
    // destroyed after them.
    dodo::simulation::DeterministicExecutionScope outerScope_;
    StaticScene scene_;
    CMwNodRef<CPlugSolid> floor_ =
        physicstest::SurfaceSolid(Owned(physics_support::RippledGrid(10, 10, 0.5f, 3)));
    CMwNodRef<CPlugSolid> box_ = optimized_cpu_test::UnitBoxSolid();
    OptimizedCpuStaticSurfaceTransformCache cache_;
    // Borrowed from cache_, and therefore fetched again after a rebuild.
    const OptimizedCpuStaticSurfaceTransformGroup* group_ = nullptr;
    physicstest::RigidBody source_;
    // Declared after scene_ because its initializer takes the address of the scene's static group.
    // The entry wants a mutable pointer, hence the cast.
    CHmsCollisionManager::SGroup::SAgainstGroup entry_{
        const_cast<CHmsCollisionManager::SGroup*>(&scene_.StaticGroup()), nullptr};
};

// Full stars take the certified road (one shared span, the packed bounds
// test once inexact is raised), smaller stars and nested trees one span
// per lane, and trees without a plan the recursive collector: every road
// leaves the walk's buffers, records and queue.
TEST_F(StaticGroupPacket, EveryRoadLeavesTheWalksContactsAndQueue)
{
    std::mt19937 random(41);
    int contacts = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // The group proves at most eight moving trees bounded.
        ASSERT_TRUE(cache_.TryRebuild(scene_.Zone()));
        // A round brings three moving trees, so three rounds without a rebuild would make nine and
        // pass the limit of eight. The pointer is renewed along with the cache.
        group_ = cache_.GroupFor(scene_.StaticGroup());
        std::vector<std::unique_ptr<CPlugTree>> roots;
        roots.push_back(StarOf(random, 8));
        // 2 + round % 6 runs through 2 to 7 lanes, the sizes that are packets but not full stars.
        roots.push_back(StarOf(random, 2 + round % 6));
        // Four ellipsoids on two levels: two under the root, the second of which carries two more.
        Trees nested;
        nested.push_back(EllipsoidLeaf(random));
        // The children are built in a lambda because a vector of unique_ptr cannot be filled from
        // an initializer list, which would have to copy its elements.
        nested.push_back(EllipsoidLeaf(random, [&] {
            Trees inner;
            inner.push_back(EllipsoidLeaf(random));
            inner.push_back(EllipsoidLeaf(random));
            return inner;
        }()));
        roots.push_back(CollisionNode(nullptr, nullptr, std::move(nested)));
        std::vector<CMwNodRef<CPlugSolid>> solids;
        // The solids take over the trees and keep them alive for the round; the pointers left in
        // roots are empty afterwards.
        for (std::unique_ptr<CPlugTree>& root : roots) {
            solids.push_back(physicstest::SolidOwning(std::move(root)));
        }
        const GmIso4 rootIso = RandomPlacement(random, {-1.5f, 0.0f, -1.5f}, {3.0f, 0.4f, 2.5f});
        for (const CMwNodRef<CPlugSolid>& solid : solids) {
            CPlugTree& root = *solid->CollisionTree();
            Plan plan;
            ASSERT_TRUE(plan.TryBuild(root));
            for (const unsigned mxcsr : kPresetMxcsrs) {
                for (const Plan* given : {static_cast<const Plan*>(&plan), static_cast<const Plan*>(nullptr)}) {
                    SCOPED_TRACE(testing::Message() << std::hex << mxcsr << " plan " << (given != nullptr));
                    _mm_setcsr(mxcsr);
                    const PassResult expected = ReferencePass(root, rootIso);
                    // Set again because status flags are sticky: whatever the reference pass
                    // raised would otherwise be part of the packet pass's starting state, and the
                    // choice of bounds test depends on inexact.
                    _mm_setcsr(mxcsr);
                    PassResult actual;
                    ASSERT_TRUE(PacketPass(root, rootIso, given, &actual));
                    ExpectSamePass(actual, expected);
                    // Counts reference contacts once per preset and plan choice, to show at the
                    // end that the comparisons were not between empty passes.
                    for (const auto& buffer : expected.contacts) {
                        contacts += static_cast<int>(buffer.size());
                    }
                }
            }
        }
    }
    _mm_setcsr(optimized_cpu_test::kCleanMxcsr);
    EXPECT_GT(contacts, 500);
}

// A packet holds two to eight ellipsoids, so one and nine are refused on count and the sphere on
// shape. These three go in without a plan; the later cases pass a valid one.
TEST_F(StaticGroupPacket, TreesThatAreNoPacketAreLeftToTheWalk)
{
    std::mt19937 random(43);
    const GmIso4 rootIso = physics_support::Translation(0.5f, 0.2f, 0.5f);
    struct Case {
        std::string name;
        CMwNodRef<CPlugSolid> solid;
    };
    std::vector<Case> cases;
    cases.push_back({"one ellipsoid", physicstest::SolidOwning(StarOf(random, 1))});
    cases.push_back({"nine ellipsoids", physicstest::SolidOwning(StarOf(random, 9))});
    Trees mixed;
    mixed.push_back(EllipsoidLeaf(random));
    mixed.push_back(CollisionNode(Owned(physics_support::Sphere(0.3f))));
    cases.push_back({"a sphere among them", physicstest::SolidOwning(CollisionNode(nullptr, nullptr, std::move(mixed)))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassResult result;
        EXPECT_FALSE(PacketPass(*c.solid->CollisionTree(), rootIso, nullptr, &result));
        EXPECT_TRUE(result.queue.empty());
    }

    const CMwNodRef<CPlugSolid> star = physicstest::SolidOwning(StarOf(random, 8));
    Plan plan;
    ASSERT_TRUE(plan.TryBuild(*star->CollisionTree()));
    // A process-wide switch. The checks up to the reset are EXPECT, which does not return early,
    // so the switch is always turned back; left on, it would also hide the reason for the last
    // refusal.
    SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(true);
    PassResult result;
    EXPECT_FALSE(PacketPass(*star->CollisionTree(), rootIso, &plan, &result));
    EXPECT_TRUE(result.queue.empty());
    SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(false);

    // A full star whose box values leave the bounded range.
    CPlugTree* leaf = star->CollisionTree()->GetChild(2);
    // 1e-21 is not zero but lies near 2^-70. The plan was built before this change and is still
    // passed, so the refusal must come from looking at the tree's present box, and one bad lane
    // out of eight is enough.
    GmBoxAligned box = leaf->Box();
    box.center.x = 1e-21f;
    leaf->SetTreeBounds(box);
    EXPECT_FALSE(PacketPass(*star->CollisionTree(), rootIso, &plan, &result));
    EXPECT_TRUE(result.queue.empty());
}

}  // namespace optimized_cpu_static_group_ellipsoid_packet_test
