/*
 * Covers what lies around a simulation run: planning its control ticks beforehand, and afterwards
 * reading its result as a race. For modes other than Race the inputs first overwrite how the run
 * ended; the result is then summarized on the race clock and evaluated into a verdict and a
 * reported outcome. Run results are hand-made, so the tests state exactly what the simulation is
 * supposed to have returned. The conversions keep one rule in common: times before the end of the
 * pre-start or beyond the clock's range must not wrap around.
 */
#include "validation/evaluation/ReplayValidationSession.h"

#include "format/replay/ReplayGhostTrajectory.h"
#include "format/replay/ReplayInputTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace replay_run_summary_test {

using namespace vantorel::detail;
using vantorel::FinishTimeEstimate;
using M = ReplayValidationMode;

constexpr u32 Prestart = 2600;
// Nanoseconds in a millisecond. The 64-bit type matters: 43870 ms is 43870000000 ns, more than 32
// bits hold, and the products below are widened by this operand.
constexpr u64 Ms = 1000000;

ReplayEvaluationRequest Request(M mode)
{
    ReplayEvaluationRequest request;
    request.validationMode = mode;
    request.validationPrestartMs = Prestart;
    return request;
}

// A run that succeeded technically. Whether the race was completed, at which tick, and with which
// refined estimate are set independently, since the tests need combinations that contradict each
// other.
ReplaySimulationTimelineResult RunOf(bool completed, std::optional<u32> finishTimeMs,
                                   std::optional<FinishTimeEstimate> estimate = std::nullopt)
{
    ReplaySimulationTimelineResult run;
    run.result = ReplaySimulationRunResult::Success;
    run.raceCompleted = completed;
    run.finishTimeMs = finishTimeMs;
    run.finishTime = estimate;
    return run;
}

// The finish can come as a whole tick and as an estimate with bounds in nanoseconds. Both are on
// the simulation clock and have the 2600 ms pre-start taken off.
TEST(SummarizeSimulatedRace, PutsTheRunsFinishOnTheRaceClock)
{
    // The estimate decides the race time, shifted by the pre-start.
    const FinishTimeEstimate crossed{(Prestart + 41269) * Ms + 999999, (Prestart + 41270) * Ms,
                                     (Prestart + 41270) * Ms};
    const SimulatedRaceSummary estimated =
        SummarizeSimulatedRace(Request(M::Race), RunOf(true, Prestart + 41270, crossed), {});
    EXPECT_EQ(estimated.raceCompleted, true);
    EXPECT_EQ(estimated.finishTimeMs, 41270);
    EXPECT_EQ(estimated.raceTimeMs, 41270);
    ASSERT_TRUE(estimated.raceTime);
    EXPECT_EQ(estimated.raceTime->lowerBoundNs, 41269 * Ms + 999999);
    EXPECT_EQ(estimated.raceTime->upperBoundNs, 41270 * Ms);
    EXPECT_EQ(estimated.raceTime->estimatedNs, 41270 * Ms);

    // A lower bound inside the pre-start is floored at the race start.
    const FinishTimeEstimate atStart{Prestart * Ms - 1, Prestart * Ms, Prestart * Ms};
    const SimulatedRaceSummary early = SummarizeSimulatedRace(Request(M::Race), RunOf(true, {}, atStart), {});
    ASSERT_TRUE(early.raceTime);
    EXPECT_EQ(early.raceTime->lowerBoundNs, 0u);
    EXPECT_EQ(early.raceTimeMs, 0);

    // Without an estimate the finish tick gives the race time.
    const SimulatedRaceSummary ticked = SummarizeSimulatedRace(Request(M::Platform), RunOf(true, Prestart + 1230), {});
    EXPECT_EQ(ticked.raceCompleted, true);
    EXPECT_EQ(ticked.raceTimeMs, 1230);
    // A race time known by its tick alone gets no bounds, so the precise value stays empty rather
    // than claiming a precision the run does not have.
    EXPECT_FALSE(ticked.raceTime);
}

