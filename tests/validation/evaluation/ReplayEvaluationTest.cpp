/*
 * Exercises the steps that turn a replay into a verdict, feeding them small hand-made values so
 * that no simulation has to run. A request is built from a replay file and a configuration, unless
 * the replay is first ruled out as incompatible or without input. Observations are then compared
 * sample by sample into a verdict, and the run's summary is classified against what the request
 * expects. Those two steps share the verdict: a divergence found by the comparison must survive
 * the classification. Simulation times include the 2600 ms pre-start set by the helpers, while
 * race and ghost times do not.
 */
#include "validation/evaluation/ReplayEvaluation.h"
#include "validation/evaluation/ReplayObservationComparison.h"

#include "format/replay/ReplayFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace replay_evaluation_test {

using namespace vantorel::detail;
using DodoFormat::ReplayInputActionKind;
using DodoFormat::ReplayInputActionValue;
using DodoFormat::ReplayInputSwitchState;

struct Comparison {
    GmVec3 targetPosition;
    float distance = 0.0f;
};

// The shape of the runtime's trajectory observations.
struct Observation {
    GmVec3 simulatedPosition;
    GmVec3 writePosition;
    // An observation may lack a comparison. It then takes no comparison ordinal and adds nothing
    // to the sample count, so ordinals number the comparisons and not the entries of the list.
    std::optional<Comparison> comparison;
    // Counted on the simulation clock, pre-start included. The comparison hands it back on the
    // race clock: 43870 - 2600 = 41270.
    std::optional<u32> finishTickMs;
};

// The distance is set by hand and does not follow from the positions, so a test can place it right
// at a limit. The comparison has to judge by this stored value. The target position is
// recognisable, which lets a test check that it reaches the verdict.
Observation Compared(float distance)
{
    Observation observation;
    observation.comparison = Comparison{GmVec3{1.0f, 2.0f, 3.0f}, distance};
    return observation;
}

// With these values comparison n lies at ghost time n * 50 ms and at simulation time 2600 + n * 50
// ms. The expected times in the comparison tests come from this.
ReplayEvaluationRequest RaceRequest()
{
    ReplayEvaluationRequest request;
    request.validationPrestartMs = 2600;
    request.ghostSamplePeriodMs = 50;
    request.expectedRaceTimeMs = 41270;
    return request;
}

// The limit is inclusive: 0.1 diverges and 0.0999 does not. The last sample, 0.2 m off, makes each
// case diverge somewhere, so what a case really tests is the ordinal at which the comparison
// stopped.
TEST(CompareReplayObservations, ADistanceOfOneTenthDiverges)
{
    struct Case {
        float distance;
        bool diverges;
    };
    for (const Case c : {Case{0.1f, true}, Case{0.0999f, false}, Case{0.0f, false}, Case{5.0f, true}}) {
        ReplayValidationVerdict verdict;
        const std::vector<Observation> observations = {Compared(0.0f), Compared(c.distance), Compared(0.2f)};
        CompareReplayObservations(observations, RaceRequest(), verdict);
        EXPECT_TRUE(verdict.wrongSimulation) << c.distance;
        ASSERT_TRUE(verdict.firstDivergence);
        if (c.diverges) {
            EXPECT_EQ(verdict.status, ReplayValidationStatus::WrongSimulation);
            EXPECT_EQ(verdict.outcome, ReplayValidationOutcome::WrongSimulation);
            ASSERT_TRUE(verdict.firstDivergence);
            // The second comparison has ordinal 1, hence ghost time 1 * 50 = 50 ms and simulation
            // time 2600 + 50 = 2650 ms.
            EXPECT_EQ(verdict.firstDivergence->comparisonOrdinal, 1u);
            EXPECT_EQ(verdict.firstDivergence->ghostTimeMs, 50u);
            EXPECT_EQ(verdict.firstDivergence->simulationTimeMs, 2650u);
            // The diverging sample is itself counted and then ends the comparison: ordinals 0 and
            // 1 were measured, and the 0.2 m sample behind them was not reached.
            EXPECT_EQ(verdict.measuredSamples, 2u);
        } else {
            // Only the next sample, 0.2 m off, diverges.
            EXPECT_EQ(verdict.firstDivergence->comparisonOrdinal, 2u);
            EXPECT_EQ(verdict.measuredSamples, 3u);
        }
    }
}

