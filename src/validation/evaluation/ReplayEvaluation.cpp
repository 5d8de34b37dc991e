/*
 * Works out what a replay claims about its run and judges a simulated run against it.
 * BuildReplayEvaluationRequest turns the recorded metadata and the configuration into expectations
 * that depend on the mode, and the two early classifiers settle replays that need no run. After a
 * run, ClassifyReplayRun takes a verdict already filled by the ghost comparison and gives it a
 * final status, with FirstMismatch deciding between the single expectations. The functions hold no
 * state of their own.
 */
#include "validation/evaluation/ReplayEvaluation.h"

#include "format/replay/ReplayFile.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vantorel::detail {

namespace replay_evaluation_detail {

// Keeps the 32 bits and reads them as signed, so a recorded 4294967295 becomes -1.
// ClassifyReplayRun relies on this when it treats negative expectations as not recorded.
std::optional<s32> Signed(const std::optional<u32>& value)
{
    return value ? std::optional<s32>(static_cast<s32>(*value)) : std::nullopt;
}

bool JudgesByRaceTimeOnly(ReplayValidationMode mode)
{
    return mode == ReplayValidationMode::Platform || mode == ReplayValidationMode::Puzzle;
}

// Builds the answer for a replay that is settled without a run: metadata is complete, while
// measuredSamples stays 0 and the race outcome keeps its defaults.
ReplayFileValidationResult Classified(const DodoFormat::ReplayFile& replay,
                                      const ReplayValidationConfiguration& configuration,
                                      ReplayValidationStatus status, ReplayValidationOutcome outcome)
{
    ReplayFileValidationResult result;
    result.metadata = BuildReplayValidationMetadata(replay, configuration);
    result.validation.expectedSamples = static_cast<u32>(result.metadata.expectedSamples);
    result.validation.status = status;
    result.validation.outcome = outcome;
    return result;
}

// The first expectation the summary misses, if any.
std::optional<ReplayValidationStatus> FirstMismatch(const ReplayEvaluationRequest& request,
                                                    const SimulatedRaceSummary& summary)
{
    // The finish time wins when both are set; the race time is only the fallback.
    const std::optional<s32> raceTimeMs = summary.finishTimeMs ? summary.finishTimeMs : summary.raceTimeMs;
    // The tolerance includes its ends: an expected 50000 ms accepts 49990 to 50010. Both sides are
    // widened to 64 bits first, so the difference of two extreme s32 values cannot overflow. A run
    // without any time misses a set expectation.
    if (request.expectedRaceTimeMs &&
        (!raceTimeMs || std::abs(static_cast<s64>(*raceTimeMs) - static_cast<s64>(*request.expectedRaceTimeMs)) >
                            ReplayRaceTimeToleranceMs)) {
        return ReplayValidationStatus::RaceTimeMismatch;
    }
    // Optionals are compared as a whole, so a run without a score differs from a set expectation.
    // The respawn check below works the same way.
    if (request.expectedStuntsScore && summary.stuntsScore != request.expectedStuntsScore) {
        return ReplayValidationStatus::StuntsScoreMismatch;
    }
    if (request.expectedRespawns && summary.respawnCount != request.expectedRespawns) {
        return ReplayValidationStatus::RespawnCountMismatch;
    }
    // An unset raceCompleted also counts as not completed. This check comes last, so a wrong time,
    // score or respawn count is reported before it.
    if (summary.raceCompleted != true) {
        return ReplayValidationStatus::ExpectingCompletedRace;
    }
    return std::nullopt;
}

}  // namespace replay_evaluation_detail

u64 GhostSampleCountForTime(const DodoFormat::ReplayGhostTrajectory& trajectory, s64 timeMs)
{
    const u64 samples = trajectory.SampleCount();
    if (timeMs < 0 || samples == 0) {
        return timeMs < 0 ? samples : 0;
    }
    // A ghost with samples has a period; should one not, all its samples count.
    if (trajectory.SamplePeriodMs() == 0) {
        return samples;
    }
    // Sample 0 lies at time 0, hence the added one: with a period of 100 ms, 250 ms gives 2 + 1 =
    // 3 samples, at 0, 100 and 200. The cap covers times past the ghost's end.
    return std::min<u64>(static_cast<u64>(timeMs) / trajectory.SamplePeriodMs() + 1, samples);
}

u64 ExpectedGhostSampleCount(const DodoFormat::ReplayFile& replay)
{
    const DodoFormat::ReplayInputMetadata& metadata = replay.InputTimeline().Metadata();
    // The cast to s32 lets a time stored with all bits set read as -1, which selects the input
    // duration below. A missing time becomes 0 and asks for the first sample only. Other negative
    // values pass through and count all samples.
    s64 timeMs = metadata.raceTimeMs ? static_cast<s32>(*metadata.raceTimeMs) : 0;
    if (timeMs == -1) {
        timeMs = metadata.durationMs;
    }
    return GhostSampleCountForTime(replay.GhostTrajectory(), timeMs);
}

