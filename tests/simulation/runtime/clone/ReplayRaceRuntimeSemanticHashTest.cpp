/*
 * Checks that the semantic hash of a race clone depends on the clone's contents alone.
 * RaceInProgress() builds a new, equal clone on each call, so separate objects with the same state
 * can be compared. The tests then alter one part at a time and expect another hash, and finally
 * compute the hash on other threads and expect the same one.
 */
#include "simulation/runtime/clone/ReplayRaceRuntimeSemanticHash.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace replay_race_runtime_semantic_hash_test {

using Clone = VIdavuDerorOdor::RuntimeClone;

Clone RaceInProgress()
{
    Clone clone;
    // Three slots with only the first passed agree with the checkpoint count of 1, and leave slot
    // 2 free to be marked by a later change.
    clone.checkpointSlotsPassed = {1, 0, 0};
    clone.progress.checkpointCount = 1;
    clone.progress.lastPrepareTimeMs = 4210;
    clone.stunts.replayStuntsEnabled = true;
    // With a size of 2, only entries 0 and 1 of the input history are in use. The later change to
    // entry 31 relies on that to reach an unused one.
    clone.stunts.stuntInputHistorySize = 2;
    clone.stunts.stuntInputHistory[0].tickTimeMs = 10;
    clone.stunts.stuntInputHistory[1].tickTimeMs = 20;
    clone.stunts.stuntsScore = 35;
    // One event must exist, because two of the changes below write to stuntEvents[0].
    clone.stuntEvents.push_back(ReplayStuntEvent{.figure = 3, .degree = 360, .score = 35});
    return clone;
}

TEST(ReplayRaceRuntimeSemanticHash, EqualStatesHashEqually)
{
    // The two arguments are distinct temporaries, so a hash that took in an object's address would
    // be likely to fail here.
    EXPECT_EQ(ReplayRaceRuntimeSemanticHash(Clone{}), ReplayRaceRuntimeSemanticHash(Clone{}));
    EXPECT_EQ(ReplayRaceRuntimeSemanticHash(RaceInProgress()), ReplayRaceRuntimeSemanticHash(RaceInProgress()));
    EXPECT_NE(ReplayRaceRuntimeSemanticHash(Clone{}), ReplayRaceRuntimeSemanticHash(RaceInProgress()));
}

TEST(ReplayRaceRuntimeSemanticHash, EveryPartOfTheStateCounts)
{
    struct Change {
        std::string what;
        std::function<void(Clone&)> apply;
    };
    // Each entry makes one small change to the base race. Appending a 0 turns {1, 0, 0} into {1,
    // 0, 0, 0}, so the length itself must count, and the latched score of 0 must differ from no
    // latched score. History entries beyond the used size must count as well.
    const std::vector<Change> changes = {
        {"a passed slot", [](Clone& c) { c.checkpointSlotsPassed[2] = 1; }},
        {"one slot more", [](Clone& c) { c.checkpointSlotsPassed.push_back(0); }},
        {"a spawn present", [](Clone& c) { c.playerSpawnLocation = GmIso4{}; }},
        {"the player's event", [](Clone& c) { c.player.MarkEventPrepared(); }},
        {"the progress", [](Clone& c) { c.progress.raceCompleted = true; }},
        {"the stunt state", [](Clone& c) { c.stunts.replayStuntState.forwardSpeed = 1.0f; }},
        {"an unused input history entry", [](Clone& c) { c.stunts.stuntInputHistory[31].lastChangeTimeMs[5] = 1; }},
        {"an unused location history entry", [](Clone& c) { c.stunts.stuntLocationHistory[19].translation.y = 1.0f; }},
        {"the history size", [](Clone& c) { c.stunts.stuntLocationHistorySize = 1; }},
        {"a latched score of 0", [](Clone& c) { c.stunts.stuntScoreAtTimeLimit = {true, {}, 0u}; }},
        {"a figure score", [](Clone& c) { c.stunts.stuntFigureScores[38] = 1; }},
        {"an event's landing", [](Clone& c) { c.stuntEvents[0].straightLanding = true; }},
        {"an event's bonus", [](Clone& c) { c.stuntEvents[0].bonus = 1.5f; }},
        {"the bad landing", [](Clone& c) { c.stunts.stuntBadLanding = true; }},
    };
    const u64 base = ReplayRaceRuntimeSemanticHash(RaceInProgress());
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // A fresh clone for each change keeps the changes from piling up, so a part that the hash
        // ignores cannot hide behind an earlier change.
        Clone changed = RaceInProgress();
        change.apply(changed);
        EXPECT_NE(ReplayRaceRuntimeSemanticHash(changed), base);
    }
}

TEST(ReplayRaceRuntimeSemanticHash, IsTheSameOnEveryThread)
{
    const u64 here = ReplayRaceRuntimeSemanticHash(RaceInProgress());
    u64 first = 0;
    u64 second = 0;
    // Each thread writes only its own result variable, and both are joined before the results are
    // read, so the test itself has no data race.
    std::thread a([&] { first = ReplayRaceRuntimeSemanticHash(RaceInProgress()); });
    std::thread b([&] { second = ReplayRaceRuntimeSemanticHash(RaceInProgress()); });
    a.join();
    b.join();
    EXPECT_EQ(first, here);
    EXPECT_EQ(second, here);
}

}  // namespace replay_race_runtime_semantic_hash_test