// Deviations below the divergence limit leave the verdict valid but are still recorded: the first
// one that is not exactly zero, and the largest. Here these are two different samples, so mixing
// them up would show.
TEST(CompareReplayObservations, TracksTheFirstInexactAndTheLargestDeviation)
{
    ReplayValidationVerdict verdict;
    Observation finish = Compared(0.03f);
    finish.finishTickMs = 43870;
    // The third entry has no comparison. The finish observation behind it therefore gets ordinal 2
    // and not 3, which puts the largest deviation at 2 * 50 = 100 ms. The smaller 0.01 at the end
    // must not replace the 0.03 already held.
    const std::vector<Observation> observations = {Compared(0.0f), Compared(0.02f), Observation{}, finish,
                                                   Compared(0.01f)};
    const std::optional<s32> observedFinish = CompareReplayObservations(observations, RaceRequest(), verdict);
    EXPECT_EQ(observedFinish, 41270);
    EXPECT_EQ(verdict.status, ReplayValidationStatus::Valid);
    EXPECT_EQ(verdict.measuredSamples, 4u);
    EXPECT_EQ(verdict.comparedExactGhostStateCount, 4u);
    ASSERT_TRUE(verdict.firstExactDeviation);
    EXPECT_EQ(verdict.firstExactDeviation->comparisonOrdinal, 1u);
    EXPECT_EQ(verdict.maxDeviation, 0.03f);
    EXPECT_EQ(verdict.maxDeviationDistance, 0.03f);
    EXPECT_EQ(verdict.maxDeviationTimeMs, 100u);
    EXPECT_EQ(verdict.firstExactDeviation->targetPosition.y, 2.0f);
}

// A NaN fails every ordered comparison, so a plain check against the limit would let it pass as a
// match. It has to be caught separately, as an error of the observation and not as a wrong
// simulation.
TEST(CompareReplayObservations, ANonFiniteDistanceIsAnObservationError)
{
    ReplayValidationVerdict verdict;
    const std::vector<Observation> observations = {Compared(std::numeric_limits<float>::quiet_NaN()), Compared(0.0f)};
    CompareReplayObservations(observations, RaceRequest(), verdict);
    EXPECT_EQ(verdict.status, ReplayValidationStatus::ObservationError);
    EXPECT_EQ(verdict.outcome, ReplayValidationOutcome::Error);
    EXPECT_EQ(verdict.observationError, ReplayObservationError::NonFiniteDistance);
    // The bad sample counts as measured but not as an exactly compared state, and it ends the
    // comparison before the good sample that follows.
    EXPECT_EQ(verdict.measuredSamples, 1u);
    EXPECT_EQ(verdict.comparedExactGhostStateCount, 0u);
    ASSERT_TRUE(verdict.firstDivergence);
    // The place of the error is reported as a divergence whose distance is 0, so the NaN does not
    // leak into the verdict.
    EXPECT_EQ(verdict.firstDivergence->distance, 0.0f);
}

// A completed run without respawns. It sets the race time but no separate finish time, so tests
// can add one to see which of the two is judged.
SimulatedRaceSummary Finished(s32 raceTimeMs)
{
    SimulatedRaceSummary summary;
    summary.raceCompleted = true;
    summary.raceTimeMs = raceTimeMs;
    summary.respawnCount = 0;
    return summary;
}

// The tolerance is inclusive on both sides of 41270: 41260 and 41280 still match, while 41259 and
// 41281, each 11 ms off, do not.
TEST(JudgeReplayExpectations, ARaceTimeWithinTenMillisecondsMatches)
{
    const ReplayEvaluationRequest request = RaceRequest();
    struct Case {
        s32 raceTimeMs;
        bool matches;
    };
    for (const Case c : {Case{41270, true}, Case{41280, true}, Case{41260, true}, Case{41281, false},
                         Case{41259, false}}) {
        EXPECT_EQ(JudgeReplayExpectations(request, Finished(c.raceTimeMs)), c.matches) << c.raceTimeMs;
    }
    // The finish time, when the run has one, is the race time judged.
    SimulatedRaceSummary summary = Finished(0);
    // The race time of 0 would fail by a wide margin. The match shows that 41275, 5 ms from the
    // expected time, was judged in its place.
    summary.finishTimeMs = 41275;
    EXPECT_TRUE(JudgeReplayExpectations(request, summary));
    // An exact race time does not help a run that never completed.
    SimulatedRaceSummary unfinished = Finished(41270);
    unfinished.raceCompleted = false;
    EXPECT_FALSE(JudgeReplayExpectations(request, unfinished));
}

