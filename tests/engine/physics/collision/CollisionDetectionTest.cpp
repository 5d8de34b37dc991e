/*
 * Follows contacts from the collision zone's tree walk into a CHmsCollisionBuffer and pins the
 * order in which they arrive. The detection tests place bodies in a zone, run Detect for one of
 * them and read back which trees and corpora each record names. Contacts of a sphere with static
 * surfaces take a detour through a SHmsSphereBufferContact kept for its tree, and are merged into
 * the result at the end. The later tests feed that sphere buffer by hand to fix the merge rules,
 * then check the plain buffer's bookkeeping and the zone's lookup of sphere buffers by tree.
 */
#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/collision/SHmsSphereBufferContact.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace collision_detection_test {

using physics_support::Box;
using physics_support::Sphere;
using physics_support::Translation;
using physicstest::CollisionNode;
using physicstest::Owned;
using TreePairs = std::vector<std::pair<const CPlugTree*, const CPlugTree*>>;

// A body of the collision zone without dynamics, holding its own solid.
struct Body {
    // Declared before the corpus, which is given a pointer to it: members are destroyed in reverse
    // order, so the item outlives the corpus.
    CHmsItem item;
    CHmsCorpus corpus;

    Body(std::unique_ptr<CPlugTree> tree, const GmIso4& location, u32 group = CHmsItem::ECollisionGroup_Dynamic,
         bool collisionStatic = false)
    {
        item.SetSolid(physicstest::SolidOwning(std::move(tree)).Get());
        CHmsItem::Properties properties;
        properties.collisionGroup = static_cast<CHmsItem::ECollisionGroup>(group);
        properties.collisionStatic = collisionStatic;
        item.SetProperties(properties);
        corpus.SetItem(&item);
        corpus.SetLocation(location);
    }
    CPlugTree& Tree() const { return *corpus.CollisionTree(); }
};

std::vector<std::unique_ptr<CPlugTree>> Nodes(std::unique_ptr<CPlugTree> a, std::unique_ptr<CPlugTree> b = nullptr)
{
    // Filled with push_back because an initializer list only offers copies of its elements, and a
    // unique_ptr cannot be copied. A null second node is left out, so the caller gets one child
    // and not an empty slot.
    std::vector<std::unique_ptr<CPlugTree>> nodes;
    nodes.push_back(std::move(a));
    if (b != nullptr) {
        nodes.push_back(std::move(b));
    }
    return nodes;
}

// Registers the bodies, builds the static trees, prepares the tick and
// detects the contacts of one body.
void Detect(CHmsCollisionManager::SZone& zone, std::initializer_list<Body*> bodies, Body& detected,
            CHmsCollisionBuffer& buffer)
{
    for (Body* body : bodies) {
        zone.AddCorpus(&body->corpus);
    }
    zone.UpdateStaticCollisionTrees();
    zone.PrepareCollisions();
    zone.DetectCollisionsCorpus(buffer, detected.corpus);
}

TreePairs Tagged(const CHmsCollisionBuffer& buffer)
{
    TreePairs pairs;
    for (const SHmsPhysicalCollision& record : buffer.PhysicalCollisions()) {
        pairs.emplace_back(record.TreeA(), record.TreeB());
    }
    return pairs;
}

std::unique_ptr<CPlugTree> UnitBox(std::vector<std::unique_ptr<CPlugTree>> children = {})
{
    // The second vector holds half extents: the box reaches from -1 to 1 on each axis. The heights
    // used by the tests depend on this.
    return CollisionNode(Owned(Box({}, {1.0f, 1.0f, 1.0f})), nullptr, std::move(children));
}

std::unique_ptr<CPlugTree> Ball(std::vector<std::unique_ptr<CPlugTree>> children = {})
{
    return CollisionNode(Owned(Sphere(0.5f)), nullptr, std::move(children));
}

TEST(CollisionDetection, SurfacePairsComeRootsFirstThenEachRootAgainstTheOtherSubtreeThenChildPairs)
{
    CHmsCollisionManager::SZone zone;
    // The box tops are at 1.0 and the balls, centred at 1.2 with radius 0.5, reach down to 0.7.
    // The children share their root's position, so all 3 x 2 surface pairs touch and the record
    // order shows the order of the walk alone.
    Body a(UnitBox(Nodes(UnitBox(), UnitBox())), Translation(0.0f, 0.0f, 0.0f));
    Body b(Ball(Nodes(Ball())), Translation(0.0f, 1.2f, 0.0f));
    CHmsCollisionBuffer buffer;
    Detect(zone, {&a, &b}, a, buffer);
    const CPlugTree* ar = &a.Tree();
    const CPlugTree* a1 = ar->GetChild(0);
    const CPlugTree* a2 = ar->GetChild(1);
    const CPlugTree* br = &b.Tree();
    const CPlugTree* b1 = br->GetChild(0);
    EXPECT_EQ(Tagged(buffer), (TreePairs{{ar, br}, {ar, b1}, {a1, br}, {a2, br}, {a1, b1}, {a2, b1}}));
    // Both bodies keep the default dynamic group, and the rule for that group against itself is
    // the entry at index 2.
    const CHmsItem::SHmsCollisionGroupPair* selfRule = &CHmsItem::DefaultCollisionGroupPairs()[2];
    for (const SHmsPhysicalCollision& record : buffer.PhysicalCollisions()) {
        EXPECT_EQ(record.CorpusA(), &a.corpus);
        EXPECT_EQ(record.CorpusB(), &b.corpus);
        EXPECT_EQ(record.CollisionGroupPair(), selfRule);
    }
}

