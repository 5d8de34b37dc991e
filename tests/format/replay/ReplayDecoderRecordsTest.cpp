/*
 * Checks the steps that turn ghost data into an input timeline and a trajectory.
 * ReadReplayGhostList walks the encoded span and records counts, words and offsets, then
 * BuildReplayInputTimeline goes back to the same span with that record. The fixture keeps both, so
 * a test can alter the record while the bytes stay correct. The last tests cover inflating a
 * ghost's state, which must be exactly one stream within an output limit.
 */
#include "format/replay/ReplayGhostList.h"
#include "format/replay/ReplayGhostState.h"
#include "format/replay/ReplayInputChunk.h"

#include "support/replay/GhostWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace replay_decoder_records_test {

using namespace DodoFormat;

using namespace replaytest;
using Error = ReplayFileReadError;

// The decoders after the ghost walk trust nothing the walk recorded: they
// read the words again and refuse a record that disagrees with its bytes.
class ReplayDecoderRecords : public ::testing::Test {
protected:
    // Runs before each fixture test, so changes made to a record in one test do not reach the
    // next. If the walk fails, the test body is not run.
    void SetUp() override
    {
        GhostListSpec ghosts;
        ghosts.ghosts = {StandardGhost(StandardInputs())};
        span_ = EncodeGhostList(ghosts);
        ASSERT_TRUE(ReadReplayGhostList(span_, ghost_));
    }

    // Builds a timeline from the given record against the unchanged span. Tests pass an altered
    // copy of ghost_.input to create a disagreement between the two.
    Error Build(const ReplayGhostInputRecord& input)
    {
        ReplayInputTimeline timeline;
        return BuildReplayInputTimeline(span_, input, ghost_.metadata, false, &timeline);
    }

    // The offsets in ghost_ refer to positions in this buffer, so the two have to be replaced
    // together.
    std::vector<u8> span_;
    ReplayGhostRecord ghost_;
};

TEST_F(ReplayDecoderRecords, TheWalkRecordsTheInputChunk)
{
    const ReplayGhostInputRecord& input = ghost_.input;
    EXPECT_TRUE(input.inputChunkSeen);
    EXPECT_TRUE(input.hasInput);
    EXPECT_EQ(input.eventDurationMs, 1230u);
    EXPECT_EQ(input.nameCount, 5u);
    EXPECT_EQ(input.eventCount, 6u);
    EXPECT_EQ(input.actionNames[2], "Steer");
    EXPECT_EQ(input.validationSeed, 0x5EEDu);
    EXPECT_LT(input.headerOffset, input.nameTableOffset);
    EXPECT_LT(input.eventHeaderOffset, input.eventsOffset);
    // Six events of 9 bytes take 54 bytes, and the chunk has to go on beyond them.
    EXPECT_LT(input.eventsOffset + 6 * 9, input.chunkEndOffset);
    EXPECT_EQ(Build(input), Error::Success);
}

TEST_F(ReplayDecoderRecords, RefusesRecordsThatDisagreeWithTheirBytes)
{
    ReplayGhostInputRecord header = ghost_.input;
    // The builder compares the recorded words with those in the span, so a difference of 1 is
    // enough for a refusal. The event header has its own check and its own error.
    header.firstHeaderWord += 1;
    EXPECT_EQ(Build(header), Error::InvalidInputHeader);

    ReplayGhostInputRecord eventHeader = ghost_.input;
    eventHeader.secondHeaderWord += 1;
    EXPECT_EQ(Build(eventHeader), Error::InvalidInputEventHeader);

    ReplayGhostInputRecord names = ghost_.input;
    // Leaves four names while nameCount still says five.
    names.actionNames.pop_back();
    EXPECT_EQ(Build(names), Error::InvalidInputActions);

    ReplayGhostInputRecord events = ghost_.input;
    // Ten bytes from the end there is room for one 9-byte event but not for the six that were
    // recorded.
    events.eventsOffset = static_cast<u32>(span_.size()) - 10;
    EXPECT_EQ(Build(events), Error::InvalidInputEvents);
}

