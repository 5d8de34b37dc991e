/*
 * Checks the pieces that turn stored input data into a timeline: the mapping from action names to
 * kinds, the decoding of 24-bit event data, and the validation in ReplayInputTimeline::Create.
 * Decoding depends on the action kind, since steer and gas give analog values, switches give a
 * state, and unmapped actions give no value. Create then requires that each event's value matches
 * its kind, that analog values are in range and that times do not decrease. It writes its output
 * only on success.
 */
#include "format/replay/ReplayInputTimeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace replay_input_timeline_test {

using namespace DodoFormat;

using Kind = ReplayInputActionKind;
using Value = ReplayInputActionValue;
using State = ReplayInputSwitchState;

ReplayInputEvent Press(u32 timeMs, Kind action)
{
    return {timeMs, action, Value::Switch(State::Pressed)};
}

ReplayInputEvent Analog(u32 timeMs, Kind action, s32 value)
{
    return {timeMs, action, Value::Analog(value)};
}

// Matching is case-sensitive and the underscore prefix is part of the name, so "accelerate" and
// "RaceRunning" are both Unmapped. An empty name is Unmapped too rather than an error.
TEST(ReplayInputActionKindFromName, MatchesTheGameNamesExactly)
{
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"Accelerate", Kind::Accelerate},  {"Gas", Kind::Gas},
        {"Brake", Kind::Brake},            {"Steer", Kind::Steer},
        {"SteerLeft", Kind::SteerLeft},    {"SteerRight", Kind::SteerRight},
        {"_FakeIsRaceRunning", Kind::RaceRunning}, {"_FakeFinishLine", Kind::FinishLine},
        {"Respawn", Kind::Respawn},        {"accelerate", Kind::Unmapped},
        {"RaceRunning", Kind::Unmapped},   {"", Kind::Unmapped},
        {"Horn", Kind::Unmapped},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplayInputActionKindFromName(c.name), c.kind) << c.name;
    }
}

TEST(DecodeReplayInputValue, AnalogDataIsNegatedAfterSignExtensionFrom24Bits)
{
    // 0xFFFFFF is -1 as a signed 24-bit number, so it decodes to 1. 0xAB008000 gives the same
    // value as 0x008000 because the top byte is ignored. 0x800000 gives 8388608, far outside the
    // range a timeline accepts: decoding does not check the range, Create does.
    const struct {
        u32 data;
        s32 value;
    } cases[] = {
        {0x000000, 0},          {0x008000, -32768},   {0xFF0000, 65536},   {0x010000, -65536},
        {0xFFFFFF, 1},          {0x800000, 8388608},  {0x7FFFFF, -8388607}, {0xAB008000, -32768},
    };
    for (const auto& c : cases) {
        for (const Kind kind : {Kind::Steer, Kind::Gas}) {
            const Value value = DecodeReplayInputValue(kind, c.data);
            EXPECT_EQ(value.Kind(), ReplayInputActionValueKind::Analog);
            EXPECT_EQ(value.AnalogValue(), c.value) << std::hex << c.data;
            // IsActive describes switches only, so even a full analog deflection reports false.
            EXPECT_FALSE(value.IsActive());
        }
    }
}

TEST(DecodeReplayInputValue, SwitchesAreReleasedPressedOrNonCanonical)
{
    const Value released = DecodeReplayInputValue(Kind::Brake, 0);
    const Value pressed = DecodeReplayInputValue(Kind::Brake, 1);
    // Data 2 is neither released nor the usual press. It still counts as active, but it stays
    // distinguishable from data 1 through IsCanonicalPress.
    const Value held = DecodeReplayInputValue(Kind::Brake, 2);
    EXPECT_EQ(released, Value::Switch(State::Released));
    EXPECT_FALSE(released.IsActive());
    EXPECT_TRUE(pressed.IsActive());
    EXPECT_TRUE(pressed.IsCanonicalPress());
    EXPECT_EQ(held.SwitchState(), State::NonCanonicalActive);
    EXPECT_TRUE(held.IsActive());
    EXPECT_FALSE(held.IsCanonicalPress());
    // Only the low 24 bits count.
    EXPECT_TRUE(DecodeReplayInputValue(Kind::Respawn, 0x01000001).IsCanonicalPress());
    // An unmapped action yields None whatever its data says, which is also the only value Create
    // accepts for that kind.
    EXPECT_EQ(DecodeReplayInputValue(Kind::Unmapped, 1), Value::None());
}

