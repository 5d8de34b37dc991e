/*
 * Checks the fixed-size records that hold candidate and race state, and the conversion between a
 * race clone and its record. Encoding turns growing vectors into counted arrays and bits, and
 * optionals into a value with a present flag; decoding reverses this. The limits are 1024
 * checkpoint slots and 2048 stunt events. Going over them makes encoding leave a default record,
 * while a failed decode leaves the clone alone. Records are compared byte by byte, so encoding
 * must not let old memory or padding show through.
 */
#include "simulation/gpu_layouts/CudaRaceStateConversion.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace cuda_state_layout_test {

using namespace vantorel::simulation;
using Result = CudaStateConversionResult;

GmIso4 Translation(float x)
{
    GmIso4 iso;
    iso.SetIdentity();
    iso.translation.x = x;
    return iso;
}

// A race clone that touches every field the record carries.
VIdavuDerorOdor::RuntimeClone RaceClone(std::size_t slots = 40, std::size_t events = 3)
{
    VIdavuDerorOdor::RuntimeClone clone;
    // Setting a first spawn and then moving it gives the player two different locations, so a
    // mix-up of the two shows in the comparison.
    clone.player.SetInitialSpawnLocation(Translation(1.0f));
    clone.player.MoveSpawnLocation(Translation(2.0f));
    clone.checkpointSlotsPassed.assign(slots, 0);
    for (std::size_t slot = 0; slot < slots; slot += 3) {
        // Any non-zero number means passed. 7 is used rather than 1 because the record keeps one
        // bit per slot, so only the yes or no survives the trip.
        clone.checkpointSlotsPassed[slot] = 7;
    }
    clone.playerSpawnLocation = Translation(3.0f);
    clone.currentSpawnLocationInitialized = true;
    clone.preparedEventTimeMs = 1234;
    clone.replayPlayMode = EChallengePlayMode::Stunts;
    clone.replayNbLaps = 3;
    clone.progress.checkpointCount = 5;
    clone.progress.raceCompleted = true;
    clone.stunts.replayStuntsEnabled = true;
    clone.stunts.replayStuntsTimeLimitMs = 60000;
    clone.stunts.replayStuntState.tickTimeMs = 990;
    // The last entry is filled although the history size below is just 17, so the test notices if
    // only the used part of the array is carried over.
    clone.stunts.stuntInputHistory[31].tickTimeMs = 31;
    clone.stunts.stuntInputHistorySize = 17;
    clone.stunts.stuntLocationHistory[19] = Translation(19.0f);
    clone.stunts.stuntLocationHistorySize = 20;
    clone.stunts.stuntRotation = {1.0f, 2.0f, 3.0f};
    clone.stunts.stuntTakeoffTick = 40;
    clone.stunts.stuntChain = 2;
    clone.stunts.stuntBadLanding = true;
    clone.stunts.stuntScoreAtTimeLimit = {true, {}, 321};
    clone.stunts.stuntFigureScores[38] = 9;
    clone.stunts.stuntsScore = 555;
    for (std::size_t e = 0; e < events; ++e) {
        ReplayStuntEvent event;
        // The remainder keeps the figure between 0 and 38 for any number of events, matching the
        // last index of the figure scores above.
        event.figure = static_cast<u32>(e % 39);
        event.score = static_cast<u32>(e);
        event.masterJump = e % 2 == 0;
        event.chain = 1;
        clone.stuntEvents.push_back(event);
    }
    return clone;
}