TEST(ReplayGhostInputRecord, KeepsNoMoreNamesThanATimelineTakes)
{
    InputChunkSpec inputs = StandardInputs();
    // Fills the list up to 300 names. The number in each comes from the current size, so no two
    // added names are alike.
    while (inputs.actionNames.size() < 300) {
        inputs.actionNames.push_back("Action" + std::to_string(inputs.actionNames.size()));
    }
    GhostListSpec ghosts;
    ghosts.ghosts = {StandardGhost(inputs)};
    const std::vector<u8> span = EncodeGhostList(ghosts);
    ReplayGhostRecord ghost;
    ASSERT_TRUE(ReadReplayGhostList(span, ghost));
    // The record keeps the real count of 300 but stores only 256 names. The walk itself succeeds,
    // and the builder can still see that there were too many and report it.
    EXPECT_EQ(ghost.input.nameCount, 300u);
    EXPECT_EQ(ghost.input.actionNames.size(), 256u);
    ReplayInputTimeline timeline;
    EXPECT_EQ(BuildReplayInputTimeline(span, ghost.input, ghost.metadata, false, &timeline),
              Error::TooManyInputActions);
}

TEST_F(ReplayDecoderRecords, TheGhostStateNeedsItsOutputs)
{
    ReplayGhostTrajectory trajectory;
    ReplayGhostStateSize size;
    // Either missing output gives the same allocation error, although the ghost itself is valid,
    // as the third call shows.
    EXPECT_EQ(ReadReplayGhostState(ghost_, nullptr, &size), Error::GhostTrajectoryAllocationFailed);
    EXPECT_EQ(ReadReplayGhostState(ghost_, &trajectory, nullptr), Error::GhostTrajectoryAllocationFailed);
    EXPECT_EQ(ReadReplayGhostState(ghost_, &trajectory, &size), Error::Success);
    EXPECT_EQ(trajectory.SampleCount(), 10u);
}

TEST(InflateGhostState, TakesExactlyOneStream)
{
    const std::vector<u8> plain = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<u8> stream = ZlibStreamOfZeros(100);
    std::vector<u8> state;
    // The 1000 is an upper limit and not an expected size, so 100 bytes of output are fine.
    ASSERT_TRUE(InflateGhostState(stream, 1000, state));
    EXPECT_EQ(state, std::vector<u8>(100, 0));
    // These bytes do not form a zlib header, so they are refused and not taken as uncompressed
    // state.
    EXPECT_FALSE(InflateGhostState(plain, 1000, state));
    // The stream was accepted above. One byte after its end makes the same call fail.
    stream.push_back(0);
    EXPECT_FALSE(InflateGhostState(stream, 1000, state));
}

TEST(InflateGhostState, StopsAtItsLimit)
{
    // Past the first buffer, so the limit is met while growing.
    constexpr u32 Limit = 300000;
    std::vector<u8> state;
    EXPECT_TRUE(InflateGhostState(ZlibStreamOfZeros(Limit), Limit, state));
    EXPECT_EQ(state.size(), Limit);
    // Growing, it never held more room than the limit.
    EXPECT_EQ(state.capacity(), Limit);
    // Zeros compress very well, so the length of the input says nothing about the output. The
    // limit has to be applied to what is produced, and one byte above it fails.
    EXPECT_FALSE(InflateGhostState(ZlibStreamOfZeros(Limit + 1), Limit, state));
    // The same edge with a limit of 100: 100 bytes pass and 101 do not.
    EXPECT_TRUE(InflateGhostState(ZlibStreamOfZeros(100), 100, state));
    EXPECT_FALSE(InflateGhostState(ZlibStreamOfZeros(101), 100, state));
}

}  // namespace replay_decoder_records_test
