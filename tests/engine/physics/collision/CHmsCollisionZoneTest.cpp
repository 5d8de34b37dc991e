/*
 * Checks how a collision zone sorts corpora into groups and decides which pairs get tested. Adding
 * a corpus gives it an id and puts it in the moving list of its item's group, which also extends
 * the pair schedules between groups. The static tree update then takes static corpora off the
 * moving lists and files their surfaces in an octree, while PrepareCollisions switches scheduled
 * pairs on or off. Items carry group values from 1, but zones index groups from 0, so value 3 is
 * found at index 2.
 */
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZoneDynamic.h"
#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace c_hms_collision_zone_test {

using Corpora = std::vector<CHmsCorpus*>;

using physicstest::CollisionNode;
using physicstest::Owned;
using SGroup = CHmsCollisionManager::SGroup;

// A corpus with its own item and dynamics. The corpus refers to its sibling members by address, so
// a body must stay where it was built. It is declared last and so destroyed before the two it
// refers to.
struct GroupedBody {
    CHmsDyna dyna;
    CHmsItem item;
    CHmsCorpus corpus;

    explicit GroupedBody(u32 group = CHmsItem::ECollisionGroup_Dynamic, bool collisionStatic = false)
    {
        CHmsItem::Properties properties;
        // The cast lets a test pass values that name no group, such as 0 and 9.
        properties.collisionGroup = static_cast<CHmsItem::ECollisionGroup>(group);
        properties.collisionStatic = collisionStatic;
        item.SetProperties(properties);
        corpus.SetItem(&item);
    }
    // Moving at that speed along x.
    void SetSpeed(float speed)
    {
        // Dynamics are attached only here; a body that never gets a speed has none.
        corpus.SetDynamics(&dyna);
        dyna.SetLinearSpeed({speed, 0.0f, 0.0f});
    }
};

// Copies the moving list in its stored order, so comparisons also check where a removal moved
// things.
Corpora Moving(const CHmsCollisionManager::SGroup& group)
{
    Corpora corpora;
    for (u32 i = 0; i < group.NonStaticCorpusCount(); ++i) {
        corpora.push_back(group.NonStaticCorpusAt(i));
    }
    return corpora;
}

// Only index 3, group value 4, starts disabled. An index past the last group gives null rather
// than an error.
TEST(CHmsCollisionZone, NewZoneHasFiveGroupsWithTheStaticOneDisabled)
{
    const CHmsCollisionManager::SZone zone(7);
    EXPECT_EQ(zone.ZoneId(), 7u);
    for (u32 index = 0; index < CHmsCollisionManager_GroupCount; ++index) {
        ASSERT_NE(zone.GroupAtOrNull(index), nullptr);
        EXPECT_EQ(zone.GroupAtOrNull(index)->GroupIndex(), index);
        EXPECT_EQ(zone.GroupAtOrNull(index)->IsDisabled(), index == 3);
    }
    EXPECT_EQ(zone.GroupAtOrNull(5), nullptr);
}

// A corpus whose group value is 0 or too large still gets an id and a place in the registry, but
// no group.
TEST(CHmsCollisionZone, RegistrationGivesIdsInOrderAndTheGroupOfTheItem)
{
    CHmsCollisionManager::SZone zone;
    GroupedBody a;
    GroupedBody b(1);
    GroupedBody ungrouped(0);
    GroupedBody outOfRange(9);
    for (GroupedBody* body : {&a, &b, &ungrouped, &outOfRange}) {
        zone.AddCorpus(&body->corpus);
    }
    // Adding the same corpus again must leave its id at 1 and the registry at four entries.
    zone.AddCorpus(&a.corpus);
    EXPECT_EQ(a.corpus.Id().Value(), 1u);
    EXPECT_EQ(outOfRange.corpus.Id().Value(), 4u);
    EXPECT_EQ(a.corpus.RegisteredCollisionManagerGroup(), zone.GroupAtOrNull(2));
    EXPECT_EQ(b.corpus.RegisteredCollisionManagerGroup(), zone.GroupAtOrNull(0));
    EXPECT_EQ(ungrouped.corpus.RegisteredCollisionManagerGroup(), nullptr);
    EXPECT_EQ(outOfRange.corpus.RegisteredCollisionManagerGroup(), nullptr);
    EXPECT_EQ(zone.RegisteredCorpuses().size(), 4u);
}