void ExpectSameRace(const VIdavuDerorOdor::RuntimeClone& a, const VIdavuDerorOdor::RuntimeClone& b)
{
    const auto pa = a.player.CaptureRuntimeClone();
    const auto pb = b.player.CaptureRuntimeClone();
    // Compares the captured player state as raw bytes, so a difference in any field shows, though
    // not which one.
    EXPECT_EQ(std::memcmp(&pa, &pb, sizeof pa), 0);
    EXPECT_EQ(a.checkpointSlotsPassed.size(), b.checkpointSlotsPassed.size());
    // The loop is bounded by both sizes, so a length mismatch, already reported above, does not
    // lead to reading past the shorter vector.
    for (std::size_t slot = 0; slot < a.checkpointSlotsPassed.size() && slot < b.checkpointSlotsPassed.size(); ++slot) {
        // Compared as yes or no, because a 7 in the source need not come back as 7.
        EXPECT_EQ(a.checkpointSlotsPassed[slot] != 0, b.checkpointSlotsPassed[slot] != 0) << slot;
    }
    EXPECT_EQ(a.playerSpawnLocation.has_value(), b.playerSpawnLocation.has_value());
    EXPECT_EQ(a.lastAcceptedSpawnLocation.has_value(), b.lastAcceptedSpawnLocation.has_value());
    EXPECT_EQ(a.currentSpawnLocationInitialized, b.currentSpawnLocationInitialized);
    EXPECT_EQ(a.preparedEventTimeMs, b.preparedEventTimeMs);
    EXPECT_EQ(a.replayPlayMode, b.replayPlayMode);
    EXPECT_EQ(a.replayNbLaps, b.replayNbLaps);
    EXPECT_EQ(std::memcmp(&a.progress, &b.progress, sizeof a.progress), 0);
    EXPECT_EQ(a.stunts.replayStuntsEnabled, b.stunts.replayStuntsEnabled);
    EXPECT_EQ(a.stunts.replayStuntsTimeLimitMs, b.stunts.replayStuntsTimeLimitMs);
    EXPECT_EQ(a.stunts.replayStuntsRaceStartTimeMs, b.stunts.replayStuntsRaceStartTimeMs);
    EXPECT_EQ(std::memcmp(&a.stunts.replayStuntState, &b.stunts.replayStuntState, sizeof a.stunts.replayStuntState), 0);
    // The whole array is compared, including entries past the stored history size.
    EXPECT_TRUE(std::ranges::equal(a.stunts.stuntInputHistory, b.stunts.stuntInputHistory));
    EXPECT_EQ(a.stunts.stuntInputHistorySize, b.stunts.stuntInputHistorySize);
    EXPECT_EQ(std::memcmp(a.stunts.stuntLocationHistory, b.stunts.stuntLocationHistory,
                          sizeof a.stunts.stuntLocationHistory),
              0);
    EXPECT_EQ(a.stunts.stuntLocationHistorySize, b.stunts.stuntLocationHistorySize);
    EXPECT_EQ(a.stunts.stuntTakeoffTick, b.stunts.stuntTakeoffTick);
    EXPECT_EQ(a.stunts.stuntLandingTick, b.stunts.stuntLandingTick);
    EXPECT_EQ(a.stunts.stuntChain, b.stunts.stuntChain);
    EXPECT_EQ(a.stunts.stuntBadLanding, b.stunts.stuntBadLanding);
    EXPECT_EQ(a.stunts.stuntScoreAtTimeLimit, b.stunts.stuntScoreAtTimeLimit);
    EXPECT_TRUE(std::ranges::equal(a.stunts.stuntFigureScores, b.stunts.stuntFigureScores));
    EXPECT_EQ(a.stunts.stuntsScore, b.stunts.stuntsScore);
    EXPECT_EQ(a.stuntEvents, b.stuntEvents);
}

TEST(CudaStateLayout, DefaultRecordsCarryTheirStatedDefaults)
{
    const auto state = std::make_unique<CudaCandidateState>();
    // Must match the schema number a default search executor configuration carries in its branch
    // state.
    EXPECT_EQ(state->schemaVersion, 11u);
    EXPECT_EQ(state->randomState, 1u);
    EXPECT_EQ(state->firstStep, 1);
    EXPECT_EQ(state->stuntsEnabled, 0);
    EXPECT_EQ(state->finishTime.present, 0);
    EXPECT_EQ(state->vehiclePassthrough.updateAsync, 1);
    // The three tick fields start at the largest u32, not at 0, which is a tick number that could
    // really occur.
    EXPECT_EQ(state->stunts.stuntTakeoffTick, 0xFFFFFFFFu);
    EXPECT_EQ(state->stunts.stuntLandingTick, 0xFFFFFFFFu);
    EXPECT_EQ(state->stunts.stuntPreviousLandingTick, 0xFFFFFFFFu);
    EXPECT_EQ(state->vehicle.frameHistory.physicsCurrent.vehicleEvent0Value, 1u);
    EXPECT_EQ(state->vehicle.frameHistory.physicsPrevious.waterSplashEventCounter, 1u);
    EXPECT_EQ(state->race.replayNbLaps, 1u);
    EXPECT_EQ(state->body.physicalParameters.mass, 1.0f);
    EXPECT_EQ(state->body.physicalParameters.linearFluidFriction, 0.1f);
    EXPECT_EQ(state->vehicle.wheels.count, 0u);
    EXPECT_EQ(CudaCollisionReplacementCapacity, 512u);
}

TEST(CudaStateLayout, CheckpointSlotsAreBitsOfThirtyTwoWords)
{
    CudaCheckpointSlots slots;
    slots.count = 1024;
    slots.Set(0);
    // Slot 33 is word 33 / 32 = 1 and bit 33 % 32 = 1, hence the value 2. Slot 1023 is the top bit
    // of word 31.
    slots.Set(33);
    slots.Set(1023);
    EXPECT_EQ(slots.words[0], 1u);
    EXPECT_EQ(slots.words[1], 2u);
    EXPECT_EQ(slots.words[31], 0x80000000u);
    EXPECT_TRUE(slots.Read(33));
    EXPECT_FALSE(slots.Read(32));
    slots.ClearAll();
    EXPECT_FALSE(slots.Read(1023));
    // Clearing removes the marks but keeps the number of slots, so the record still describes the
    // same track.
    EXPECT_EQ(slots.count, 1024u);
}