// The third argument is the finish seen in the observations, already on the race clock, so 5120
// comes back unshifted. In a race it overrules a run that reports no completion; in Platform mode
// the run's own word stands.
TEST(SummarizeSimulatedRace, OnlyARaceFallsBackOnTheObservedFinish)
{
    const SimulatedRaceSummary race = SummarizeSimulatedRace(Request(M::Race), RunOf(false, {}), 5120);
    EXPECT_EQ(race.raceCompleted, true);
    EXPECT_EQ(race.finishTimeMs, 5120);
    EXPECT_EQ(race.raceTimeMs, 5120);

    const SimulatedRaceSummary platform = SummarizeSimulatedRace(Request(M::Platform), RunOf(false, {}), 5120);
    EXPECT_EQ(platform.raceCompleted, false);
    EXPECT_FALSE(platform.finishTimeMs);
    EXPECT_FALSE(platform.raceTimeMs);

    // A finish inside the pre-start is no finish.
    const SimulatedRaceSummary inPrestart =
        SummarizeSimulatedRace(Request(M::Platform), RunOf(true, Prestart - 1), {});
    EXPECT_FALSE(inPrestart.finishTimeMs);
    EXPECT_FALSE(inPrestart.raceTimeMs);
}

// The run holds the score unsigned and the summary signed. The two values are the last that fits
// and the first that does not; the latter must be reported as missing and not as a negative score.
TEST(SummarizeSimulatedRace, KeepsOnlyStuntScoresThatFitASignedWord)
{
    ReplaySimulationTimelineResult run = RunOf(true, {});
    run.stuntsScore = 0x7FFFFFFFu;
    EXPECT_EQ(SummarizeSimulatedRace(Request(M::Stunts), run, {}).stuntsScore, 0x7FFFFFFF);
    run.stuntsScore = 0x80000000u;
    EXPECT_FALSE(SummarizeSimulatedRace(Request(M::Stunts), run, {}).stuntsScore);
}

// Changes the run in place before it is summarized. A race keeps what the simulation found, while
// the other modes take finish and respawns from the recorded inputs, even where the simulation
// says otherwise.
TEST(ApplyReplayEvaluationExpectation, OutsideARaceTheInputsSayHowTheRaceEnded)
{
    const FinishTimeEstimate crossed{Prestart * Ms + 1, Prestart * Ms + 2, Prestart * Ms + 2};
    ReplayInputTail tail;
    tail.finishTimeMs = 1230;
    tail.respawnCount = 2;

    ReplaySimulationTimelineResult race = RunOf(false, {}, crossed);
    race.executedRespawnCount = 5;
    ASSERT_TRUE(ApplyReplayEvaluationExpectation(Request(M::Race), tail, race));
    EXPECT_FALSE(race.raceCompleted);
    EXPECT_TRUE(race.finishTime);
    // The inputs held 2 respawns, but a race keeps the 5 that the simulation executed.
    EXPECT_EQ(race.executedRespawnCount, 5u);

    for (const M mode : {M::Platform, M::Puzzle, M::Stunts}) {
        // The run claims a finish at 77 with an estimate next to it, and both must go. The new
        // finish is 2600 + 1230 = 3830 ms on the simulation clock. Leaving the estimate would be
        // harmful, because the summary prefers it over the tick.
        ReplaySimulationTimelineResult run = RunOf(false, 77, crossed);
        ASSERT_TRUE(ApplyReplayEvaluationExpectation(Request(mode), tail, run));
        EXPECT_TRUE(run.raceCompleted);
        EXPECT_EQ(run.finishTimeMs, Prestart + 1230);
        EXPECT_FALSE(run.finishTime);
        EXPECT_EQ(run.executedRespawnCount, 2u);

        // The opposite contradiction: the run says it was completed, but an empty tail has no
        // finish press, so completion and finish are cleared.
        ReplaySimulationTimelineResult unfinished = RunOf(true, 77, crossed);
        ASSERT_TRUE(ApplyReplayEvaluationExpectation(Request(mode), {}, unfinished));
        EXPECT_FALSE(unfinished.raceCompleted);
        EXPECT_FALSE(unfinished.finishTimeMs);
    }

    // A finish beyond the simulation clock is refused.
    ReplayEvaluationRequest late = Request(M::Platform);
    // Adding the tail's 1230 ms to a pre-start 10 ms below the 32-bit maximum would overflow. The
    // call returns false, which callers have to check before they use the run.
    late.validationPrestartMs = std::numeric_limits<u32>::max() - 10;
    ReplaySimulationTimelineResult run = RunOf(false, {});
    EXPECT_FALSE(ApplyReplayEvaluationExpectation(late, tail, run));
}