TEST(CollisionDetection, TheWalkStopsAtTheFirstBoxesThatDoNotMeet)
{
    CHmsCollisionManager::SZone zone;
    // By shape alone both the root and its child overlap the ball by 0.3. Finding no contact
    // therefore shows that a miss on the root's bounds skips the root's own surface as well as
    // everything below it.
    Body a(UnitBox(Nodes(UnitBox())), Translation(0.0f, 0.0f, 0.0f));
    Body b(Ball(), Translation(0.0f, 1.2f, 0.0f));
    // The root claims a box far from everything its subtree holds.
    a.Tree().SetTreeBounds({{100.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}});
    CHmsCollisionBuffer buffer;
    Detect(zone, {&a, &b}, a, buffer);
    EXPECT_EQ(buffer.PhysicalCollisionCount(), 0u);
}

TEST(CollisionDetection, SphereContactsWithTheStaticTreeAreMergedOnceAtTheEnd)
{
    CHmsCollisionManager::SZone zone;
    // Two ground tiles side by side; the ball sits on their common edge.
    Body left(CollisionNode(Owned(physics_support::FlatGrid(2, 2, 1.0f))), Translation(-2.0f, 0.0f, -1.0f),
              CHmsItem::ECollisionGroup_Static, true);
    Body right(CollisionNode(Owned(physics_support::FlatGrid(2, 2, 1.0f))), Translation(0.0f, 0.0f, -1.0f),
               CHmsItem::ECollisionGroup_Static, true);
    // A box root (direct contacts) above a ball child (held back).
    Body mover(CollisionNode(Owned(Box({}, {0.2f, 0.2f, 0.2f})), nullptr,
                             Nodes(physicstest::PlacedCollisionNode(Translation(0.0f, 0.25f, 0.0f), Owned(Sphere(0.5f))))),
               Translation(0.0f, 0.15f, 0.0f));
    // Both shapes reach below the ground at y = 0: the box bottom is at 0.15 - 0.2 = -0.05, and
    // the ball's centre is at 0.15 + 0.25 = 0.4, which puts its lowest point at -0.1.
    CHmsCollisionBuffer buffer;
    Detect(zone, {&left, &right, &mover}, mover, buffer);
    ASSERT_GT(buffer.PhysicalCollisionCount(), 2u);
    CPlugTree* ball = mover.Tree().GetChild(0);
    bool seenBall = false;
    bool touchedLeft = false;
    bool touchedRight = false;
    for (const SHmsPhysicalCollision& record : buffer.PhysicalCollisions()) {
        // Once set, the flag stays set, so a box record after the first ball record fails the next
        // check.
        seenBall = seenBall || record.TreeA() == ball;
        EXPECT_TRUE(!seenBall || record.TreeA() == ball) << "the box's contacts come before every merged one";
        touchedLeft = touchedLeft || record.CorpusB() == &left.corpus;
        touchedRight = touchedRight || record.CorpusB() == &right.corpus;
        EXPECT_EQ(record.CorpusA(), &mover.corpus);
        EXPECT_EQ(record.CollisionGroupPair(), &CHmsItem::DefaultCollisionGroupPairs()[3]);
    }
    EXPECT_TRUE(seenBall && touchedLeft && touchedRight);
    EXPECT_TRUE(zone.QueuedSphereContacts().empty());
    // Checked before the lookup below, which would itself create a buffer if the ball had none.
    // Touching two tiles does not make a second buffer, because buffers belong to the sphere's
    // tree and not to the surface it hits.
    EXPECT_EQ(zone.OwnedSphereContactCount(), 1u) << "one sphere buffer for the ball's node";
    EXPECT_EQ(zone.EnsureTreeSphereContact(ball).PhysicalCollisionCount(), 0u) << "the merge empties it";
}