TEST(CHmsCollisionZone, RemovalMovesTheLastMovingCorpusIntoTheHole)
{
    CHmsCollisionManager::SZone zone;
    std::array<GroupedBody, 4> bodies;
    for (GroupedBody& body : bodies) {
        zone.AddCorpus(&body.corpus);
    }
    // From {0, 1, 2, 3} the last body fills slot 0, which gives {3, 1, 2}. Order is not kept on
    // removal.
    zone.RemoveCorpus(&bodies[0].corpus);
    EXPECT_EQ(Moving(*zone.GroupAtOrNull(2)), (Corpora{&bodies[3].corpus, &bodies[1].corpus, &bodies[2].corpus}));
    EXPECT_EQ(zone.GroupAtOrNull(2)->AllCorpusCount(), 3u);
    EXPECT_FALSE(bodies[0].corpus.Id().IsAssigned());
    EXPECT_EQ(bodies[0].corpus.RegisteredCollisionManagerZone(), nullptr);
}

TEST(CHmsCollisionZone, RegisteringInASecondZoneLeavesTheFirst)
{
    CHmsCollisionManager::SZone first;
    CHmsCollisionManager::SZone second;
    GroupedBody body;
    first.AddCorpus(&body.corpus);
    // A corpus belongs to one zone at a time, so adding it here also takes it out of the first.
    // Ids are counted per zone, which is why it is 1 again.
    second.AddCorpus(&body.corpus);
    EXPECT_TRUE(first.RegisteredCorpuses().empty());
    EXPECT_EQ(first.GroupAtOrNull(2)->NonStaticCorpusCount(), 0u);
    EXPECT_EQ(body.corpus.RegisteredCollisionManagerZone(), &second);
    EXPECT_EQ(body.corpus.Id().Value(), 1u);
}

// Corpora and dynamic zones point back at the zone, so both Reset and the destructor must clear
// those pointers or they would dangle.
TEST(CHmsCollisionZone, ResetAndDestructionReleaseCorporaAndDynamicZones)
{
    CHmsZoneDynamic dynamicZone;
    GroupedBody body;
    {
        CHmsCollisionManager::SZone zone(3);
        dynamicZone.SetCollisionManagerZone(&zone);
        zone.AddCorpus(&body.corpus);
        zone.Reset();
        EXPECT_EQ(zone.ZoneId(), 0u);
        EXPECT_EQ(body.corpus.RegisteredCollisionManagerZone(), nullptr);
        EXPECT_EQ(dynamicZone.GetCollisionZone(), nullptr);
        EXPECT_TRUE(zone.GroupAtOrNull(3)->IsDisabled());
        // Registers both again so that the end of this scope has something to release.
        zone.AddCorpus(&body.corpus);
        EXPECT_EQ(body.corpus.Id().Value(), 1u) << "the counter starts again";
        dynamicZone.SetCollisionManagerZone(&zone);
    }
    EXPECT_EQ(body.corpus.RegisteredCollisionManagerZone(), nullptr);
    EXPECT_EQ(dynamicZone.GetCollisionZone(), nullptr);
}

