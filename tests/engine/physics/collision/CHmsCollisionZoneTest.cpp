#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/physics/world/CHmsZoneDynamic.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Corpora = std::vector<CHmsCorpus*>;

struct GroupedBody {
    CHmsItem item;
    CHmsCorpus corpus;

    explicit GroupedBody(u32 group = CHmsItem::ECollisionGroup_Dynamic)
    {
        CHmsItem::Properties properties;
        properties.collisionGroup = static_cast<CHmsItem::ECollisionGroup>(group);
        item.SetProperties(properties);
        corpus.SetItem(&item);
    }
};

Corpora Moving(const CHmsCollisionManager::SGroup& group)
{
    Corpora corpora;
    for (u32 i = 0; i < group.NonStaticCorpusCount(); ++i) {
        corpora.push_back(group.NonStaticCorpusAt(i));
    }
    return corpora;
}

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
    second.AddCorpus(&body.corpus);
    EXPECT_TRUE(first.RegisteredCorpuses().empty());
    EXPECT_EQ(first.GroupAtOrNull(2)->NonStaticCorpusCount(), 0u);
    EXPECT_EQ(body.corpus.RegisteredCollisionManagerZone(), &second);
    EXPECT_EQ(body.corpus.Id().Value(), 1u);
}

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
        zone.AddCorpus(&body.corpus);
        EXPECT_EQ(body.corpus.Id().Value(), 1u) << "the counter starts again";
        dynamicZone.SetCollisionManagerZone(&zone);
    }
    EXPECT_EQ(body.corpus.RegisteredCollisionManagerZone(), nullptr);
    EXPECT_EQ(dynamicZone.GetCollisionZone(), nullptr);
}

}  // namespace