TEST(CollisionDetection, AnEntrysMovingTargetsComeBeforeItsStaticSurfaces)
{
    CHmsCollisionManager::SZone zone;
    // The ground is in the dynamic group but flagged static, so the flag and not the group makes
    // it a static surface. It is also registered first, so its contacts coming last cannot be
    // explained by the order of registration.
    Body ground(CollisionNode(Owned(physics_support::FlatGrid(4, 4, 1.0f))), Translation(-2.0f, 0.0f, -2.0f),
                CHmsItem::ECollisionGroup_Dynamic, true);
    Body a(UnitBox(), Translation(0.0f, 0.9f, 0.0f));
    Body b(Ball(), Translation(0.0f, 2.2f, 0.0f));
    CHmsCollisionBuffer buffer;
    Detect(zone, {&ground, &a, &b}, a, buffer);
    ASSERT_GE(buffer.PhysicalCollisionCount(), 2u);
    EXPECT_EQ(buffer.PhysicalCollisionAtOrNull(0)->CorpusB(), &b.corpus);
    for (u32 i = 1; i < buffer.PhysicalCollisionCount(); ++i) {
        EXPECT_EQ(buffer.PhysicalCollisionAtOrNull(i)->CorpusB(), &ground.corpus);
    }
}

SHmsPhysicalCollision Contact(const GmVec3& normal, const GmVec3& triangleNormal, bool primary, float tag)
{
    SHmsPhysicalCollision record;
    // The merge compares two normals: the impulse normal, and the triangle normal carried in
    // extraNegated. The tag in contactPoint.x only identifies the record afterwards.
    record.impulseNormal = normal;
    record.extraNegated = triangleNormal;
    record.sphereMergePrimary = primary;
    record.contactPoint = {tag, 0.0f, 0.0f};
    return record;
}

std::vector<float> Tags(const CHmsCollisionBuffer& buffer, u32 first = 0)
{
    std::vector<float> tags;
    // Starting at first lets a test skip the records that the target held before a merge.
    for (u32 i = first; i < buffer.PhysicalCollisionCount(); ++i) {
        tags.push_back(buffer.PhysicalCollisionAtOrNull(i)->contactPoint.x);
    }
    return tags;
}

