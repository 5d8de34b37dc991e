/*
 * Checks the schedule that lists ordered source and target corpus pairs, each with its own on/off
 * switch. Pairs enter through Include switched off, SetEnabled changes only those already listed,
 * and removal by source or by target keeps the remaining order and switches.
 */
#include "engine/physics/collision/CollisionPairSchedule.h"
#include "engine/physics/world/CHmsCorpus.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace collision_pair_schedule_test {

// The schedule only compares the corpora's addresses.
CHmsCorpus* Fake(int n)
{
    // Static, so the same n gives the same address on each call. Valid n are 0 to 3.
    static std::array<CHmsCorpus, 4> corpora;
    return &corpora[static_cast<std::size_t>(n)];
}

std::vector<std::pair<CHmsCorpus*, CHmsCorpus*>> Listed(const CollisionPairSchedule& schedule)
{
    std::vector<std::pair<CHmsCorpus*, CHmsCorpus*>> pairs;
    for (const CollisionPairSchedule::Pair& pair : schedule.Pairs()) {
        pairs.emplace_back(pair.source, pair.target);
    }
    return pairs;
}

TEST(CollisionPairSchedule, IncludesEachOrderedPairOnceSwitchedOff)
{
    CollisionPairSchedule schedule;
    schedule.Include(Fake(0), Fake(1));
    // The reversed pair is a separate entry; only the exact repeat below is ignored.
    schedule.Include(Fake(1), Fake(0));
    schedule.Include(Fake(0), Fake(1));
    EXPECT_EQ(Listed(schedule), (std::vector<std::pair<CHmsCorpus*, CHmsCorpus*>>{{Fake(0), Fake(1)}, {Fake(1), Fake(0)}}));
    EXPECT_FALSE(schedule.IsEnabled(Fake(0), Fake(1)));
}

TEST(CollisionPairSchedule, SwitchesListedPairsOnlyAndKeepsOrderOnRemoval)
{
    CollisionPairSchedule schedule;
    schedule.Include(Fake(0), Fake(1));
    schedule.Include(Fake(2), Fake(0));
    schedule.Include(Fake(1), Fake(2));
    schedule.Include(Fake(0), Fake(2));
    schedule.SetEnabled(Fake(1), Fake(2), true);
    // This pair was never included, and switching it on must not add it.
    schedule.SetEnabled(Fake(3), Fake(2), true);
    EXPECT_TRUE(schedule.IsEnabled(Fake(1), Fake(2)));
    EXPECT_FALSE(schedule.IsEnabled(Fake(3), Fake(2)));

    // Drops (0, 1) and (0, 2) but leaves (2, 0), where the corpus is the target.
    schedule.RemoveSource(Fake(0));
    EXPECT_EQ(Listed(schedule), (std::vector<std::pair<CHmsCorpus*, CHmsCorpus*>>{{Fake(2), Fake(0)}, {Fake(1), Fake(2)}}));
    schedule.RemoveTarget(Fake(0));
    EXPECT_EQ(Listed(schedule), (std::vector<std::pair<CHmsCorpus*, CHmsCorpus*>>{{Fake(1), Fake(2)}}));
    EXPECT_TRUE(schedule.IsEnabled(Fake(1), Fake(2)));
}

}  // namespace collision_pair_schedule_test