ReplayValidationMetadata BuildReplayValidationMetadata(const DodoFormat::ReplayFile& replay,
                                                       const ReplayValidationConfiguration& configuration)
{
    using replay_evaluation_detail::Signed;
    const DodoFormat::ReplayInputTimeline& timeline = replay.InputTimeline();
    ReplayValidationMetadata metadata;
    metadata.sampleCount = replay.GhostTrajectory().SampleCount();
    metadata.samplePeriodMs = replay.GhostTrajectory().SamplePeriodMs();
    metadata.encodedGhostSampleByteCount = replay.GhostStateSize().encodedGhostSampleByteCount;
    metadata.encodedGhostStateByteCount = replay.GhostStateSize().encodedGhostStateByteCount;
    metadata.inputDurationMs = timeline.Metadata().durationMs;
    metadata.expectedRaceTimeMs = Signed(timeline.Metadata().raceTimeMs);
    metadata.expectedRespawns = Signed(timeline.Metadata().respawnCount);
    metadata.expectedSamples = ExpectedGhostSampleCount(replay);
    // The minimum is taken in 64 bits and cannot exceed requestedSamples, a u32, so the narrowing
    // loses nothing.
    metadata.requestedSamples =
        static_cast<u32>(std::min<u64>(metadata.expectedSamples, configuration.requestedSamples));
    metadata.actionCount = timeline.DefinedActions().size();
    metadata.eventCount = timeline.Events().size();
    return metadata;
}

std::optional<ReplayFileValidationResult> ClassifyReplayCompatibility(
    const DodoFormat::ReplayFile& replay, const ReplayValidationConfiguration& configuration)
{
    // An invalid configuration also gives an empty answer, so a caller must check the
    // configuration itself before it reads empty as "go on". ValidateReplayFile does so first.
    if (!configuration.IsValid() || !replay.GhostChunkVersion().legacy) {
        return std::nullopt;
    }
    return replay_evaluation_detail::Classified(replay, configuration, ReplayValidationStatus::IncompatibleReplayVersion,
                                                ReplayValidationOutcome::Invalid);
}

std::optional<ReplayFileValidationResult> ClassifyReplayInputAvailability(
    const DodoFormat::ReplayFile& replay, const ReplayValidationConfiguration& configuration)
{
    if (!configuration.IsValid() || replay.HasValidationInput()) {
        return std::nullopt;
    }
    return replay_evaluation_detail::Classified(replay, configuration, ReplayValidationStatus::InputUnavailable,
                                                ReplayValidationOutcome::Unavailable);
}

ReplayEvaluationRequest BuildReplayEvaluationRequest(const DodoFormat::ReplayFile& replay,
                                                     ReplayValidationMode validationMode,
                                                     const ReplayValidationConfiguration& configuration)
{
    using replay_evaluation_detail::Signed;
    const DodoFormat::ReplayInputMetadata& recorded = replay.InputTimeline().Metadata();
    const DodoFormat::ReplayChallengeMetadata& map = replay.ChallengeMetadata();
    ReplayEvaluationRequest request;
    request.validationMode = validationMode;
    request.ghostSampleCount = replay.GhostTrajectory().SampleCount();
    request.ghostSamplePeriodMs = replay.GhostTrajectory().SamplePeriodMs();
    request.expectedSamples = ExpectedGhostSampleCount(replay);
    request.requestedSamples = static_cast<u32>(std::min<u64>(request.expectedSamples, configuration.requestedSamples));
    request.controlTickMs = configuration.controlTickMs;
    request.validationPrestartMs = configuration.validationPrestartMs;
    request.baseActions = configuration.baseActions;
    request.inputTimeBaseMs = configuration.inputTimeBaseMs;
    request.validationSeed = recorded.validationSeed;
    request.inputDurationMs = recorded.durationMs;
    // The race simulation is enabled after the pre-start length, while the spawn is set at 0.
    request.enableRaceSimulationAfterMs = static_cast<s32>(configuration.validationPrestartMs);
    request.establishRaceSpawnAtMs = 0;

    const bool stunts = validationMode == ReplayValidationMode::Stunts;
    // The actions were copied from the configuration above; these two fields are then overwritten
    // by the mode, so the configuration's own values for them have no effect. Outside Stunts the
    // limit is 0.
    request.baseActions.enableStuntsSimulation = stunts;
    request.baseActions.stuntsTimeLimitMs =
        stunts ? map.stuntsTimeLimitMs.value_or(DodoFormat::DefaultChallengeStuntsTimeLimitMs) : 0;
    switch (validationMode) {
    case ReplayValidationMode::Stunts:
        // No race time is expected here, so FirstMismatch skips that check for Stunts.
        request.expectedStuntsScore = Signed(recorded.stuntScore);
        break;
    case ReplayValidationMode::Platform:
    case ReplayValidationMode::Puzzle:
        request.expectedRaceTimeMs = Signed(recorded.raceTimeMs);
        break;
    case ReplayValidationMode::Race:
        // A missing time becomes 0 here, so the expectation is set for Race in each case. Platform
        // and Puzzle keep it empty, which ClassifyReplayRun reports as missing metadata.
        request.expectedRaceTimeMs = Signed(recorded.raceTimeMs).value_or(0);
        break;
    }
    request.expectedRespawns = Signed(recorded.respawnCount);
    request.playMode = map.playMode.value_or(EChallengePlayMode::Race);
    request.isLapRace = map.isLapRace;
    // A map that is not a lap race counts as one lap, whatever lap count it carries.
    request.lapCount = map.isLapRace ? map.lapCount : 1;
    return request;
}