TEST(SphereBufferContact, PrimariesFirstThenWhatNoPrimaryStandsFor)
{
    const GmVec3 up{0.0f, 1.0f, 0.0f};
    const GmVec3 side{1.0f, 0.0f, 0.0f};
    const GmVec3 tilted{0.0f, 0.9f, 0.43588989f};
    SHmsSphereBufferContact sphere;
    sphere.queuedForMerge = true;
    sphere.AddPhysicalCollision(Contact(side, side, false, 3.0f));   // far from both: kept
    sphere.AddPhysicalCollision(Contact(up, up, true, 1.0f));
    // The dot product with up is 0.9, and cos 30 degrees is about 0.866, so the angle is about 26
    // degrees and the record is dropped. Tag 3 is at 90 degrees to both primaries and stays.
    sphere.AddPhysicalCollision(Contact(tilted, side, false, 4.0f)); // within 30 degrees of the up primary
    sphere.AddPhysicalCollision(Contact({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, true, 2.0f));

    CHmsCollisionBuffer target;
    // Records already there take no part.
    target.AddPhysicalCollision(Contact(side, side, true, 0.0f));
    sphere.MergeAndAddToCollisions(target);
    // Tag 3 was added first but follows both primaries. It has the same normals as the primary
    // already in the target, so it would have vanished if earlier records took part in the merge.
    EXPECT_EQ(Tags(target), (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
    EXPECT_FALSE(sphere.queuedForMerge);
    EXPECT_EQ(sphere.PhysicalCollisionCount(), 0u);
}

TEST(SphereBufferContact, NearDuplicatesOfEachOtherAreKeptWithoutAPrimary)
{
    const GmVec3 up{0.0f, 1.0f, 0.0f};
    SHmsSphereBufferContact sphere;
    // Identical normals alone do not drop a record; only a primary can stand for another one. With
    // none in the buffer both survive, in the order they were added.
    sphere.AddPhysicalCollision(Contact(up, up, false, 1.0f));
    sphere.AddPhysicalCollision(Contact(up, up, false, 2.0f));
    CHmsCollisionBuffer target;
    sphere.MergeAndAddToCollisions(target);
    EXPECT_EQ(Tags(target), (std::vector<float>{1.0f, 2.0f}));
}

TEST(SphereBufferContact, AnEqualTriangleNormalCoversEvenAFarImpulseNormal)
{
    const GmVec3 up{0.0f, 1.0f, 0.0f};
    const GmVec3 down{0.0f, -1.0f, 0.0f};
    SHmsSphereBufferContact sphere;
    sphere.AddPhysicalCollision(Contact(up, {0.0f, 1.0f, 0.5f}, true, 1.0f));
    // The impulse normals are opposite, so only the triangle normals can match. Differences of
    // about 0.000005 in y and 0.0000024 in z still count as equal, while the next record's 0.00001
    // in z does not, and it is kept.
    sphere.AddPhysicalCollision(Contact(down, {0.0f, 1.0000049f, 0.5000024f}, false, 2.0f));
    sphere.AddPhysicalCollision(Contact(down, {0.0f, 1.0f, 0.50001f}, false, 3.0f));
    CHmsCollisionBuffer target;
    sphere.MergeAndAddToCollisions(target);
    EXPECT_EQ(Tags(target), (std::vector<float>{1.0f, 3.0f}));
}

TEST(SphereBufferContact, PrimariesStillCoverAfterAnAppendMovesTheTarget)
{
    const GmVec3 up{0.0f, 1.0f, 0.0f};
    const GmVec3 side{1.0f, 0.0f, 0.0f};
    SHmsSphereBufferContact sphere;
    sphere.AddPhysicalCollision(Contact(up, up, true, 1.0f));
    sphere.AddPhysicalCollision(Contact(side, side, false, 2.0f));  // kept: the append outgrows the target
    sphere.AddPhysicalCollision(Contact(up, side, false, 3.0f));    // covered by the primary
    CHmsCollisionBuffer target;
    // Full once the primary is in, so the next append moves the storage.
    while (target.PhysicalCollisionCount() + 1 < target.Capacity()) {
        // These fillers are primaries with the same normals as tag 2. Tag 2 must still be kept, so
        // the merge may only look at the primaries it appended itself, from index before onwards.
        target.AddPhysicalCollision(Contact(side, side, true, 0.0f));
    }
    const u32 before = target.PhysicalCollisionCount();
    // The primary takes the last free slot and tag 2 forces the storage to grow. Tag 3 is compared
    // after that, so the merge must find the primary at its new place; a pointer or reference
    // taken before the growth would dangle.
    sphere.MergeAndAddToCollisions(target);
    EXPECT_EQ(Tags(target, before), (std::vector<float>{1.0f, 2.0f}));
}

TEST(CHmsCollisionBuffer, ClearKeepsTheReservedRoomAndLookupsPastTheEndAreNull)
{
    CHmsCollisionBuffer buffer;
    EXPECT_GE(buffer.Capacity(), CHmsCollisionBuffer::InitialCapacity);
    buffer.AddCollision().contactPoint.x = 1.0f;
    EXPECT_EQ(buffer.GetCurrentCount(), 1u);
    EXPECT_EQ(buffer.PhysicalCollisionAtOrNull(1), nullptr);
    EXPECT_EQ(buffer.GetCollision(0).contactPoint.x, 1.0f);
    const std::size_t capacity = buffer.Capacity();
    buffer.Clear();
    EXPECT_EQ(buffer.PhysicalCollisionCount(), 0u);
    EXPECT_EQ(buffer.Capacity(), capacity);
}

TEST(CHmsCollisionBuffer, RemovingFromAnIndexKeepsTheRecordsBeforeIt)
{
    CHmsCollisionBuffer buffer;
    for (int i = 0; i < 3; ++i) {
        buffer.AddCollision().contactPoint.x = static_cast<float>(i);
    }
    // An index past the end removes nothing. From 1 only the first record remains, and from 0 the
    // buffer is emptied.
    buffer.RemoveCollisionsFrom(5);
    EXPECT_EQ(buffer.GetCurrentCount(), 3u);
    buffer.RemoveCollisionsFrom(1);
    ASSERT_EQ(buffer.GetCurrentCount(), 1u);
    EXPECT_EQ(buffer.GetCollision(0).contactPoint.x, 0.0f);
    buffer.RemoveCollisionsFrom(0);
    EXPECT_EQ(buffer.GetCurrentCount(), 0u);
}

TEST(CHmsCollisionZone, EachTreeKeepsItsOwnSphereBufferWhateverItsCacheSlot)
{
    CHmsCollisionManager::SZone zone;
    // Holding every tree until the end keeps their addresses distinct, which matters because the
    // buffers are looked up by tree pointer. The second pass runs backwards and expects the same
    // addresses, so a buffer must not move when later ones are created.
    std::vector<std::unique_ptr<CPlugTree>> trees;
    std::vector<SHmsSphereBufferContact*> buffers;
    for (int i = 0; i < 100; ++i) {
        trees.push_back(std::make_unique<CPlugTree>());
        buffers.push_back(&zone.EnsureTreeSphereContact(trees.back().get()));
    }
    for (int i = 99; i >= 0; --i) {
        EXPECT_EQ(&zone.EnsureTreeSphereContact(trees[static_cast<std::size_t>(i)].get()),
                  buffers[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(zone.OwnedSphereContactCount(), 100u);
    zone.Reset();
    EXPECT_EQ(zone.OwnedSphereContactCount(), 0u);
}

}  // namespace collision_detection_test
