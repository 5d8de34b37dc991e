/*
 * Holds the flat race record used by the kernels to the rules of the host's race object. The
 * random test sends the same touches to both, through RaceCourse and through
 * JudgeCandidateRaceContact, and compares the states after each one, so the first disagreement is
 * caught where it arises. The second test has no host race: it walks one record through two laps
 * and checks the outcome returned for each contact.
 */
#include "simulation/gpu_kernels/CandidateRaceLines.h"

#include "engine/race/RaceCourse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace candidate_race_lines_test {

using namespace race_test;
using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;

// What the flat scene tells of each trigger of the course.
struct Line {
    // The corpus identifies the trigger to the host course; the remaining fields are what the flat
    // judge is given for the same touch.
    u32 corpus;
    BlockRaceRole role;
    u32 blockId;
    // When false, as for the start and finish lines below, slot is just filled with 0.
    bool hasSlot;
    u32 slot;
};

// The candidate's race record at the start of a run, as the race holds it.
CudaRacePhysicsState RecordOf(const VIdavuDerorOdor& race)
{
    // Copies the progress and the number of slots only. Passed flags and any prepared event keep
    // their defaults, so this fits a race that has not been touched yet.
    CudaRacePhysicsState record;
    const VIdavuDerorOdor::RuntimeClone clone = race.CaptureRuntimeClone();
    record.progress = clone.progress;
    record.checkpointSlotsPassed.count = static_cast<u32>(clone.checkpointSlotsPassed.size());
    return record;
}

void ExpectSameRace(const VIdavuDerorOdor& race, const CudaRacePhysicsState& record)
{
    const VIdavuDerorOdor::RuntimeClone clone = race.CaptureRuntimeClone();
    // Compares raw bytes, so a field added to the progress is covered without a change here.
    ASSERT_EQ(std::memcmp(&clone.progress, &record.progress, sizeof(ReplayRaceProgress)), 0);
    // The loop below is bounded by the clone's size, so the counts have to agree first.
    ASSERT_EQ(clone.checkpointSlotsPassed.size(), record.checkpointSlotsPassed.count);
    // The record is const here, so the slot view is made over a copy.
    CudaRacePhysicsState copy = record;
    const CandidateCheckpointSlots slots{copy.checkpointSlotsPassed};
    for (u32 slot = 0; slot < clone.checkpointSlotsPassed.size(); ++slot) {
        ASSERT_EQ(clone.checkpointSlotsPassed[slot] != 0, slots.Passed(slot)) << "slot " << slot;
    }
    ASSERT_EQ(clone.preparedEventTimeMs, record.preparedEventTimeMs);
    ASSERT_EQ(clone.player.EventPrepared(), record.player.eventPrepared);
}

// Random orders of touches over laps: checkpoints twice, out of order,
// the finish early, the start line, touches after the race is over.
TEST(CandidateRaceLines, ContactsCountAsTheRaceRulesCountThem)
{
    std::mt19937 random(59);
    for (int run = 0; run < 300; ++run) {
        const bool startFinish = run % 3 == 0;
        RaceCourse course({startFinish ? BlockRaceRole::StartFinishLine : BlockRaceRole::FinishLine, false});
        // From 0 to 3 laps. Together with the finish role, which cycles by 3, this runs through
        // all twelve combinations in twelve runs.
        const u32 laps = static_cast<u32>(run % 4);
        course.race.InitNbLapsAndCheckpoints(laps);
        course.Bind();
        const Line lines[] = {
            {Start, BlockRaceRole::StartLine, StartId, false, 0},
            {CheckpointA, BlockRaceRole::Checkpoint, CheckpointAId, true, 0},
            {CheckpointB, BlockRaceRole::Checkpoint, CheckpointBId, true, 1},
            {Finish, startFinish ? BlockRaceRole::StartFinishLine : BlockRaceRole::FinishLine, FinishId, false, 0},
        };
        // Taken after the laps are set and the course is bound, but before the first touch, as
        // RecordOf requires.
        CudaRacePhysicsState record = RecordOf(course.race);
        u32 timeMs = 0;
        const int touches = std::uniform_int_distribution<int>(1, 30)(random);
        for (int t = 0; t < touches; ++t) {
            const Line& line = lines[std::uniform_int_distribution<int>(0, 3)(random)];
            // Steps of 0 to 50 ms; a step of 0 puts two touches at the same time.
            timeMs += 10 * static_cast<u32>(std::uniform_int_distribution<int>(0, 5)(random));
            course.Touch(line.corpus, timeMs);
            JudgeCandidateRaceContact(record, line.role, line.blockId, line.hasSlot, line.slot, timeMs);
            ExpectSameRace(course.race, record);
            // A failed ASSERT leaves only the helper it stands in, so the test has to stop itself.
            if (HasFatalFailure()) {
                ADD_FAILURE() << "run " << run << " touch " << t;
                return;
            }
        }
    }
}

TEST(CandidateRaceLines, APassedCheckpointAndACompletedLapMoveTheSpawn)
{
    CudaRacePhysicsState record;
    // One checkpoint is enough for a finish to count, although the record has two slots.
    record.progress.requiredCheckpointCount = 1;
    record.progress.requiredLapCount = 2;
    record.checkpointSlotsPassed.count = 2;
    // Block, slot and time stay the same throughout, so a repeated contact can differ in outcome
    // only through what the record remembers.
    const auto judge = [&](BlockRaceRole role, bool hasSlot) {
        return JudgeCandidateRaceContact(record, role, 7, hasSlot, 0, 100);
    };
    EXPECT_EQ(judge(BlockRaceRole::FinishLine, false), RaceLineOutcome::Ignored);
    EXPECT_EQ(judge(BlockRaceRole::Checkpoint, true), RaceLineOutcome::CheckpointPassed);
    EXPECT_EQ(judge(BlockRaceRole::Checkpoint, true), RaceLineOutcome::Ignored);
    EXPECT_EQ(judge(BlockRaceRole::FinishLine, false), RaceLineOutcome::LapCompleted);
    // The slot ignored a moment ago counts again, because completing the lap cleared it.
    EXPECT_EQ(judge(BlockRaceRole::Checkpoint, true), RaceLineOutcome::CheckpointPassed);
    EXPECT_EQ(judge(BlockRaceRole::StartFinishLine, false), RaceLineOutcome::RaceCompleted);
    EXPECT_TRUE(record.progress.raceCompleted);
    // Once the race is over, an ignored contact must not add a prepared event either.
    const u32 contacts = record.progress.preparedEventCount;
    EXPECT_EQ(judge(BlockRaceRole::Checkpoint, true), RaceLineOutcome::Ignored);
    EXPECT_EQ(record.progress.preparedEventCount, contacts);
}

}  // namespace candidate_race_lines_test
