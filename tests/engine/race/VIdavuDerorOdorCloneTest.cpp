/*
 * Captures a race's runtime state, restores it into the same or another race, and compares the
 * states byte by byte. CloneBytes turns a clone into one byte string, and RunHalfALap brings a
 * course into a state worth saving. A clone is offered to PrepareRuntimeCloneRestore first, which
 * refuses one whose sizes do not fit and leaves the race untouched. The tests also play a restored
 * race on with the same contacts, since state that influences only later judging would otherwise
 * go unnoticed.
 */
#include "engine/race/VIdavuDerorOdor.h"

#include "engine/race/RaceCourse.h"
#include "engine/race/StuntRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace v_idavu_deror_odor_clone_test {

using namespace race_test;

// Every field of a clone as the bytes it holds, lists and optionals with
// their lengths and presence: equal encodings are bit-identical states.
class CloneBytes {
public:
    // The fields are listed by hand, so a field added to RuntimeClone is compared only once it is
    // added here too. Two encodings can be compared because both follow this one order.
    explicit CloneBytes(const VIdavuDerorOdor::RuntimeClone& c)
    {
        Add(c.player);
        AddList(c.checkpointSlotsPassed);
        AddOptional(c.playerSpawnLocation);
        AddOptional(c.lastAcceptedSpawnLocation);
        Add(c.currentSpawnLocationInitialized);
        Add(c.preparedEventTimeMs);
        Add(c.replayPlayMode);
        Add(c.replayNbLaps);
        Add(c.progress);
        Add(c.stunts);
        AddList(c.stuntEvents);
    }

    const std::vector<u8>& Bytes() const { return bytes_; }

private:
    // Takes the object's own bytes, padding included. A type that keeps its contents elsewhere,
    // such as a vector, would be encoded by its pointers, which is why lists and optionals have
    // their own methods.
    template <typename T>
    void Add(const T& value)
    {
        const auto* first = reinterpret_cast<const u8*>(&value);
        bytes_.insert(bytes_.end(), first, first + sizeof(T));
    }
    template <typename T>
    void AddOptional(const std::optional<T>& value)
    {
        // The flag goes in first and an absent value adds nothing after it, so whatever lies in
        // the unused storage cannot make two empty optionals differ.
        Add(value.has_value());
        if (value) {
            Add(*value);
        }
    }
    template <typename T>
    void AddList(const std::vector<T>& list)
    {
        // The length comes first, so that a shorter list followed by other data cannot encode like
        // a longer list.
        Add(list.size());
        for (const T& entry : list) {
            Add(entry);
        }
    }

    std::vector<u8> bytes_;
};

std::vector<u8> Encoded(const VIdavuDerorOdor& race)
{
    return CloneBytes(race.CaptureRuntimeClone()).Bytes();
}

// A course run to the middle of its first lap with a stunt scored and a
// flight running: every part of the state has moved away from its default.
void RunHalfALap(RaceCourse& fixture, StuntRun& stunts)
{
    fixture.race.SetInitialSpawnLocation(At(-10.0f, 1.0f));
    fixture.race.ConfigureReplayStuntsSimulation(true, 60000);
    fixture.Touch(CheckpointA, 200);
    // The records were made by the StuntRun while it drove its own race. Feeding them again, one
    // update after each record, gives this race the same stunt history.
    for (const ReplayStuntSimulationState& record : stunts.Records()) {
        fixture.race.SetReplayStuntSimulationState(record);
        fixture.race.UpdateStunts();
    }
}

TEST(VIdavuDerorOdorClone, RestoringACaptureRewindsEveryFieldBitForBit)
{
    StuntRun stunts;
    stunts.StartRace();
    stunts.Ground(10);
    // One full roll over 800 ms is landed and scored, then a second flight of 20 ticks is left
    // open, so the capture holds both an event and a stunt in progress.
    stunts.Fly(80, 2, 2.0f * std::numbers::pi_v<float>);
    stunts.Land();
    stunts.Fly(20, 1, 1.0f);

    RaceCourse fixture;
    RunHalfALap(fixture, stunts);
    const VIdavuDerorOdor::RuntimeClone saved = fixture.race.CaptureRuntimeClone();
    ASSERT_TRUE(saved.stunts.stuntInProgress);
    ASSERT_EQ(saved.stuntEvents.size(), 1u);

    // Moves every group of the state on: the remaining checkpoint and the line complete the race,
    // and the respawn penalty drops the running stunt.
    fixture.Touch(CheckpointB, 300);
    fixture.Touch(Finish, 310);
    fixture.race.ApplyReplayStuntRespawnPenalty(310);
    ASSERT_TRUE(fixture.race.Progress().raceCompleted);
    VIdavuDerorOdor::RuntimeClone kept;
    fixture.race.CaptureRuntimeClone(kept);
    // Without this difference the comparison after the restore would pass even if the restore did
    // nothing.
    ASSERT_NE(CloneBytes(kept).Bytes(), CloneBytes(saved).Bytes());

    ASSERT_TRUE(fixture.race.PrepareRuntimeCloneRestore(saved));
    fixture.race.RestoreRuntimeClone(saved);
    EXPECT_EQ(Encoded(fixture.race), CloneBytes(saved).Bytes());

    // The rewound race runs on as before.
    fixture.Touch(CheckpointB, 300);
    fixture.Touch(Finish, 310);
    fixture.race.ApplyReplayStuntRespawnPenalty(310);
    // The contacts and times repeat those played before kept was captured, so equal bytes show
    // that the restored race also judges later events alike.
    EXPECT_EQ(Encoded(fixture.race), CloneBytes(kept).Bytes());

    // Capturing into a used clone overwrites it whole.
    fixture.race.CaptureRuntimeClone(kept);
    fixture.race.RestoreRuntimeClone(saved);
    fixture.race.CaptureRuntimeClone(kept);
    EXPECT_EQ(CloneBytes(kept).Bytes(), CloneBytes(saved).Bytes());
}