TEST(CHmsCollisionZone, AgainstEntriesFollowThePairTable)
{
    CHmsCollisionManager::SZone zone;
    // Entries are compared with these rows by address, so an entry must point into the table
    // itself and not hold an equal copy.
    const auto rows = CHmsItem::DefaultCollisionGroupPairs();
    ASSERT_EQ(rows.size(), 5u);
    // (group value, target value, row) for every entry, group by group.
    const std::vector<std::vector<std::pair<u32, u32>>> expected = {
        {{3, 0}, {5, 4}}, {{4, 1}}, {{1, 0}, {3, 2}, {4, 3}}, {{2, 1}, {3, 3}}, {{1, 4}}};
    u32 total = 0;
    // A rule between two groups appears once under each of them. Row 0 joins values 1 and 3, so it
    // is found as {3, 0} in the first list and as {1, 0} in the third. Row 2 joins 3 with itself
    // and appears once, hence 4 * 2 + 1 = 9 entries.
    for (u32 g = 0; g < CHmsCollisionManager_GroupCount; ++g) {
        const SGroup& group = *zone.GroupAtOrNull(g);
        ASSERT_EQ(group.AgainstGroupCount(), expected[g].size()) << "group value " << g + 1;
        for (u32 e = 0; e < group.AgainstGroupCount(); ++e) {
            const SGroup::SAgainstGroup& entry = group.AgainstGroupAt(e);
            EXPECT_EQ(entry.TargetGroup(), zone.GroupAtOrNull(expected[g][e].first - 1));
            EXPECT_EQ(entry.CollisionGroupPair(), &rows[expected[g][e].second]);
        }
        total += group.AgainstGroupCount();
        EXPECT_EQ(group.StaticTreeCount(), 0u) << "no static tree before the first update";
    }
    // Five rules, four of them between two groups.
    EXPECT_EQ(total, 9u);
    // The lookup goes by target group and gives null where no rule joins the two, as for values 2
    // and 3.
    EXPECT_TRUE(zone.GroupAtOrNull(0)->FindAgainstGroupTargeting(zone.GroupAtOrNull(2)) != nullptr);
    EXPECT_EQ(zone.GroupAtOrNull(1)->FindAgainstGroupTargeting(zone.GroupAtOrNull(2)), nullptr);
    EXPECT_EQ(zone.GroupForReplayStaticRole(CHmsReplayStaticCollisionGroupRole::StaticSource), zone.GroupAtOrNull(2));

    // The update gives each group a root even with no corpora, and a lone root does not count as a
    // static target.
    zone.UpdateStaticCollisionTrees();
    for (u32 g = 0; g < CHmsCollisionManager_GroupCount; ++g) {
        EXPECT_EQ(zone.GroupAtOrNull(g)->StaticTreeCount(), 1u) << "a tree without surfaces is its root";
        EXPECT_EQ(zone.GroupAtOrNull(g)->AgainstGroupAt(0).HasStaticTargetTrees(), 0);
    }
    zone.Reset();
    EXPECT_EQ(zone.GroupAtOrNull(2)->AgainstGroupCount(), 3u) << "reset builds the entries once more, not twice";
    EXPECT_EQ(zone.GroupAtOrNull(2)->StaticTreeCount(), 0u);
}