TEST(CudaRaceStateConversion, ARaceCloneRoundTripsThroughTheRecord)
{
    // Both numbers are the largest that fit; the overflow test goes one above each.
    const VIdavuDerorOdor::RuntimeClone source = RaceClone(1024, 2048);
    const auto record = std::make_unique<CudaRaceState>();
    ASSERT_EQ(EncodeCudaRaceState(source, record.get()), Result::Success);
    EXPECT_EQ(record->checkpointSlotsPassed.count, 1024u);
    EXPECT_TRUE(record->checkpointSlotsPassed.Read(0));
    EXPECT_FALSE(record->checkpointSlotsPassed.Read(1));
    // Every third slot is set and 1023 = 3 * 341, so the last bit of the last word is in use.
    EXPECT_TRUE(record->checkpointSlotsPassed.Read(1023));
    EXPECT_EQ(record->replayPlayMode, 5u);
    EXPECT_EQ(record->stunts.stuntInputHistorySize, 17u);
    // Entry 31 lies beyond the history size of 17 and is still copied.
    EXPECT_EQ(record->stunts.stuntInputHistory[31].tickTimeMs, 31u);
    EXPECT_EQ(record->stunts.stuntScoreAtTimeLimit.present, 1);
    EXPECT_EQ(record->stuntEvents.count, 2048u);
    EXPECT_EQ(record->playerSpawnLocation.present, 1);
    // The source never sets this location, so the round trip covers an absent optional as well as
    // a present one.
    EXPECT_EQ(record->lastAcceptedSpawnLocation.present, 0);

    VIdavuDerorOdor::RuntimeClone decoded;
    ASSERT_EQ(DecodeCudaRaceState(*record, &decoded), Result::Success);
    ExpectSameRace(source, decoded);
}

TEST(CudaRaceStateConversion, EncodingFillsEveryByteFromTheValuesAlone)
{
    const VIdavuDerorOdor::RuntimeClone source = RaceClone();
    auto zeros = std::make_unique<CudaRaceState>();
    auto ones = std::make_unique<CudaRaceState>();
    // Fills the target with junk, padding included. A byte that encoding skipped would keep 0xAB
    // and differ from the other record.
    std::memset(static_cast<void*>(ones.get()), 0xAB, sizeof(CudaRaceState));
    ASSERT_EQ(EncodeCudaRaceState(source, zeros.get()), Result::Success);
    ASSERT_EQ(EncodeCudaRaceState(source, ones.get()), Result::Success);
    EXPECT_EQ(std::memcmp(zeros.get(), ones.get(), sizeof(CudaRaceState)), 0);
}

TEST(CudaRaceStateConversion, OverflowsLeaveADefaultRecordOrAnUntouchedClone)
{
    const auto record = std::make_unique<CudaRaceState>();
    const auto defaults = std::make_unique<CudaRaceState>();
    EXPECT_EQ(EncodeCudaRaceState(RaceClone(1025), record.get()), Result::CheckpointOverflow);
    EXPECT_EQ(std::memcmp(record.get(), defaults.get(), sizeof(CudaRaceState)), 0);
    // Ten slots are well within the limit, so the 2049 events are the only cause of this failure.
    EXPECT_EQ(EncodeCudaRaceState(RaceClone(10, 2049), record.get()), Result::StuntEventOverflow);
    EXPECT_EQ(std::memcmp(record.get(), defaults.get(), sizeof(CudaRaceState)), 0);
    EXPECT_EQ(EncodeCudaRaceState(RaceClone(), nullptr), Result::InvalidArgument);

    ASSERT_EQ(EncodeCudaRaceState(RaceClone(), record.get()), Result::Success);
    VIdavuDerorOdor::RuntimeClone decoded;
    // Marks the clone so that the check after both failed decodes can tell whether anything was
    // written.
    decoded.preparedEventTimeMs = 99;
    // The counts are edited directly, as a damaged record might hold them. Decoding has to check
    // them before reading that many entries.
    record->checkpointSlotsPassed.count = 1025;
    EXPECT_EQ(DecodeCudaRaceState(*record, &decoded), Result::CheckpointOverflow);
    // Back to the real 40 slots, so that the next failure comes from the event count alone.
    record->checkpointSlotsPassed.count = 40;
    record->stuntEvents.count = 2049;
    EXPECT_EQ(DecodeCudaRaceState(*record, &decoded), Result::StuntEventOverflow);
    EXPECT_EQ(decoded.preparedEventTimeMs, 99u);
    EXPECT_EQ(DecodeCudaRaceState(*record, nullptr), Result::InvalidArgument);
}

TEST(CudaRaceStateConversion, AnAbsentOptionalDecodesAbsentWhateverItsValue)
{
    const auto record = std::make_unique<CudaRaceState>();
    // The value is filled in but the present flag stays 0, and the flag alone decides.
    record->playerSpawnLocation.value = Translation(8.0f);
    VIdavuDerorOdor::RuntimeClone decoded;
    // The target already holds a location, so decoding has to clear it; merely skipping the absent
    // field would leave the old one in place.
    decoded.playerSpawnLocation = Translation(1.0f);
    ASSERT_EQ(DecodeCudaRaceState(*record, &decoded), Result::Success);
    EXPECT_FALSE(decoded.playerSpawnLocation.has_value());
}

}  // namespace cuda_state_layout_test