TEST(VIdavuDerorOdorClone, ACloneMovesToAnotherRaceOfTheSameCourse)
{
    StuntRun stunts;
    stunts.StartRace();
    stunts.Ground(30);
    RaceCourse first;
    RunHalfALap(first, stunts);
    // This race gets no spawn, stunt settings or records of its own from the test; for the
    // encodings to match at the end, they have to arrive with the clone.
    RaceCourse second;
    const VIdavuDerorOdor::RuntimeClone clone = first.race.CaptureRuntimeClone();
    ASSERT_TRUE(second.race.PrepareRuntimeCloneRestore(clone));
    second.race.RestoreRuntimeClone(clone);
    first.Touch(CheckpointB, 400);
    second.Touch(CheckpointB, 400);
    first.Touch(Finish, 410);
    second.Touch(Finish, 410);
    EXPECT_TRUE(second.race.Progress().raceCompleted);
    EXPECT_EQ(Encoded(second.race), Encoded(first.race));
}

// A named way to make a good clone unfit. A plain function pointer holds the change, so the
// lambdas in the table cannot capture anything.
struct RefusalCase {
    std::string name;
    void (*spoil)(VIdavuDerorOdor::RuntimeClone&);
};

class RestoreRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(RestoreRefusal, LeavesTheRaceAsItWas)
{
    RaceCourse fixture;
    fixture.Touch(CheckpointA, 100);
    VIdavuDerorOdor::RuntimeClone clone = fixture.race.CaptureRuntimeClone();
    GetParam().spoil(clone);
    // Taken from the race after the clone was spoiled, so it shows both that the clone is a
    // separate copy and, below, that a refusal changes nothing.
    const std::vector<u8> before = Encoded(fixture.race);
    EXPECT_FALSE(fixture.race.PrepareRuntimeCloneRestore(clone));
    EXPECT_EQ(Encoded(fixture.race), before);
}

// The slot list must have exactly the length of the race's own, so one entry either way is
// refused. The history sizes are bounded by their capacities, and one past each is the smallest
// size that does not fit.
const RefusalCase refusalCases[] = {
    {"FewerCheckpointSlots", [](VIdavuDerorOdor::RuntimeClone& c) { c.checkpointSlotsPassed.pop_back(); }},
    {"MoreCheckpointSlots", [](VIdavuDerorOdor::RuntimeClone& c) { c.checkpointSlotsPassed.push_back(0); }},
    {"InputHistoryTooLong",
     [](VIdavuDerorOdor::RuntimeClone& c) {
         c.stunts.stuntInputHistorySize = replay_stunt_rules::InputHistoryCapacity + 1;
     }},
    {"LocationHistoryTooLong",
     [](VIdavuDerorOdor::RuntimeClone& c) {
         c.stunts.stuntLocationHistorySize = replay_stunt_rules::LocationHistoryCapacity + 1;
     }},
};

INSTANTIATE_TEST_SUITE_P(Clones, RestoreRefusal, testing::ValuesIn(refusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

TEST(VIdavuDerorOdorClone, AFreshRaceHoldsTheDocumentedDefaults)
{
    // Nothing is configured, bound or prepared here. The lap count is already 1, the tick fields
    // hold NoTick instead of 0, which could be a real time, and the slot list stays empty until
    // checkpoints are prepared.
    const VIdavuDerorOdor::RuntimeClone clone = VIdavuDerorOdor().CaptureRuntimeClone();
    EXPECT_EQ(clone.replayNbLaps, 1u);
    EXPECT_EQ(clone.progress.requiredLapCount, 1u);
    EXPECT_EQ(clone.replayPlayMode, EChallengePlayMode::Race);
    EXPECT_EQ(clone.stunts.replayStuntsRaceStartTimeMs, VIdavuDerorOdor::NoTick);
    EXPECT_EQ(clone.stunts.stuntTakeoffTick, VIdavuDerorOdor::NoTick);
    EXPECT_EQ(clone.stunts.stuntLandingTick, VIdavuDerorOdor::NoTick);
    EXPECT_EQ(clone.stunts.stuntPreviousLandingTick, VIdavuDerorOdor::NoTick);
    EXPECT_TRUE(clone.checkpointSlotsPassed.empty());
    EXPECT_FALSE(clone.playerSpawnLocation);
}

}  // namespace v_idavu_deror_odor_clone_test