// The values sit below, on and just above the cap, and at the 32-bit maximum. The finish lies
// exactly at the end of the pre-start, which is a valid race time of 0 and not a missing one.
TEST(EvaluateReplayRun, CapsTheReportedRespawnsAt999)
{
    ReplayEvaluationRequest request = Request(M::Race);
    request.expectedRaceTimeMs = 0;
    for (const u32 respawns : {998u, 999u, 1000u, 0xFFFFFFFFu}) {
        ReplaySimulationTimelineResult run = RunOf(true, Prestart);
        run.executedRespawnCount = respawns;
        ReplayValidationVerdict verdict;
        ReplayRaceOutcome outcome;
        EvaluateReplayRun(request, run, verdict, outcome);
        EXPECT_EQ(outcome.respawnCount, std::min(respawns, 999u)) << respawns;
        EXPECT_EQ(outcome.raceCompleted, true);
        EXPECT_EQ(outcome.raceTimeMs, 0);
    }
}

// The results that keep their own name concern the start, memory, execution or CUDA. Those about
// the control timeline, the static scene or the vehicle model share one answer. The value 99 has
// no name in the table and must fall into that same group, so an unknown result is not taken for a
// success.
TEST(MapReplaySimulationRunResult, TellsTheRunsOwnFailuresFromBadPhysicsInput)
{
    using Run = ReplaySimulationRunResult;
    using E = ReplayValidationExecutionResult;
    const std::pair<Run, E> cases[] = {
        {Run::Success, E::Success},
        {Run::MapStartUnavailable, E::MapStartUnavailable},
        {Run::ObservationAllocationFailed, E::ObservationAllocationFailed},
        {Run::DeterministicExecutionUnavailable, E::DeterministicExecutionUnavailable},
        {Run::CudaUnavailable, E::CudaUnavailable},
        {Run::CudaInitializationFailed, E::CudaInitializationFailed},
        {Run::CudaExecutionFailed, E::CudaExecutionFailed},
        {Run::InvalidControlTimeline, E::PhysicsInputInvalid},
        {Run::StaticSceneConstructionFailed, E::PhysicsInputInvalid},
        {Run::StaticSceneSourcesMissing, E::PhysicsInputInvalid},
        {Run::StaticSceneCorpusCountMismatch, E::PhysicsInputInvalid},
        {Run::StaticSceneInstallFailed, E::PhysicsInputInvalid},
        {Run::VehicleCollisionModelFailed, E::PhysicsInputInvalid},
        {static_cast<Run>(99), E::PhysicsInputInvalid},
    };
    for (const auto& [run, expected] : cases) {
        EXPECT_EQ(MapReplaySimulationRunResult(run), expected) << static_cast<u32>(run);
    }
}