// Each row gives a request, a run summary and a sample count, and names the status and outcome
// they must lead to. The outcomes separate a replay that is refuted (Invalid) from one that cannot
// be judged (Unavailable) and from unusable expectations (Error).
TEST(ClassifyReplayRun, TheFirstRuleThatAppliesDecides)
{
    // An empty optional means the replay recorded no such value, while 0 is a real expectation.
    // The distinction matters per mode: a race with no expected respawns is still valid, but a
    // stunt run without them cannot be judged.
    const auto request = [](ReplayValidationMode mode, std::optional<s32> raceTime, std::optional<s32> stunts,
                            std::optional<s32> respawns) {
        ReplayEvaluationRequest r = RaceRequest();
        r.validationMode = mode;
        r.expectedRaceTimeMs = raceTime;
        r.expectedStuntsScore = stunts;
        r.expectedRespawns = respawns;
        return r;
    };
    SimulatedRaceSummary stuntRun = Finished(41270);
    stuntRun.stuntsScore = 500;
    SimulatedRaceSummary respawned = Finished(41270);
    respawned.respawnCount = 2;
    // Left as constructed, so nothing says whether the race was completed. That is a different
    // case from notFinished, where completion is known to be false.
    SimulatedRaceSummary unknownEnd;
    SimulatedRaceSummary notFinished = Finished(41270);
    notFinished.raceCompleted = false;
    using M = ReplayValidationMode;
    using S = ReplayValidationStatus;
    using O = ReplayValidationOutcome;
    struct Case {
        const char* name;
        ReplayEvaluationRequest request;
        SimulatedRaceSummary summary;
        u32 measuredSamples;
        S status;
        O outcome;
    };
    // Stunt scores and respawns are compared exactly, so 501 against 500 and 1 against 2 already
    // fail. The race time keeps its tolerance, and 41270 against 41259 is 11 ms off, just beyond
    // it.
    const Case cases[] = {
        {"a matching race", request(M::Race, 41270, {}, {}), Finished(41270), 10, S::Valid, O::Valid},
        {"too few samples", request(M::Race, 41270, {}, {}), Finished(41270), 9, S::IncompleteStandaloneRun,
         O::Unavailable},
        {"a platform run without a race time", request(M::Platform, {}, {}, 0), Finished(41270), 10,
         S::ObservationError, O::Error},
        {"a negative race time", request(M::Puzzle, -5, {}, 0), Finished(41270), 10, S::ObservationError, O::Error},
        {"stunts without a score", request(M::Stunts, {}, {}, 0), stuntRun, 10, S::ObservationError, O::Error},
        {"stunts without respawns", request(M::Stunts, {}, 500, {}), stuntRun, 10, S::RespawnExpectationUnavailable,
         O::Unavailable},
        {"an unknown ending", request(M::Race, 41270, {}, {}), unknownEnd, 10, S::RaceCompletionUnavailable,
         O::Unavailable},
        {"an unfinished platform run", request(M::Platform, 41270, {}, 0), notFinished, 10,
         S::ExpectingCompletedRace, O::Invalid},
        {"eleven milliseconds late", request(M::Race, 41259, {}, {}), Finished(41270), 10, S::RaceTimeMismatch,
         O::Invalid},
        {"another stunt score", request(M::Stunts, {}, 501, 0), stuntRun, 10, S::StuntsScoreMismatch, O::Invalid},
        {"other respawns", request(M::Race, 41270, {}, 1), respawned, 10, S::RespawnCountMismatch, O::Invalid},
        {"an unfinished race", request(M::Race, 41270, {}, {}), notFinished, 10, S::ExpectingCompletedRace,
         O::Invalid},
    };
    for (const Case& c : cases) {
        ReplayValidationVerdict verdict;
        // Ten samples are the full comparison, so a row with 9 measured is incomplete even when
        // its race time matches.
        verdict.expectedSamples = 10;
        verdict.measuredSamples = c.measuredSamples;
        ClassifyReplayRun(c.request, c.summary, verdict);
        EXPECT_EQ(verdict.status, c.status) << c.name;
        EXPECT_EQ(verdict.outcome, c.outcome) << c.name;
    }
    // The request and the summary agree here, so a classification that ignored the earlier status
    // would overwrite the divergence with another one.
    ReplayValidationVerdict diverged;
    diverged.status = S::WrongSimulation;
    diverged.outcome = O::WrongSimulation;
    ClassifyReplayRun(RaceRequest(), Finished(41270), diverged);
    EXPECT_EQ(diverged.status, S::WrongSimulation);
}