// Pairs are ordered as source and target, so two bodies in one group make four pairs including
// each with itself. The schedule is kept up to date by AddCorpus and RemoveCorpus, with no
// separate build step.
TEST(CHmsCollisionZone, AGroupTestedAgainstItselfSchedulesBothOrdersAndTheSelfPair)
{
    CHmsCollisionManager::SZone zone;
    GroupedBody a;
    GroupedBody b;
    GroupedBody slow(1);
    zone.AddCorpus(&a.corpus);
    zone.AddCorpus(&slow.corpus);
    zone.AddCorpus(&b.corpus);
    const SGroup& dynamic = *zone.GroupAtOrNull(2);
    const CollisionPairSchedule& self = dynamic.FindAgainstGroupTargeting(&dynamic)->Schedule();
    using Pairs = std::vector<std::pair<CHmsCorpus*, CHmsCorpus*>>;
    Pairs listed;
    for (const CollisionPairSchedule::Pair& pair : self.Pairs()) {
        listed.emplace_back(pair.source, pair.target);
    }
    // The order follows registration. Adding a gives (a, a); adding b then gives (b, a), (b, b)
    // and (a, b) in the order listed here.
    EXPECT_EQ(listed, (Pairs{{&a.corpus, &a.corpus}, {&b.corpus, &a.corpus}, {&b.corpus, &b.corpus}, {&a.corpus, &b.corpus}}));
    const SGroup& one = *zone.GroupAtOrNull(0);
    // One body in group value 1 and two in value 3 make two pairs in each direction.
    EXPECT_EQ(one.FindAgainstGroupTargeting(&dynamic)->Schedule().Pairs().size(), 2u);
    EXPECT_EQ(dynamic.FindAgainstGroupTargeting(&one)->Schedule().Pairs().size(), 2u);

    // Takes out all pairs naming a, leaving (b, b) here and one pair between the groups. The
    // reference taken earlier sees the change, as the schedule is edited in place.
    zone.RemoveCorpus(&a.corpus);
    EXPECT_EQ(self.Pairs().size(), 1u);
    EXPECT_EQ(one.FindAgainstGroupTargeting(&dynamic)->Schedule().Pairs().size(), 1u);
}

TEST(CHmsCollisionZone, StaticCorporaLeaveTheMovingListAtTheTreeUpdate)
{
    CHmsCollisionManager::SZone zone;
    GroupedBody a(3, true);
    GroupedBody b;
    GroupedBody c(3, true);
    GroupedBody d;
    for (GroupedBody* body : {&a, &b, &c, &d}) {
        zone.AddCorpus(&body->corpus);
    }
    const SGroup& group = *zone.GroupAtOrNull(2);
    EXPECT_EQ(Moving(group), (Corpora{&a.corpus, &b.corpus, &c.corpus, &d.corpus})) << "static only after the update";
    // Removing a moves d into its slot, giving {d, b, c}; c is then last and simply drops off,
    // leaving {d, b}.
    zone.UpdateStaticCollisionTrees();
    EXPECT_EQ(Moving(group), (Corpora{&d.corpus, &b.corpus}));
    // A second update must not move anything, and the static corpora still count as members of the
    // group.
    zone.UpdateStaticCollisionTrees();
    EXPECT_EQ(Moving(group), (Corpora{&d.corpus, &b.corpus}));
    EXPECT_EQ(group.AllCorpusCount(), 4u);
    const CollisionPairSchedule& self = group.FindAgainstGroupTargeting(&group)->Schedule();
    for (const CollisionPairSchedule::Pair& pair : self.Pairs()) {
        EXPECT_TRUE(pair.source != &a.corpus && pair.target != &a.corpus) << "a static corpus has no pairs";
    }
}

// Works on a bare group, where nothing stops the same corpus being listed twice. Each removal
// takes out one listing only.
TEST(CHmsCollisionZone, ACorpusListedTwiceLeavesFromItsFirstPlace)
{
    SGroup group;
    GroupedBody a;
    GroupedBody b;
    GroupedBody c;
    for (GroupedBody* body : {&a, &b, &a, &c}) {
        group.AddNonStaticCorpus(&body->corpus);
    }
    // From {a, b, a, c} the first a goes and c fills slot 0, giving {c, b, a}. One listing is
    // left, so a still counts as moving.
    group.RemoveNonStaticCorpus(&a.corpus);
    EXPECT_EQ(Moving(group), (Corpora{&c.corpus, &b.corpus, &a.corpus}));
    EXPECT_TRUE(group.IsMoving(&a.corpus));
    group.RemoveNonStaticCorpus(&a.corpus);
    EXPECT_EQ(Moving(group), (Corpora{&c.corpus, &b.corpus}));
    EXPECT_FALSE(group.IsMoving(&a.corpus));
    group.RemoveNonStaticCorpus(&c.corpus);
    // The second call finds nothing to remove and must leave b alone.
    group.RemoveNonStaticCorpus(&c.corpus);
    EXPECT_EQ(Moving(group), (Corpora{&b.corpus}));
}

