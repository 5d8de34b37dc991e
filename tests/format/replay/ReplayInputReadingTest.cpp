/*
 * Builds complete replay files in memory with a chosen input chunk, reads them back through
 * ReadReplayBytes and checks the resulting timeline or error. ReplayWithInputs puts the input
 * chunk into a ghost and the ghost into a replay beside an embedded map, and Read runs the reader
 * over the bytes. The tests therefore cover the whole path from chunk data to timeline, including
 * action names, value decoding, range checks and the clock correction for scripted runs. The map
 * matters as well, because its play mode decides whether a ghost without recorded inputs is
 * accepted.
 */
#include "format/replay/ReplayFileReader.h"

#include "support/replay/ReplayWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace replay_input_reading_test {

using namespace DodoFormat;

using namespace replaytest;
using Error = ReplayFileReadError;
using Kind = ReplayInputActionKind;

// The first body chunk is replaced by the map and the last by the ghosts, so the standard replay
// body must keep those two at its ends.
std::vector<u8> ReplayWithInputs(const InputChunkSpec& inputs, ChallengeSpec map = StandardChallenge())
{
    GhostListSpec ghosts;
    ghosts.ghosts = {StandardGhost(inputs)};
    ReplaySpec spec = StandardReplay();
    spec.body.front() = MapChunk(BuildChallengeFile(map));
    spec.body.back() = GhostsChunk(ghosts);
    return BuildReplayFile(spec);
}

// Callers that need only the error code pass no output, and the decoded file then goes into a
// local that is dropped.
Error Read(const std::vector<u8>& bytes, ReplayFile* out = nullptr)
{
    ReplayFile scratch;
    return ReadReplayBytes(bytes.data(), bytes.size(), out != nullptr ? out : &scratch);
}

// Inputs whose single event has the given action and data.
InputChunkSpec OneEvent(const std::string& action, u32 data)
{
    InputChunkSpec inputs;
    inputs.durationMs = 500;
    inputs.actionNames = {action};
    inputs.events = {{100000, 0, data}};
    return inputs;
}

ChallengeSpec PuzzleMap()
{
    ChallengeSpec map = StandardChallenge();
    map.metadataChunks.push_back(PlayModeChunk(2));
    return map;
}

TEST(ReplayInputChunk, WithoutRecordedInputsOnlyAPuzzleMapDecodes)
{
    // This chunk has no action names and no events. On the standard map that counts as a missing
    // input stream, while the puzzle map turns it into an empty, unmarked timeline.
    InputChunkSpec none;
    none.durationMs = 0;
    EXPECT_EQ(Read(ReplayWithInputs(none)), Error::MissingInputStream);

    ReplayFile file;
    ASSERT_EQ(Read(ReplayWithInputs(none, PuzzleMap()), &file), Error::Success);
    EXPECT_FALSE(file.HasValidationInput());
    EXPECT_TRUE(file.InputTimeline().Events().empty());
    EXPECT_EQ(file.InputTimeline().Metadata().durationMs, 0u);
    // Race time is separate from the input duration: it reads 1230 here while the duration is 0.
    EXPECT_EQ(file.InputTimeline().Metadata().raceTimeMs, 1230u);
    EXPECT_EQ(file.InputTimeline().Provenance(), ReplayInputProvenance::Unmarked);

    // Recorded inputs without events decode on any map.
    InputChunkSpec noEvents = StandardInputs();
    noEvents.events.clear();
    ASSERT_EQ(Read(ReplayWithInputs(noEvents, PuzzleMap()), &file), Error::Success);
    EXPECT_TRUE(file.HasValidationInput());
    EXPECT_EQ(Read(ReplayWithInputs(noEvents)), Error::Success);
}

TEST(ReplayInputChunk, TheLegacyChunkHasNoSeed)
{
    InputChunkSpec inputs = StandardInputs();
    inputs.chunkId = GameIds::Ghost::LegacyInputChunk;
    ReplayFile file;
    ASSERT_EQ(Read(ReplayWithInputs(inputs), &file), Error::Success);
    EXPECT_EQ(file.InputTimeline().Metadata().validationSeed, 0u);
    EXPECT_EQ(file.InputTimeline().Events().size(), 6u);
}

TEST(ReplayInputChunk, AcceptsUpTo256ActionNames)
{
    InputChunkSpec inputs = OneEvent("Brake", 1);
    // Counting starts at 1 because OneEvent already supplied the name at index 0, so 255 more make
    // 256.
    for (int i = 1; i < 256; ++i) {
        inputs.actionNames.push_back("Action" + std::to_string(i));
    }
    // Index 255 is the last valid one with 256 names. Its name is not a known action, so the event
    // is kept as Unmapped and its data 7 is dropped.
    inputs.events.push_back({100010, 255, 7});
    ReplayFile file;
    ASSERT_EQ(Read(ReplayWithInputs(inputs), &file), Error::Success);
    EXPECT_EQ(file.InputTimeline().DefinedActions().size(), 256u);
    EXPECT_EQ(file.InputTimeline().Events()[1].action, Kind::Unmapped);
    EXPECT_EQ(file.InputTimeline().Events()[1].value, ReplayInputActionValue::None());

    inputs.actionNames.push_back("Action256");
    EXPECT_EQ(Read(ReplayWithInputs(inputs)), Error::TooManyInputActions);
}