ReplayInputTail SummarizeReplayInputTail(const std::vector<DodoFormat::ReplayInputEvent>& events, u32 originMs)
{
    ReplayInputTail tail;
    for (const DodoFormat::ReplayInputEvent& event : events) {
        // Only active respawn events count, so a release does not add a second one.
        if (event.timeMs >= originMs && event.action == DodoFormat::ReplayInputActionKind::Respawn &&
            event.value.IsActive()) {
            ++tail.respawnCount;
        }
    }
    if (!events.empty()) {
        const DodoFormat::ReplayInputEvent& last = events.back();
        // This unsigned difference wraps when the last event lies before the origin. The condition
        // below tests timeMs >= originMs, so a wrapped value is never stored.
        const u32 offsetMs = last.timeMs - originMs;
        // Only the very last event can give the finish: a finish press followed by another event
        // leaves the time empty. With an origin of 100000, a press at 145000 gives 45000 ms.
        if (last.action == DodoFormat::ReplayInputActionKind::FinishLine && last.value.IsCanonicalPress() &&
            last.timeMs >= originMs && offsetMs <= static_cast<u32>(std::numeric_limits<s32>::max())) {
            tail.finishTimeMs = static_cast<s32>(offsetMs);
        }
    }
    return tail;
}

bool JudgeReplayExpectations(const ReplayEvaluationRequest& request, const SimulatedRaceSummary& summary)
{
    return !replay_evaluation_detail::FirstMismatch(request, summary);
}

void ClassifyReplayRun(const ReplayEvaluationRequest& request, const SimulatedRaceSummary& summary,
                       ReplayValidationVerdict& verdict)
{
    using replay_evaluation_detail::JudgesByRaceTimeOnly;
    // A divergence or observation error found by the comparison stands; the checks below only
    // refine a verdict that is still Valid.
    if (verdict.status != ReplayValidationStatus::Valid) {
        return;
    }
    const auto set = [&](ReplayValidationStatus status, ReplayValidationOutcome outcome) {
        verdict.status = status;
        verdict.outcome = outcome;
    };
    const auto metadataUnavailable = [&] {
        set(ReplayValidationStatus::ObservationError, ReplayValidationOutcome::Error);
        verdict.observationError = ReplayObservationError::ReplayMetadataUnavailable;
    };
    const ReplayValidationMode mode = request.validationMode;
    const bool stunts = mode == ReplayValidationMode::Stunts;
    // The order of this chain sets which reason is reported. Too few samples come first: 100
    // measured of 451 expected is an incomplete run even if all 100 matched. Missing expectations
    // follow, then a missing completion state, and only then real mismatches. Platform and Puzzle
    // test completion before FirstMismatch, so an unfinished run is not reported there as a wrong
    // race time.
    if (verdict.measuredSamples < verdict.expectedSamples) {
        set(ReplayValidationStatus::IncompleteStandaloneRun, ReplayValidationOutcome::Unavailable);
    } else if (JudgesByRaceTimeOnly(mode) && (!request.expectedRaceTimeMs || *request.expectedRaceTimeMs < 0)) {
        metadataUnavailable();
    } else if (stunts && (!request.expectedStuntsScore || *request.expectedStuntsScore < 0)) {
        metadataUnavailable();
    } else if ((stunts || JudgesByRaceTimeOnly(mode)) && !request.expectedRespawns) {
        set(ReplayValidationStatus::RespawnExpectationUnavailable, ReplayValidationOutcome::Unavailable);
    } else if (!summary.raceCompleted) {
        set(ReplayValidationStatus::RaceCompletionUnavailable, ReplayValidationOutcome::Unavailable);
    } else if (JudgesByRaceTimeOnly(mode) && !*summary.raceCompleted) {
        set(ReplayValidationStatus::ExpectingCompletedRace, ReplayValidationOutcome::Invalid);
    } else if (const std::optional<ReplayValidationStatus> mismatch =
                   replay_evaluation_detail::FirstMismatch(request, summary)) {
        set(*mismatch, ReplayValidationOutcome::Invalid);
    } else {
        set(ReplayValidationStatus::Valid, ReplayValidationOutcome::Valid);
    }
}

}  // namespace vantorel::detail