// Two bodies and the expected decision for each direction. Groups are item values, counted from 1.
// Forward means source against target, and backward the reverse.
struct PairCase {
    const char* name;
    u32 sourceGroup;
    float sourceSpeed;
    u32 targetGroup;
    float targetSpeed;
    bool forward;
    bool backward;
};

// Within group 3 both orders are on whatever the speeds. Between values 1 and 3, the direction
// from 3 is on only when its body is faster by more than the tolerance. That compares squared
// speeds: 0.0031623 squared is just above 1e-5, while 0.003 squared is 9e-6. A NaN speed turns
// both directions off.
TEST(CHmsCollisionZone, PrepareCollisionsDecidesEachPairByTheSpeeds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 1e-5 is the tolerance on the speeds squared themselves.
    const float justAbove = 0.0031623f;
    const PairCase cases[] = {
        {"same group, different speeds", 3, 10.0f, 3, 0.0f, true, true},
        {"same group, equal speeds", 3, 1.0f, 3, 1.0f, true, true},
        {"groups 1 and 3, equal speeds", 1, 1.0f, 3, 1.0f, true, false},
        {"group 3 faster by more than the tolerance", 1, 0.0f, 3, justAbove, true, true},
        {"group 3 faster by the tolerance at most", 1, 0.0f, 3, 0.003f, true, false},
        {"NaN speed", 1, nan, 3, 1.0f, false, false},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        CHmsCollisionManager::SZone zone;
        GroupedBody source(c.sourceGroup);
        GroupedBody target(c.targetGroup);
        source.SetSpeed(c.sourceSpeed);
        target.SetSpeed(c.targetSpeed);
        zone.AddCorpus(&source.corpus);
        zone.AddCorpus(&target.corpus);
        // Must come after the speeds are set and both bodies are registered, since the decisions
        // are made in this call.
        zone.PrepareCollisions();
        const SGroup& s = *zone.GroupAtOrNull(c.sourceGroup - 1);
        const SGroup& t = *zone.GroupAtOrNull(c.targetGroup - 1);
        EXPECT_EQ(s.FindAgainstGroupTargeting(&t)->Schedule().IsEnabled(&source.corpus, &target.corpus), c.forward);
        EXPECT_EQ(t.FindAgainstGroupTargeting(&s)->Schedule().IsEnabled(&target.corpus, &source.corpus), c.backward);
        // A body's pair with itself may be scheduled but must not be enabled. Value 1 has no entry
        // against itself, hence the null check first.
        EXPECT_FALSE(s.FindAgainstGroupTargeting(&s) != nullptr
                     && s.FindAgainstGroupTargeting(&s)->Schedule().IsEnabled(&source.corpus, &source.corpus));
    }
}

TEST(CHmsCollisionZone, ADisabledTargetGroupIsAlwaysTested)
{
    CHmsCollisionManager::SZone zone;
    GroupedBody dynamic;
    GroupedBody moving(4);
    // A NaN speed turns a pair off between enabled groups, so a pair that is on here shows that
    // the speeds were not consulted.
    dynamic.SetSpeed(std::numeric_limits<float>::quiet_NaN());
    zone.AddCorpus(&dynamic.corpus);
    zone.AddCorpus(&moving.corpus);
    zone.PrepareCollisions();
    const SGroup& three = *zone.GroupAtOrNull(2);
    const SGroup& four = *zone.GroupAtOrNull(3);
    EXPECT_TRUE(three.FindAgainstGroupTargeting(&four)->Schedule().IsEnabled(&dynamic.corpus, &moving.corpus));
    EXPECT_FALSE(four.FindAgainstGroupTargeting(&three)->Schedule().IsEnabled(&moving.corpus, &dynamic.corpus))
        << "a disabled group decides nothing";
}