TEST(ReplayInputChunk, RefusesEventsTheTimelineCannotHold)
{
    InputChunkSpec indexPastNames = OneEvent("Brake", 1);
    // OneEvent defines a single name, so index 0 is the only valid one and 1 is the first past the
    // end.
    indexPastNames.events[0].nameIndex = 1;
    InputChunkSpec unordered = StandardInputs();
    std::swap(unordered.events[2], unordered.events[3]);
    InputChunkSpec lateEvent = OneEvent("Brake", 1);
    lateEvent.events[0].timeMs = 0x80000000u;
    InputChunkSpec longRun = StandardInputs();
    longRun.durationMs = 0x80000000u;

    // Analog data is a signed 24-bit number that is negated on reading. 0xFEFFFF is -65537 and
    // becomes 65537, one above the largest accepted value; 0x800000 becomes 8388608. Both decode,
    // and the timeline is what refuses them.
    const struct {
        const char* name;
        InputChunkSpec inputs;
        Error error;
    } cases[] = {
        {"index equal to the name count", indexPastNames, Error::InvalidInputActions},
        {"steer data 0x800000", OneEvent("Steer", 0x800000), Error::InvalidInputTimeline},
        {"gas data 0xFEFFFF", OneEvent("Gas", 0xFEFFFF), Error::InvalidInputTimeline},
        {"unordered events", unordered, Error::InvalidInputTimeline},
        {"event time beyond 31 bits", lateEvent, Error::InvalidInputTimeline},
        {"duration beyond 31 bits", longRun, Error::InvalidInputTimeline},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(ReplayWithInputs(c.inputs)), c.error) << c.name;
    }
}

TEST(ReplayInputChunk, DecodesAnalogAndSwitchData)
{
    InputChunkSpec inputs;
    inputs.durationMs = 100;
    inputs.actionNames = {"Steer", "Brake", "Gas"};
    // The first two events share a time, which the ordering rule allows. The steer data 0x008000
    // is 32768 and becomes -32768, and the gas data 0xFF0000 is -65536 and becomes 65536.
    inputs.events = {{100000, 0, 0x008000}, {100000, 1, 2}, {100001, 2, 0xFF0000}, {100002, 0, 0x010000}};
    ReplayFile file;
    ASSERT_EQ(Read(ReplayWithInputs(inputs), &file), Error::Success);
    const std::vector<ReplayInputEvent>& events = file.InputTimeline().Events();
    EXPECT_EQ(events[0].value, ReplayInputActionValue::Analog(-32768));
    EXPECT_EQ(events[1].value, ReplayInputActionValue::Switch(ReplayInputSwitchState::NonCanonicalActive));
    EXPECT_TRUE(events[1].value.IsActive());
    EXPECT_FALSE(events[1].value.IsCanonicalPress());
    EXPECT_EQ(events[2].value, ReplayInputActionValue::Analog(65536));
    EXPECT_EQ(events[3].value, ReplayInputActionValue::Analog(-65536));
}

TEST(ReplayInputChunk, RefusesAChunkThatDoesNotFit)
{
    // The overrides change only the declared counts, so the chunk announces more entries than it
    // holds. The name counts are also far above 256, yet the result is MissingInputStream rather
    // than TooManyInputActions.
    InputChunkSpec moreEvents = StandardInputs();
    moreEvents.eventCountOverride = 0x01000000u;
    InputChunkSpec moreNames = StandardInputs();
    moreNames.nameCountOverride = 0x0FFFFFFFu;
    InputChunkSpec tooManyNames = StandardInputs();
    tooManyNames.nameCountOverride = 0x10000001u;
    InputChunkSpec tooManyEvents = StandardInputs();
    tooManyEvents.eventCountOverride = 0x10000001u;
    for (const InputChunkSpec& inputs : {moreEvents, moreNames, tooManyNames, tooManyEvents}) {
        EXPECT_EQ(Read(ReplayWithInputs(inputs)), Error::MissingInputStream);
    }
}

TEST(ReplayInputChunk, ScriptedInputsAreMovedBackOntoTheGameClock)
{
    InputChunkSpec inputs;
    inputs.durationMs = 4000;
    inputs.actionNames = {"_FakeIsRaceRunning", "Accelerate", "_FakeFinishLine"};
    // Scripted times run 65535 ms ahead of the game clock. The start press moves back to 100000
    // and the finish to 104003, which is 3 ms from start plus duration and is therefore set to
    // 104000.
    inputs.events = {{100000 + 65535 - 10, 1, 1}, {100000 + 65535, 0, 1}, {100000 + 65535 + 4003, 2, 1}};
    ReplayFile file;
    ASSERT_EQ(Read(ReplayWithInputs(inputs), &file), Error::Success);
    const ReplayInputTimeline& timeline = file.InputTimeline();
    EXPECT_EQ(timeline.Provenance(), ReplayInputProvenance::Scripted);
    EXPECT_EQ(timeline.Events()[0].timeMs, 99990u);
    EXPECT_EQ(timeline.Events()[1].timeMs, 100000u);
    EXPECT_EQ(timeline.Events()[2].timeMs, 104000u);

    inputs.events[2].timeMs += 3;  // 6 ms off
    EXPECT_EQ(Read(ReplayWithInputs(inputs)), Error::InvalidInputTimeline);
}

}  // namespace replay_input_reading_test
