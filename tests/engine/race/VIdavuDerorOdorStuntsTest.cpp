/*
 * Drives a race through whole flights with StuntRun and checks what it scores, chains, latches and
 * takes away. Every record passes through SetReplayStuntSimulationState and UpdateStunts, and the
 * results are read back from a runtime clone or the race's own accessors. Scoring needs stunts
 * switched on and a record that starts the race. Times follow from 10 ms ticks, so the order and
 * length of the Ground, Fly and Land calls decide each expected number.
 */
#include "engine/race/VIdavuDerorOdor.h"

#include "engine/race/StuntRun.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <numbers>
#include <optional>
#include <string>

namespace v_idavu_deror_odor_stunts_test {

using namespace race_test;
using namespace replay_stunt_rules;

constexpr float Pi = std::numbers::pi_v<float>;
// Index into the last-change times that StuntRun::ChangeInput stamps, so it has to stay below
// ReplayStuntInputActionCount.
constexpr u32 Steer = 2;

// One flight and its expected outcome. steerInFlight and finishInFlight are alternatives: with
// both set, the test only steers. An empty event does not imply a bad landing, as a short bump or
// a landing in water scores nothing without being one.
struct FlightCase {
    std::string name;
    u32 airTicks;
    u32 axis;
    float angle;
    Touchdown touchdown;
    bool steerInFlight;
    bool finishInFlight;
    // The scored stunt, or none.
    std::optional<ReplayStuntEvent> event;
    bool badLanding;
};

// Fills the fields that are the same in the table. The final 1 is the chain, since each case flies
// the first stunt of a fresh race.
ReplayStuntEvent Event(u32 figure, u32 degree, u32 score, float bonus, bool straight, bool reverse, bool master)
{
    return {figure, degree, score, bonus, straight, reverse, master, 0, 1};
}

class Flight : public testing::TestWithParam<FlightCase> {};

TEST_P(Flight, ScoresItsLanding)
{
    const FlightCase& flight = GetParam();
    StuntRun run;
    run.StartRace();
    run.Ground(10);
    if (flight.steerInFlight || flight.finishInFlight) {
        // Fly turns on from the current orientation, so two halves of the angle add up to the
        // whole turn. Subtracting the first half from airTicks keeps the total right for odd
        // counts. The input is stamped for the next tick and thus falls inside the flight.
        run.Fly(flight.airTicks / 2, flight.axis, flight.angle / 2.0f);
        if (flight.steerInFlight) {
            run.ChangeInput(Steer);
        } else {
            run.PressFinish();
        }
        run.Fly(flight.airTicks - flight.airTicks / 2, flight.axis, flight.angle / 2.0f);
    } else {
        run.Fly(flight.airTicks, flight.axis, flight.angle);
    }
    run.Land(flight.touchdown);
    run.Ground(5);

    const VIdavuDerorOdor::RuntimeClone clone = run.race.CaptureRuntimeClone();
    EXPECT_FALSE(clone.stunts.stuntInProgress);
    EXPECT_EQ(clone.stunts.stuntBadLanding, flight.badLanding);
    // Leaves early because the checks below read the first event and use its figure as an index.
    if (!flight.event) {
        EXPECT_TRUE(clone.stuntEvents.empty());
        EXPECT_EQ(clone.stunts.stuntsScore, 0u);
        return;
    }
    ASSERT_EQ(clone.stuntEvents.size(), 1u);
    // The half spin in the table has 600 ms of air, 6 points, plus 10 for the turn. Landed
    // straight without steering it is also a master jump, so 16 * 2.5 = 40; steering in flight
    // costs the master bonus and leaves 16 * 1.5 = 24. The straight jump gives 5 * 1.5 = 7.5, cut
    // to 7.
    EXPECT_EQ(clone.stuntEvents[0], *flight.event);
    EXPECT_EQ(clone.stunts.stuntsScore, flight.event->score);
    EXPECT_EQ(clone.stunts.stuntFigureScores[flight.event->figure], flight.event->score);
    // With 60 air ticks the first airborne record is at 120 ms and the landing at 720 ms, 600 ms
    // apart.
    EXPECT_EQ(clone.stunts.stuntLandingTick - clone.stunts.stuntTakeoffTick, flight.airTicks * 10);
}

// 500 ms in the air is 5 points; a half spin adds 10, a roll 20.
const FlightCase flightCases[] = {
    {"StraightJump", 50, 1, 0.0f, Touchdown::Wheels, false, false,
     Event(ReplayStuntFigure_StraightJump, 0, 7, 1.5f, true, false, false), false},
    {"Bump", 20, 1, 0.0f, Touchdown::Wheels, false, false, std::nullopt, false},
    {"HalfSpinLandedBackwards", 60, 1, Pi, Touchdown::Wheels, false, false,
     Event(ReplayStuntFigure_SpinPositive, 180, 40, 2.5f, true, true, true), false},
    {"HalfSpinSteeredInFlight", 60, 1, -Pi, Touchdown::Wheels, true, false,
     Event(ReplayStuntFigure_SpinNegative, 180, 24, 1.5f, true, true, false), false},
    {"RollLandedOnItsWheels", 80, 2, 2.0f * Pi, Touchdown::Wheels, false, false,
     Event(ReplayStuntFigure_RollPositive, 360, 70, 2.5f, true, false, true), false},
    {"HalfFlipOntoTheRoof", 60, 0, Pi, Touchdown::Roof, false, false, std::nullopt, true},
    {"IntoWater", 60, 1, Pi, Touchdown::Water, false, false, std::nullopt, false},
    {"FinishPressedInFlight", 60, 1, Pi, Touchdown::Wheels, false, true, std::nullopt, false},
};

INSTANTIATE_TEST_SUITE_P(TakeoffAndLanding, Flight, testing::ValuesIn(flightCases),
                         [](const testing::TestParamInfo<FlightCase>& param) { return param.param.name; });

TEST(VIdavuDerorOdorStunts, StuntsWithinTheComboWindowChainAndABadLandingBreaksTheChain)
{
    StuntRun run;
    run.StartRace();
    run.Ground(10);
    run.Fly(50);
    run.Land();
    run.Ground(10);
    run.Fly(50);
    run.Land();
    run.Ground(10);
    // A half flip onto the roof adds no event, so the five flights leave four, and the next good
    // landing starts a new chain.
    run.Fly(50, 0, Pi);
    run.Land(Touchdown::Roof);
    run.Ground(10);
    run.Fly(50);
    run.Land();
    // 300 ticks are 3 s on the ground, long enough for the combo window to run out.
    run.Ground(300);
    run.Fly(50);
    run.Land();

    const VIdavuDerorOdor::RuntimeClone clone = run.race.CaptureRuntimeClone();
    ASSERT_EQ(clone.stuntEvents.size(), 4u);
    EXPECT_EQ(clone.stuntEvents[0].chain, 1u);
    EXPECT_EQ(clone.stuntEvents[1].chain, 2u);
    EXPECT_EQ(clone.stuntEvents[1].score, 8u) << "5 points times 1 + 0.25 + 0.5";
    EXPECT_EQ(clone.stuntEvents[2].chain, 1u) << "after the bad landing";
    EXPECT_EQ(clone.stuntEvents[3].chain, 1u) << "3 s after the last landing";
    EXPECT_EQ(clone.stunts.stuntsScore, 7u + 8u + 7u + 7u);
    // All four scored flights are straight jumps, so a single figure slot holds the whole score.
    EXPECT_EQ(clone.stunts.stuntFigureScores[ReplayStuntFigure_StraightJump], clone.stunts.stuntsScore);
    EXPECT_EQ(clone.stunts.stuntComboWindowMs, ComboWindowMs);
}

TEST(VIdavuDerorOdorStunts, TheScoreIsLatchedAtTheTimeLimitAndTheTimePenaltyStartsFromIt)
{
    StuntRun run(1000);
    run.StartRace();
    run.Ground(10);
    run.Fly(50);
    run.Land();
    // The race starts at 10 ms and the first jump lands at 620 ms, so the limit of 1000 ms passes
    // during this stretch on the ground and latches the 7 points earned by then.
    run.Ground(100);
    EXPECT_EQ(run.race.CaptureRuntimeClone().stunts.stuntScoreAtTimeLimit, (ReplayStuntScoreLatch{true, {}, 7u}));
    run.Fly(50);
    run.Land();
    // Stunts go on scoring after the limit; only the latch stays behind, and the penalty below is
    // taken from that: 7 - 2 = 5, not 15 - 2.
    EXPECT_EQ(run.race.StuntsScore(), 7u + 8u) << "the second jump chains";
    run.race.ApplyReplayStuntTimePenalty(250);
    EXPECT_EQ(run.race.StuntsScore(), 5u) << "the latched 7 less one point per whole 100 ms";

    StuntRun unlimited(0);
    unlimited.StartRace();
    unlimited.Ground(10);
    unlimited.Fly(50);
    unlimited.Land();
    unlimited.Ground(200);
    EXPECT_FALSE(unlimited.race.CaptureRuntimeClone().stunts.stuntScoreAtTimeLimit.present) << "0 is no limit";
    // Without a latch the current score is the base: 399 ms holds three whole 100 ms, so 7 - 3 =
    // 4. The next penalty is far larger than the score, which stops at 0 instead of wrapping
    // around.
    unlimited.race.ApplyReplayStuntTimePenalty(399);
    EXPECT_EQ(unlimited.race.StuntsScore(), 4u);
    unlimited.race.ApplyReplayStuntTimePenalty(5000);
    EXPECT_EQ(unlimited.race.StuntsScore(), 0u);
}

TEST(VIdavuDerorOdorStunts, ARespawnCostsPointsAndDropsTheRunningStunt)
{
    StuntRun run;
    run.StartRace();
    run.Ground(10);
    run.Fly(80, 2, 2.0f * Pi);
    run.Land();
    // The roll has 800 ms of air, (8 + 20) * 2.5 = 70 points.
    const u32 earned = run.race.StuntsScore();
    ASSERT_GT(earned, RespawnPenaltyPoints);
    run.Ground(10);
    // A quarter spin is left in the air, so the penalty meets a running stunt. It clears the
    // flight, the chain and the location history, and the wheel contact fed afterwards finds no
    // flight to score.
    run.Fly(40, 1, Pi / 2.0f);
    run.race.ApplyReplayStuntRespawnPenalty(run.TimeMs());
    EXPECT_EQ(run.race.StuntsScore(), earned - RespawnPenaltyPoints);
    const VIdavuDerorOdor::RuntimeClone clone = run.race.CaptureRuntimeClone();
    EXPECT_FALSE(clone.stunts.stuntInProgress);
    EXPECT_EQ(clone.stunts.stuntChain, 0u);
    EXPECT_EQ(clone.stunts.stuntLocationHistorySize, 0u);
    run.Land();
    EXPECT_EQ(run.race.StuntEvents().size(), 1u) << "the dropped flight scores nothing";

    run.race.ApplyReplayStuntRespawnPenalty(run.TimeMs());
    EXPECT_EQ(run.race.StuntsScore(), 0u) << "not below 0";
}

TEST(VIdavuDerorOdorStunts, NothingCountsWithStuntsOffOrBeforeTheRaceStart)
{
    // StuntRun switches stunts on when constructed, so here only the starting record is absent.
    // Until it comes not even the input history fills.
    StuntRun early;
    early.Ground(10);
    early.Fly(50);
    early.Land();
    EXPECT_TRUE(early.race.StuntEvents().empty());
    EXPECT_EQ(early.race.CaptureRuntimeClone().stunts.stuntInputHistorySize, 0u);

    StuntRun off;
    // Replaces the settings made by the constructor before the race starts, so the start record
    // finds stunts off.
    off.race.ConfigureReplayStuntsSimulation(false, 60000);
    off.StartRace();
    off.Ground(10);
    off.Fly(50);
    off.Land();
    EXPECT_TRUE(off.race.StuntEvents().empty());
    off.race.ApplyReplayStuntTimePenalty(1000);
    off.race.ApplyReplayStuntRespawnPenalty(0);
    EXPECT_EQ(off.race.StuntsScore(), 0u);
}

TEST(VIdavuDerorOdorStunts, ARaceStartRestartsTheStuntsAndEachRecordCountsOnce)
{
    StuntRun run;
    run.StartRace();
    run.Ground(10);
    run.Fly(50);
    run.Land();
    ASSERT_EQ(run.race.StuntsScore(), 7u);
    // No new record was set, so this update has nothing to take in. The run so far fed 62 records,
    // which fills the input history to its capacity, and a repeated record would show as a shifted
    // history.
    run.race.UpdateStunts();
    EXPECT_EQ(run.race.CaptureRuntimeClone().stunts.stuntInputHistorySize, InputHistoryCapacity);
    const VIdavuDerorOdor::RuntimeClone before = run.race.CaptureRuntimeClone();
    run.race.UpdateStunts();
    EXPECT_TRUE(std::ranges::equal(run.race.CaptureRuntimeClone().stunts.stuntInputHistory, before.stunts.stuntInputHistory));

    // A second start on the same race. The start time becomes this record's time, and the history
    // holds one entry because the start record itself is kept; entry 1 is the first unused one.
    run.StartRace();
    const VIdavuDerorOdor::RuntimeClone restarted = run.race.CaptureRuntimeClone();
    EXPECT_EQ(restarted.stunts.stuntsScore, 0u);
    EXPECT_TRUE(restarted.stuntEvents.empty());
    EXPECT_EQ(restarted.stunts.replayStuntsRaceStartTimeMs, run.TimeMs());
    EXPECT_EQ(restarted.stunts.stuntInputHistorySize, 1u);
    EXPECT_EQ(restarted.stunts.stuntInputHistory[1], ReplayStuntInputSnapshot{})
        << "unused entries are zero";

    // Configuring again also drops the recorded state and the start time, so scoring waits for
    // another start record.
    run.race.ConfigureReplayStuntsSimulation(true, 45000);
    const VIdavuDerorOdor::RuntimeClone configured = run.race.CaptureRuntimeClone();
    EXPECT_FALSE(configured.stunts.replayStuntStateAvailable);
    EXPECT_EQ(configured.stunts.replayStuntsRaceStartTimeMs, VIdavuDerorOdor::NoTick);
    EXPECT_EQ(configured.stunts.replayStuntsTimeLimitMs, 45000u);
    EXPECT_EQ(configured.stunts.stuntInputHistorySize, 0u);
}

}  // namespace v_idavu_deror_odor_stunts_test