// The plan is built only when the request and the ghost agree on sample count and period. The
// ghost has 13 samples at 100 ms, which fits the input of 1230 ms: 1230 / 100 + 1 = 13.
TEST(BuildReplayValidationControlPlan, RefusesARequestThatDisagreesWithTheGhost)
{
    DodoFormat::ReplayInputMetadata metadata;
    metadata.durationMs = 1230;
    DodoFormat::ReplayInputTimeline timeline;
    ASSERT_EQ(DodoFormat::ReplayInputTimeline::Create(metadata, {}, {}, &timeline,
                                                      DodoFormat::ReplayInputProvenance::Unmarked),
              DodoFormat::ReplayInputTimelineCreateResult::Success);
    DodoFormat::ReplayGhostTrajectory ghost;
    ASSERT_EQ(DodoFormat::ReplayGhostTrajectory::Create(100, std::vector<GmVec3>(13), &ghost),
              DodoFormat::ReplayGhostTrajectoryCreateResult::Success);
    const DodoFormat::ReplayGhostTrajectory noGhost;
    const ReplayEvaluationInput withGhost{timeline, ghost, std::nullopt};
    const ReplayEvaluationInput withoutGhost{timeline, noGhost, std::nullopt};

    const auto request = [](u64 samples, u32 period, u32 requested, u64 expected) {
        ReplayEvaluationRequest r = Request(M::Race);
        r.controlTickMs = 10;
        r.inputDurationMs = 1230;
        r.ghostSampleCount = samples;
        r.ghostSamplePeriodMs = period;
        r.requestedSamples = requested;
        r.expectedSamples = expected;
        return r;
    };
    using E = ReplayValidationExecutionResult;
    struct Case {
        const char* name;
        const ReplayEvaluationInput* input;
        ReplayEvaluationRequest request;
        E expected;
    };
    ReplayEvaluationRequest noTick = request(13, 100, 13, 13);
    noTick.controlTickMs = 0;
    // Most rows change one thing in a request that would otherwise be accepted. The row with 12
    // samples is consistent in itself and fails only against the ghost. Samples asked of an absent
    // ghost count as missing input, whereas a period without samples, or a ghost with no samples
    // in the request, makes the plan invalid.
    const Case cases[] = {
        {"samples without a ghost", &withoutGhost, request(13, 100, 13, 13), E::MissingInput},
        {"no control tick", &withGhost, noTick, E::InvalidPlan},
        {"more expected samples than 32 bits hold", &withGhost, request(13, 100, 13, 1ull << 32), E::InvalidPlan},
        {"another sample count", &withGhost, request(12, 100, 12, 12), E::InvalidPlan},
        {"another period", &withGhost, request(13, 50, 13, 13), E::InvalidPlan},
        {"no requested sample", &withGhost, request(13, 100, 0, 13), E::InvalidPlan},
        {"more requested samples than the ghost has", &withGhost, request(13, 100, 14, 13), E::InvalidPlan},
        {"a period without samples", &withoutGhost, request(0, 100, 0, 0), E::InvalidPlan},
        {"a ghost the request does not name", &withGhost, request(0, 0, 0, 0), E::InvalidPlan},
    };
    for (const Case& c : cases) {
        ReplayControlPlan plan;
        EXPECT_EQ(BuildReplayValidationControlPlan(*c.input, c.request, &plan), c.expected) << c.name;
    }

    ReplayControlPlan plan;
    ASSERT_EQ(BuildReplayValidationControlPlan(withGhost, request(13, 100, 13, 13), &plan), E::Success);
    EXPECT_EQ(plan.comparisonTargetCount, 13u);
    // A race runs one unobserved tick past its last sample.
    EXPECT_FALSE(plan.ticks.back().observe);
}

// A replay's run takes its ticks as one list: a recorded duration too long
// for one is refused before the list is allocated.
TEST(BuildReplayValidationControlPlan, RefusesARunTooLongToListItsTicks)
{
    DodoFormat::ReplayInputMetadata metadata;
    // At 10 ms a tick this is 214700000 ticks for the input alone. With the pre-start added,
    // 2147002600 ms still fits a signed 32-bit clock, so the length of the list is the limit being
    // tested and not the clock.
    metadata.durationMs = 2147000000;
    DodoFormat::ReplayInputTimeline timeline;
    ASSERT_EQ(DodoFormat::ReplayInputTimeline::Create(metadata, {}, {}, &timeline,
                                                      DodoFormat::ReplayInputProvenance::Unmarked),
              DodoFormat::ReplayInputTimelineCreateResult::Success);
    const DodoFormat::ReplayGhostTrajectory noGhost;
    ReplayEvaluationRequest request = Request(M::Race);
    request.controlTickMs = 10;
    request.inputDurationMs = metadata.durationMs;
    ReplayControlPlan plan;
    EXPECT_EQ(BuildReplayValidationControlPlan({timeline, noGhost, std::nullopt}, request, &plan),
              ReplayValidationExecutionResult::ControlTickReservationFailed);
    // A capacity of 0 shows that no memory was reserved. Checking the size alone would not tell,
    // since a reserved list is empty as well.
    EXPECT_EQ(plan.ticks.capacity(), 0u);
}

}  // namespace replay_run_summary_test