// Builds a root with three children: one shifted along x, one to be disabled that has a child of
// its own, and one with an empty surface. Only the shifted child and the root should leave
// records.
TEST(CHmsCollisionZone, StaticRecordsComeChildrenFirstAndSkipHiddenOrEmptySurfaces)
{
    using physics_support::Box;
    // Every box straddles the split plane, so the leaves keep the records' order.
    std::vector<std::unique_ptr<CPlugTree>> hiddenChildren;
    hiddenChildren.push_back(CollisionNode(Owned(Box({}, {1.0f, 1.0f, 1.0f}))));
    std::vector<std::unique_ptr<CPlugTree>> children;
    children.push_back(physicstest::PlacedCollisionNode(physics_support::Translation(0.5f, 0.0f, 0.0f),
                                                        Owned(Box({}, {1.0f, 1.0f, 1.0f}))));
    children.push_back(CollisionNode(Owned(Box({}, {1.0f, 1.0f, 1.0f})), nullptr, std::move(hiddenChildren)));
    children.push_back(CollisionNode(nullptr));
    std::unique_ptr<CPlugTree> root = CollisionNode(Owned(Box({}, {2.0f, 2.0f, 2.0f})), nullptr, std::move(children));
    // The nodes keep their addresses when ownership of the root moves to the solid, so these
    // pointers stay usable for the checks below.
    CPlugTree* placed = root->GetChild(0);
    CPlugTree* hidden = root->GetChild(1);
    // A surface whose geometry holds no shape has an empty box.
    const CMwNodRef<CPlugSurfaceGeom> emptyGeometry = MakeMwNod<CPlugSurfaceGeom>();
    const CMwNodRef<CPlugSurface> emptySurface = MakeMwNod<CPlugSurface>();
    emptySurface->SetGeometry(emptyGeometry.Get());
    root->GetChild(2)->SetSurface(emptySurface.Get());
    const CMwNodRef<CPlugSolid> solid = physicstest::SolidOwning(std::move(root));
    // Disables this node only, yet its child must leave no record either: the whole branch is
    // skipped.
    hidden->SetCollisionEnabled(false);

    GroupedBody body(4, true);
    body.item.SetSolid(solid.Get());
    // The body's offset (0, 5, 0) combines with the child's (0.5, 0, 0), so the child's record is
    // expected at (0.5, 5, 0).
    body.corpus.SetLocation(physics_support::Translation(0.0f, 5.0f, 0.0f));
    CHmsCollisionManager::SZone zone;
    zone.AddCorpus(&body.corpus);
    zone.UpdateStaticCollisionTrees();

    const CHmsStaticCollisionOctree& tree = zone.GroupAtOrNull(3)->StaticTrees();
    // One octree root plus two surface records. The root's subtree count includes itself, so it is
    // 3 as well.
    ASSERT_EQ(tree.GetCount(), 3u);
    EXPECT_EQ(tree[0].SubtreeEntryCount(), 3u);
    ASSERT_TRUE(tree[1].ContainsSurface());
    ASSERT_TRUE(tree[2].ContainsSurface());
    EXPECT_EQ(tree[1].SurfaceData().tree, placed);
    EXPECT_EQ(tree[2].SurfaceData().tree, solid->CollisionTree());
    EXPECT_EQ(tree[1].SurfaceData().corpus, &body.corpus);
    EXPECT_EQ(tree[1].SurfaceData().location.translation.x, 0.5f) << "placed by the composed pose";
    EXPECT_EQ(tree[1].SurfaceData().location.translation.y, 5.0f);
    EXPECT_EQ(tree[1].Bounds().center.x, 0.5f);
    EXPECT_EQ(tree[1].Bounds().center.y, 5.0f);

    // No update call follows, so the removal itself must rebuild the tree. Otherwise its records
    // would still point at the corpus that left.
    zone.RemoveCorpus(&body.corpus);
    EXPECT_EQ(zone.GroupAtOrNull(3)->StaticTreeCount(), 1u) << "a leaving static corpus rebuilds the tree";
}

}  // namespace c_hms_collision_zone_test