TEST(ReplayInputTimeline, CreateStoresEverythingAndTakesEqualTimesInEitherOrder)
{
    ReplayInputMetadata metadata;
    metadata.durationMs = 4200;
    metadata.validationSeed = 77;
    metadata.raceTimeMs = 0x80000000u;  // not tested here
    const std::vector<Kind> actions = {Kind::Steer, Kind::Accelerate, Kind::Unmapped};
    // Three events share 100000 ms with a switch before the analog ones, so only a decrease in
    // time breaks the order. The last event sits on the largest allowed time, 2^31 - 1. Gas and
    // Respawn are missing from the action list above, and Create does not object to that.
    const std::vector<ReplayInputEvent> events = {
        Press(100000, Kind::Accelerate), Analog(100000, Kind::Steer, -65536), Analog(100000, Kind::Gas, 65536),
        {100010, Kind::Unmapped, Value::None()}, Press(0x7FFFFFFF, Kind::Respawn)};

    ReplayInputTimeline timeline;
    // A race time of 2^31 passes here, while the same number as duration, respawn count or stunt
    // score is refused as out of range.
    ASSERT_EQ(ReplayInputTimeline::Create(metadata, actions, events, &timeline, ReplayInputProvenance::Scripted),
              ReplayInputTimelineCreateResult::Success);
    EXPECT_EQ(timeline.Metadata(), metadata);
    EXPECT_EQ(timeline.DefinedActions(), actions);
    EXPECT_EQ(timeline.Events(), events);
    EXPECT_EQ(timeline.Provenance(), ReplayInputProvenance::Scripted);
}

TEST(ReplayInputTimeline, CreateRefusesAndLeavesTheOutputAlone)
{
    const ReplayInputMetadata none;
    ReplayInputMetadata longRun;
    longRun.durationMs = 0x80000000u;
    ReplayInputMetadata manyRespawns;
    manyRespawns.respawnCount = 0x80000000u;
    ReplayInputMetadata bigScore;
    bigScore.stuntScore = 0x80000000u;

    // Each case breaks one rule and is otherwise acceptable, so the expected code identifies the
    // rule. The analog limits are probed one step outside, at 65537 and -65537.
    const struct {
        const char* name;
        ReplayInputMetadata metadata;
        std::vector<ReplayInputEvent> events;
        ReplayInputTimelineCreateResult result;
    } cases[] = {
        {"duration", longRun, {}, ReplayInputTimelineCreateResult::OutOfRange},
        {"respawns", manyRespawns, {}, ReplayInputTimelineCreateResult::OutOfRange},
        {"stunt score", bigScore, {}, ReplayInputTimelineCreateResult::OutOfRange},
        {"event time", none, {Press(0x80000000u, Kind::Brake)}, ReplayInputTimelineCreateResult::OutOfRange},
        {"order", none, {Press(20, Kind::Brake), Press(10, Kind::Brake)},
         ReplayInputTimelineCreateResult::UnorderedEvents},
        {"switch as analog", none, {Analog(10, Kind::Brake, 1)}, ReplayInputTimelineCreateResult::InvalidEventValue},
        {"analog as switch", none, {Press(10, Kind::Steer)}, ReplayInputTimelineCreateResult::InvalidEventValue},
        {"unmapped with a value", none, {Press(10, Kind::Unmapped)},
         ReplayInputTimelineCreateResult::InvalidEventValue},
        {"switch without a value", none, {{10, Kind::Respawn, Value::None()}},
         ReplayInputTimelineCreateResult::InvalidEventValue},
        {"analog above range", none, {Analog(10, Kind::Gas, 65537)},
         ReplayInputTimelineCreateResult::InvalidEventValue},
        {"analog below range", none, {Analog(10, Kind::Steer, -65537)},
         ReplayInputTimelineCreateResult::InvalidEventValue},
    };
    for (const auto& c : cases) {
        ReplayInputTimeline timeline;
        ReplayInputMetadata kept;
        // A duration of 5 sets the stored metadata apart from that of the cases, so an overwritten
        // output would show up in the comparison.
        kept.durationMs = 5;
        ASSERT_EQ(ReplayInputTimeline::Create(kept, {Kind::Brake}, {Press(1, Kind::Brake)}, &timeline,
                                              ReplayInputProvenance::Unmarked),
                  ReplayInputTimelineCreateResult::Success);
        const ReplayInputTimeline before = timeline;
        // The refused call also passes other actions and another provenance than the stored
        // timeline has, so a partial write of those would differ from the copy taken before.
        EXPECT_EQ(ReplayInputTimeline::Create(c.metadata, {}, c.events, &timeline, ReplayInputProvenance::Scripted),
                  c.result)
            << c.name;
        EXPECT_EQ(timeline, before) << c.name;
    }
    // Empty metadata, actions and events are valid by themselves, which leaves the null output as
    // the only reason to refuse.
    EXPECT_EQ(ReplayInputTimeline::Create({}, {}, {}, nullptr, ReplayInputProvenance::Unmarked),
              ReplayInputTimelineCreateResult::MissingOutput);
}

// The range is symmetric and includes both ends, so full deflection either way is valid and one
// step further is not.
TEST(IsAnalogInputStateValid, AcceptsTheClosedRange)
{
    EXPECT_TRUE(IsAnalogInputStateValid(-65536));
    EXPECT_TRUE(IsAnalogInputStateValid(65536));
    EXPECT_FALSE(IsAnalogInputStateValid(-65537));
    EXPECT_FALSE(IsAnalogInputStateValid(65537));
}

}  // namespace replay_input_timeline_test