DodoFormat::ReplayInputEvent Event(u32 timeMs, ReplayInputActionKind action, ReplayInputActionValue value)
{
    return {timeMs, action, value};
}

// Event times are absolute, and the time base is subtracted to reach the race clock: 141270
// becomes 41270. Respawns count when the switch is active, in the canonical form or not. Of the
// four respawn events two count, at 101000 and 102000; the one at 99000 comes before the race and
// the one at 101500 is a release.
TEST(SummarizeReplayInputTail, CountsRespawnsAndReadsTheFinalFinishPress)
{
    const auto pressed = ReplayInputActionValue::Switch(ReplayInputSwitchState::Pressed);
    const auto released = ReplayInputActionValue::Switch(ReplayInputSwitchState::Released);
    const std::vector<DodoFormat::ReplayInputEvent> events = {
        Event(99000, ReplayInputActionKind::Respawn, pressed),
        Event(100000, ReplayInputActionKind::RaceRunning, pressed),
        Event(101000, ReplayInputActionKind::Respawn, pressed),
        Event(101500, ReplayInputActionKind::Respawn, released),
        Event(102000, ReplayInputActionKind::Respawn,
              ReplayInputActionValue::Switch(ReplayInputSwitchState::NonCanonicalActive)),
        Event(141270, ReplayInputActionKind::FinishLine, pressed),
    };
    const ReplayInputTail tail = SummarizeReplayInputTail(events, ReplayInputTimeBaseMs);
    EXPECT_EQ(tail.respawnCount, 2u);
    EXPECT_EQ(tail.finishTimeMs, 41270);

    // The finish press gives a finish time when it is the last event. A steering event 30 ms later
    // is enough to take it away.
    std::vector<DodoFormat::ReplayInputEvent> notLast = events;
    notLast.push_back(Event(141300, ReplayInputActionKind::Steer, ReplayInputActionValue::Analog(1)));
    EXPECT_FALSE(SummarizeReplayInputTail(notLast, ReplayInputTimeBaseMs).finishTimeMs);
    // One millisecond before the time base there is no race time to give, and the subtraction
    // would fall below zero.
    EXPECT_FALSE(SummarizeReplayInputTail({Event(99999, ReplayInputActionKind::FinishLine, pressed)},
                                          ReplayInputTimeBaseMs)
                     .finishTimeMs);
}

// Builds a replay around the values that decide the sample count: recorded race time, input
// duration and number of ghost samples, 100 ms apart. The Create calls are checked with EXPECT
// because ASSERT needs a function that returns void.
DodoFormat::ReplayFile ReplayWith(std::optional<u32> raceTimeMs, u32 durationMs, u32 samples,
                                  std::optional<EChallengePlayMode> playMode = EChallengePlayMode::Race)
{
    DodoFormat::ReplayInputMetadata metadata;
    metadata.durationMs = durationMs;
    metadata.raceTimeMs = raceTimeMs;
    metadata.respawnCount = 1;
    DodoFormat::ReplayInputTimeline timeline;
    EXPECT_EQ(DodoFormat::ReplayInputTimeline::Create(metadata, {}, {}, &timeline,
                                                      DodoFormat::ReplayInputProvenance::Unmarked),
              DodoFormat::ReplayInputTimelineCreateResult::Success);
    DodoFormat::ReplayGhostTrajectory trajectory;
    EXPECT_EQ(DodoFormat::ReplayGhostTrajectory::Create(100, std::vector<GmVec3>(samples), &trajectory),
              DodoFormat::ReplayGhostTrajectoryCreateResult::Success);
    DodoFormat::ReplayChallengeMetadata challenge;
    challenge.playMode = playMode;
    challenge.isLapRace = true;
    challenge.lapCount = 3;
    return DodoFormat::ReplayFile(std::move(timeline), std::move(trajectory), {}, {}, {}, std::move(challenge), {},
                                  true);
}

