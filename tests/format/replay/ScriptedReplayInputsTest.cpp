/*
 * Checks NormalizeScriptedReplayInputs, which recognises scripted runs by their race-running event
 * and moves their events back by 65535 ms onto the game clock. When there are both a start press
 * and a finish press, the finish is also set to exactly start plus duration, provided it was at
 * most 5 ms off. The function changes the event list in place, reports the provenance through its
 * last parameter, and returns false when the times cannot be corrected.
 */
#include "format/replay/ScriptedReplayInputs.h"

#include <gtest/gtest.h>

#include <vector>

namespace scripted_replay_inputs_test {

using namespace DodoFormat;

using Kind = ReplayInputActionKind;

constexpr u32 Shift = 65535;
constexpr u32 RaceStart = 100000;

ReplayInputEvent Press(u32 timeMs, Kind action)
{
    return {timeMs, action, ReplayInputActionValue::Switch(ReplayInputSwitchState::Pressed)};
}

// A scripted run of the given duration whose finish press drifts by drift ms.
std::vector<ReplayInputEvent> ScriptedRun(u32 durationMs, s32 drift)
{
    // Adding a negative drift to the unsigned sum wraps modulo 2^32 and still gives the intended
    // time: 4000 with a drift of -5 ends at 3995.
    return {Press(RaceStart + Shift - 20, Kind::Accelerate), Press(RaceStart + Shift, Kind::RaceRunning),
            Press(RaceStart + Shift + durationMs + drift, Kind::FinishLine)};
}

TEST(NormalizeScriptedReplayInputs, UnmarkedInputsStayAsTheyAre)
{
    // The start press already sits at 100000 on the game clock, so nothing marks the run as
    // scripted. The finish is 5 ms late for a duration of 1000 and must stay so.
    std::vector<ReplayInputEvent> events = {Press(5, Kind::Accelerate), Press(RaceStart, Kind::RaceRunning),
                                            Press(RaceStart + 1005, Kind::FinishLine)};
    const std::vector<ReplayInputEvent> original = events;
    // Starting from the opposite value shows that the function writes the provenance itself.
    ReplayInputProvenance provenance = ReplayInputProvenance::Scripted;
    ASSERT_TRUE(NormalizeScriptedReplayInputs(events, 1000, provenance));
    EXPECT_EQ(provenance, ReplayInputProvenance::Unmarked);
    EXPECT_EQ(events, original);
}

TEST(NormalizeScriptedReplayInputs, MovesMarkedInputsBackAndPinsTheFinish)
{
    for (const s32 drift : {-5, 0, 3, 5}) {
        std::vector<ReplayInputEvent> events = ScriptedRun(4000, drift);
        ReplayInputProvenance provenance = ReplayInputProvenance::Unmarked;
        ASSERT_TRUE(NormalizeScriptedReplayInputs(events, 4000, provenance)) << drift;
        EXPECT_EQ(provenance, ReplayInputProvenance::Scripted);
        EXPECT_EQ(events[0].timeMs, RaceStart - 20);
        EXPECT_EQ(events[1].timeMs, RaceStart);
        EXPECT_EQ(events[2].timeMs, RaceStart + 4000) << drift;
    }
}

TEST(NormalizeScriptedReplayInputs, RefusesWhatCannotBeMovedBack)
{
    ReplayInputProvenance provenance;
    for (const s32 drift : {-6, 6}) {
        std::vector<ReplayInputEvent> events = ScriptedRun(4000, drift);
        EXPECT_FALSE(NormalizeScriptedReplayInputs(events, 4000, provenance)) << drift;
    }
    // An event before the shift cannot move back.
    std::vector<ReplayInputEvent> early = ScriptedRun(4000, 0);
    // Moving this event back would put it at -1, which an unsigned time cannot hold.
    early.insert(early.begin(), Press(Shift - 1, Kind::Brake));
    EXPECT_FALSE(NormalizeScriptedReplayInputs(early, 4000, provenance));
    // A finish before the start.
    std::vector<ReplayInputEvent> backwards = {Press(Shift, Kind::FinishLine),
                                               Press(Shift + 10, Kind::RaceRunning)};
    EXPECT_FALSE(NormalizeScriptedReplayInputs(backwards, 0, provenance));
    // A start so late that start + duration would leave 32 bits.
    std::vector<ReplayInputEvent> late = {Press(0xFFFFFFF5u, Kind::RaceRunning), Press(0xFFFFFFFFu, Kind::FinishLine)};
    EXPECT_FALSE(NormalizeScriptedReplayInputs(late, 0x20000, provenance));
}

TEST(NormalizeScriptedReplayInputs, UsesTheFirstStartAndTheLastFinishPress)
{
    const ReplayInputActionValue released = ReplayInputActionValue::Switch(ReplayInputSwitchState::Released);
    // Taking the released event as the start would put the expected finish at 100985, 17 ms from
    // the shifted finish at 101002, and the run would be refused. The press gives 101000, only 2
    // ms away. The earlier finish press is just shifted.
    std::vector<ReplayInputEvent> events = {
        {RaceStart + Shift - 15, Kind::RaceRunning, released},  // marks, but is not a press
        Press(RaceStart + Shift, Kind::RaceRunning),
        Press(RaceStart + Shift + 400, Kind::FinishLine),
        Press(RaceStart + Shift + 1002, Kind::FinishLine),
    };
    ReplayInputProvenance provenance;
    ASSERT_TRUE(NormalizeScriptedReplayInputs(events, 1000, provenance));
    EXPECT_EQ(events[2].timeMs, RaceStart + 400);
    EXPECT_EQ(events[3].timeMs, RaceStart + 1000);
    EXPECT_EQ(provenance, ReplayInputProvenance::Scripted);
}

TEST(NormalizeScriptedReplayInputs, WithoutStartOrFinishOnlyShifts)
{
    // The only race-running event is a release, so there is no start press to measure from. The
    // finish at 77 ms is then not compared with the duration of 1000, and the call succeeds.
    std::vector<ReplayInputEvent> events = {
        {RaceStart + Shift, Kind::RaceRunning, ReplayInputActionValue::Switch(ReplayInputSwitchState::Released)},
        Press(RaceStart + Shift + 77, Kind::FinishLine)};
    ReplayInputProvenance provenance;
    ASSERT_TRUE(NormalizeScriptedReplayInputs(events, 1000, provenance));
    EXPECT_EQ(events[1].timeMs, RaceStart + 77);
    EXPECT_EQ(provenance, ReplayInputProvenance::Scripted);
}

}  // namespace scripted_replay_inputs_test