// The same recorded values lead to different expectations by mode. A missing race time becomes 0
// for a race but stays missing for a platform run, and a stunt run drops even a recorded one from
// its expectations.
TEST(ReplayEvaluationRequest, ExpectsWhatTheReplayRecordedForItsMode)
{
    ReplayValidationConfiguration configuration;
    configuration.requestedSamples = 4;
    configuration.controlTickMs = 10;
    configuration.validationPrestartMs = 2600;

    // A race without a recorded race time expects 0 and one sample.
    const ReplayEvaluationRequest race =
        BuildReplayEvaluationRequest(ReplayWith(std::nullopt, 1230, 20), ReplayValidationMode::Race, configuration);
    EXPECT_EQ(race.expectedRaceTimeMs, 0);
    // Race time 0 still covers the sample at the start: 0 / 100 + 1 = 1. The 4 requested samples
    // are then cut to that one.
    EXPECT_EQ(race.expectedSamples, 1u);
    EXPECT_EQ(race.requestedSamples, 1u);
    EXPECT_EQ(race.lapCount, 3u);
    EXPECT_EQ(race.enableRaceSimulationAfterMs, 2600);
    EXPECT_FALSE(race.baseActions.enableStuntsSimulation);

    const ReplayEvaluationRequest platform =
        BuildReplayEvaluationRequest(ReplayWith(std::nullopt, 1230, 20), ReplayValidationMode::Platform, configuration);
    EXPECT_FALSE(platform.expectedRaceTimeMs);
    EXPECT_EQ(platform.expectedRespawns, 1);

    const ReplayEvaluationRequest stunts =
        BuildReplayEvaluationRequest(ReplayWith(1550, 1230, 20), ReplayValidationMode::Stunts, configuration);
    EXPECT_FALSE(stunts.expectedRaceTimeMs);
    EXPECT_TRUE(stunts.baseActions.enableStuntsSimulation);
    // The challenge built by the helper sets no time limit, so this is the default.
    EXPECT_EQ(stunts.baseActions.stuntsTimeLimitMs, 60000u);
    // Through 1550 ms at 100 ms a sample: 16 samples, 4 requested.
    EXPECT_EQ(stunts.expectedSamples, 16u);
    EXPECT_EQ(stunts.requestedSamples, 4u);

    // A race time recorded as -1 stands for the input duration.
    EXPECT_EQ(ExpectedGhostSampleCount(ReplayWith(0xFFFFFFFFu, 1230, 20)), 13u);
    // The time would ask for 99999 / 100 + 1 = 1000 samples, but the ghost holds 20, which caps
    // the count. With an empty ghost the cap is 0.
    EXPECT_EQ(ExpectedGhostSampleCount(ReplayWith(99999, 1230, 20)), 20u);
    EXPECT_EQ(ExpectedGhostSampleCount(ReplayWith(500, 1230, 0)), 0u);
}

// Both classifiers return nothing when validation may go on, and a finished result when it may
// not. The old replay shares its timeline and trajectory with the playable one, so the difference
// lies in the legacy ghost version and the constructor's other arguments.
TEST(ReplayClassification, ReplaysWithoutInputOrOfAnOldGhostAreNotValidated)
{
    ReplayValidationConfiguration configuration;
    configuration.requestedSamples = 4;
    configuration.controlTickMs = 10;
    configuration.validationPrestartMs = 2600;
    const DodoFormat::ReplayFile playable = ReplayWith(500, 1230, 20);
    EXPECT_FALSE(ClassifyReplayCompatibility(playable, configuration));
    EXPECT_FALSE(ClassifyReplayInputAvailability(playable, configuration));

    DodoFormat::ReplayGhostChunkVersion legacy;
    legacy.legacy = true;
    const DodoFormat::ReplayFile old(playable.InputTimeline(), playable.GhostTrajectory(), {}, legacy, {}, {}, {}, false);
    const auto incompatible = ClassifyReplayCompatibility(old, configuration);
    ASSERT_TRUE(incompatible);
    EXPECT_EQ(incompatible->validation.status, ReplayValidationStatus::IncompatibleReplayVersion);
    EXPECT_EQ(incompatible->validation.outcome, ReplayValidationOutcome::Invalid);
    // A replay that is turned down still reports how many samples it would have needed: 500 / 100
    // + 1 = 6.
    EXPECT_EQ(incompatible->validation.expectedSamples, 6u);
    const auto unavailable = ClassifyReplayInputAvailability(old, configuration);
    ASSERT_TRUE(unavailable);
    EXPECT_EQ(unavailable->validation.status, ReplayValidationStatus::InputUnavailable);
    EXPECT_EQ(unavailable->validation.outcome, ReplayValidationOutcome::Unavailable);
    EXPECT_EQ(unavailable->metadata.requestedSamples, 4u);

    // With a control tick of 0 the same legacy replay gets no compatibility verdict, so an empty
    // answer does not by itself mean that the replay is compatible.
    configuration.controlTickMs = 0;
    EXPECT_FALSE(ClassifyReplayCompatibility(old, configuration));
}

}  // namespace replay_evaluation_test
