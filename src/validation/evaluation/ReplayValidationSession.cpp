/*
 * Runs a replay's inputs through a simulation session and turns the outcome into a verdict.
 * ValidateReplayFile first settles replays that need no run, then builds the request and hands it
 * to RunReplayValidationTimeline, which lays the control plan, simulates it, adjusts the run for
 * the mode and has EvaluateReplayRun judge it. Times come on two clocks: the simulation's includes
 * the pre-start, the race's does not, and SummarizeSimulatedRace converts between them. The
 * caller's session is configured and advanced along the way, so the order of these steps matters.
 */
#include "validation/evaluation/ReplayValidationSession.h"

#include "format/replay/ReplayFile.h"
#include "simulation/control/BuildReplayControlPlan.h"
#include "simulation/control/ReplayControlInputEvents.h"
#include "simulation/control/ReplayControlPlanRequest.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "validation/evaluation/ReplayObservationComparison.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace vantorel::detail {

namespace replay_validation_session_detail {

using Execution = ReplayValidationExecutionResult;

constexpr u64 NanosecondsPerMillisecond = 1000000;
constexpr u64 S32Max = static_cast<u64>(std::numeric_limits<s32>::max());
constexpr u64 U32Max = std::numeric_limits<u32>::max();

Execution MapControlPlanResult(ReplayControlPlanBuildResult result)
{
    switch (result) {
    case ReplayControlPlanBuildResult::Success: return Execution::Success;
    case ReplayControlPlanBuildResult::InvalidRequest: return Execution::ControlPlanInvalidRequest;
    case ReplayControlPlanBuildResult::TargetAllocationFailed: return Execution::ControlTargetAllocationFailed;
    case ReplayControlPlanBuildResult::TargetTimeOutOfRange: return Execution::ControlTargetTimeOutOfRange;
    case ReplayControlPlanBuildResult::NonFiniteTarget: return Execution::ControlTargetNonFinite;
    case ReplayControlPlanBuildResult::TickReservationFailed: return Execution::ControlTickReservationFailed;
    case ReplayControlPlanBuildResult::TickAllocationFailed: return Execution::ControlTickAllocationFailed;
    case ReplayControlPlanBuildResult::MissingComparisonTarget: return Execution::ControlTargetMissing;
    case ReplayControlPlanBuildResult::MissingOutput: return Execution::ControlOutputMissing;
    }
    // Reached only by a value outside the enumerators, which is treated like an invalid request.
    return Execution::ControlPlanInvalidRequest;
}

// Accepts two forms of request. With ghost samples, count and period must equal the trajectory's
// and the requested samples must lie between 1 and that count. Without them, the period, both
// sample counts and the trajectory must all be empty or zero.
bool IsRequestConsistent(const ReplayEvaluationRequest& request, const DodoFormat::ReplayGhostTrajectory& trajectory)
{
    if (request.ghostSampleCount != 0) {
        return trajectory.SampleCount() == request.ghostSampleCount &&
               trajectory.SamplePeriodMs() == request.ghostSamplePeriodMs && request.requestedSamples != 0 &&
               request.requestedSamples <= trajectory.SampleCount();
    }
    return request.ghostSamplePeriodMs == 0 && request.requestedSamples == 0 && request.expectedSamples == 0 &&
           trajectory.SampleCount() == 0;
}

// A value above 2147483647 becomes empty instead of turning negative, so a later comparison sees
// it as missing.
std::optional<s32> FitsSigned(std::optional<u32> value)
{
    return value && *value <= S32Max ? std::optional<s32>(static_cast<s32>(*value)) : std::nullopt;
}

// Counts above the cap are reported as the cap: 1200 respawns become 999.
u32 CappedRespawns(u32 count) { return std::min(count, ReplayRespawnCountCap); }

}  // namespace replay_validation_session_detail

ReplayEvaluationInput MakeReplayEvaluationInput(const DodoFormat::ReplayFile& replay)
{
    return {replay.InputTimeline(), replay.GhostTrajectory(), replay.ChallengeMetadata().stuntsTimeLimitMs};
}

ReplayValidationExecutionResult BuildReplayValidationControlPlan(const ReplayEvaluationInput& input,
                                                                 const ReplayEvaluationRequest& request,
                                                                 ReplayControlPlan* plan)
{
    using namespace replay_validation_session_detail;
    const bool ghostSamples = request.ghostSampleCount != 0;
    // Tested before the consistency check, which would also refuse an empty trajectory but answer
    // InvalidPlan instead of MissingInput.
    if (ghostSamples && input.ghostTrajectory.SampleCount() == 0) {
        return Execution::MissingInput;
    }
    // The bound on expectedSamples makes the later narrowing to u32 in EvaluateReplayRun lossless.
    if (request.controlTickMs == 0 || request.expectedSamples > U32Max ||
        !IsRequestConsistent(request, input.ghostTrajectory)) {
        return Execution::InvalidPlan;
    }

    const std::vector<ReplayControlInputEvent> events = ControlInputEventsOf(input.inputTimeline);
    ReplayControlPlanRequest planRequest(events);
    planRequest.controlTickMs = request.controlTickMs;
    planRequest.requestedSamples = request.requestedSamples;
    planRequest.validationDurationMs = static_cast<s32>(request.inputDurationMs);
    planRequest.validationPrestartMs = request.validationPrestartMs;
    planRequest.inputTimeBaseMs = request.inputTimeBaseMs;
    planRequest.baseActions = request.baseActions;
    planRequest.enableRaceSimulationAfterMs = request.enableRaceSimulationAfterMs;
    planRequest.establishRaceSpawnAtMs = request.establishRaceSpawnAtMs;
    // Only Race asks for the extra tick at the end of the plan.
    planRequest.appendUnobservedTrailingTick = request.validationMode == ReplayValidationMode::Race;
    // A null trajectory tells the builder that there is no ghost to lay targets from.
    planRequest.trajectory = ghostSamples ? &input.ghostTrajectory : nullptr;
    const Execution built = MapControlPlanResult(BuildReplayControlPlan(planRequest, plan));
    if (built != Execution::Success) {
        return built;
    }
    // A plan without requested samples must still hold exactly one comparison target. After the
    // consistency check this happens only for requests without a ghost.
    const u32 expectedTargets = request.requestedSamples != 0 ? request.requestedSamples : 1;
    if (plan->ticks.empty() || plan->comparisonTargetCount != expectedTargets || plan->ticks.size() > U32Max) {
        return Execution::InvalidControlPlan;
    }
    return Execution::Success;
}

ReplayValidationExecutionResult MapReplaySimulationRunResult(ReplaySimulationRunResult result)
{
    using replay_validation_session_detail::Execution;
    switch (result) {
    case ReplaySimulationRunResult::Success: return Execution::Success;
    case ReplaySimulationRunResult::MapStartUnavailable: return Execution::MapStartUnavailable;
    case ReplaySimulationRunResult::ObservationAllocationFailed: return Execution::ObservationAllocationFailed;
    case ReplaySimulationRunResult::DeterministicExecutionUnavailable:
        return Execution::DeterministicExecutionUnavailable;
    case ReplaySimulationRunResult::CudaUnavailable: return Execution::CudaUnavailable;
    case ReplaySimulationRunResult::CudaInitializationFailed: return Execution::CudaInitializationFailed;
    case ReplaySimulationRunResult::CudaExecutionFailed: return Execution::CudaExecutionFailed;
    case ReplaySimulationRunResult::InvalidControlTimeline:
    case ReplaySimulationRunResult::StaticSceneConstructionFailed:
    case ReplaySimulationRunResult::StaticSceneSourcesMissing:
    case ReplaySimulationRunResult::StaticSceneCorpusCountMismatch:
    case ReplaySimulationRunResult::StaticSceneInstallFailed:
    case ReplaySimulationRunResult::VehicleCollisionModelFailed: break;
    }
    // The timeline and scene failures listed above share this one code, so the exact cause is lost
    // to the caller. MapStartUnavailable must keep its own code, because ValidateReplayFile turns
    // it into a verdict.
    return Execution::PhysicsInputInvalid;
}

// Race keeps the finish and respawns the simulation produced. The other modes replace them with
// those in the replay's inputs, so their verdict checks the recorded metadata against the recorded
// inputs. Returns false when the finish does not fit the simulation clock.
bool ApplyReplayEvaluationExpectation(const ReplayEvaluationRequest& request, const ReplayInputTail& tail,
                                      ReplaySimulationTimelineResult& run)
{
    if (request.validationMode == ReplayValidationMode::Race) {
        return true;
    }
    run.raceCompleted = false;
    run.finishTimeMs.reset();
    // The precise estimate has to go too, since SummarizeSimulatedRace prefers it over
    // finishTimeMs and would otherwise bring the simulated finish back.
    run.finishTime.reset();
    run.executedRespawnCount = tail.respawnCount;
    if (tail.finishTimeMs) {
        // Moves the finish from the race clock to the simulation clock, in 64 bits so the sum
        // cannot wrap: a pre-start of 1000 and a finish at 45000 give 46000.
        // SummarizeSimulatedRace takes the pre-start off again.
        const u64 finishMs = static_cast<u64>(request.validationPrestartMs) + static_cast<u64>(*tail.finishTimeMs);
        if (finishMs > replay_validation_session_detail::U32Max) {
            return false;
        }
        run.raceCompleted = true;
        run.finishTimeMs = static_cast<u32>(finishMs);
    }
    return true;
}

SimulatedRaceSummary SummarizeSimulatedRace(const ReplayEvaluationRequest& request,
                                            const ReplaySimulationTimelineResult& run,
                                            std::optional<s32> observedFinishMs)
{
    using namespace replay_validation_session_detail;
    const u32 prestartMs = request.validationPrestartMs;
    const bool race = request.validationMode == ReplayValidationMode::Race;
    SimulatedRaceSummary summary;
    summary.raceCompleted = run.raceCompleted;
    // Capped before the comparison, so a run with more than 999 respawns matches a recorded 999.
    // The cap also keeps the cast to s32 in range.
    summary.respawnCount = static_cast<s32>(CappedRespawns(run.executedRespawnCount));
    summary.stuntsScore = FitsSigned(run.stuntsScore);

    // A finish before the end of the pre-start is not a race finish; testing it here also keeps
    // the subtraction below from wrapping.
    const bool finishedAfterPrestart = run.finishTimeMs && *run.finishTimeMs >= prestartMs;
    if (finishedAfterPrestart) {
        summary.finishTimeMs = FitsSigned(*run.finishTimeMs - prestartMs);
    } else if (race) {
        // Only Race falls back to the finish seen in the observations. In the other modes the
        // finish comes from the inputs, and an absent one must stay absent.
        summary.finishTimeMs = observedFinishMs;
    }

    const u64 prestartNs = static_cast<u64>(prestartMs) * NanosecondsPerMillisecond;
    // The nanosecond estimate is the first choice for the race time, then the millisecond finish,
    // then the observed one. Each of them also marks the race as completed, whatever the run
    // itself said. summary.finishTimeMs is not changed here, and FirstMismatch looks at it before
    // raceTimeMs.
    if (run.finishTime && run.finishTime->estimatedNs >= prestartNs) {
        const FinishTimeEstimate& estimate = *run.finishTime;
        FinishTimeEstimate shifted;
        // The lower bound can lie within the pre-start although the estimate does not, so it stops
        // at 0 instead of wrapping. The upper bound is subtracted directly, which relies on it
        // being no smaller than the estimate.
        shifted.lowerBoundNs = estimate.lowerBoundNs > prestartNs ? estimate.lowerBoundNs - prestartNs : 0;
        shifted.upperBoundNs = estimate.upperBoundNs - prestartNs;
        shifted.estimatedNs = estimate.estimatedNs - prestartNs;
        summary.raceCompleted = true;
        summary.raceTime = shifted;
        // Rounds down: 45009900000 ns becomes 45009 ms. A time beyond the s32 range leaves
        // raceTimeMs empty, while raceTime still holds it.
        const u64 raceMs = shifted.estimatedNs / NanosecondsPerMillisecond;
        if (raceMs <= S32Max) {
            summary.raceTimeMs = static_cast<s32>(raceMs);
        }
    } else if (finishedAfterPrestart) {
        summary.raceCompleted = true;
        summary.raceTimeMs = summary.finishTimeMs;
    } else if (race && observedFinishMs) {
        summary.raceCompleted = true;
        summary.raceTimeMs = observedFinishMs;
    }
    return summary;
}

void EvaluateReplayRun(const ReplayEvaluationRequest& request, const ReplaySimulationTimelineResult& run,
                       ReplayValidationVerdict& validation, ReplayRaceOutcome& raceOutcome)
{
    // CompareReplayObservations counts up from the values it finds, so the caller's verdict must
    // start from its defaults.
    validation = ReplayValidationVerdict{};
    validation.expectedSamples = static_cast<u32>(request.expectedSamples);
    // The comparison has to come before ClassifyReplayRun, which needs measuredSamples and leaves
    // any status other than Valid as it is. It also gives the observed finish that the summary may
    // fall back on.
    const std::optional<s32> observedFinishMs = CompareReplayObservations(run.observations, request, validation);
    const SimulatedRaceSummary summary = SummarizeSimulatedRace(request, run, observedFinishMs);
    ClassifyReplayRun(request, summary, validation);

    raceOutcome = ReplayRaceOutcome{};
    raceOutcome.raceCompleted = summary.raceCompleted;
    raceOutcome.raceTimeMs = summary.raceTimeMs;
    raceOutcome.raceTime = summary.raceTime;
    if (summary.stuntsScore) {
        // FitsSigned let only non-negative scores through, so the cast back keeps the value.
        raceOutcome.stuntsScore = static_cast<u32>(*summary.stuntsScore);
    }
    raceOutcome.respawnCount = replay_validation_session_detail::CappedRespawns(run.executedRespawnCount);
}

// Both outputs are written only on Success; on any other result they keep what the caller put in.
// The session has already been configured and run when a failure comes from a later step.
ReplayValidationExecutionResult RunReplayValidationTimeline(const ReplayEvaluationInput& input,
                                                            const ReplayEvaluationRequest& request,
                                                            ReplaySimulationSession& session,
                                                            const ReplaySimulationDefinition& definition,
                                                            ReplayValidationVerdict& validation,
                                                            ReplayRaceOutcome& raceOutcome)
{
    using namespace replay_validation_session_detail;
    ReplayControlPlan plan;
    const Execution planned = BuildReplayValidationControlPlan(input, request, &plan);
    if (planned != Execution::Success) {
        return planned;
    }

    // The race settings must reach the session before SimulateTimeline runs with them.
    session.ConfigureReplayRace(request.playMode, request.isLapRace, request.lapCount);
    ReplaySimulationTimelineResult run = session.SimulateTimeline(definition, plan.ticks, request.validationSeed);
    if (run.result != ReplaySimulationRunResult::Success) {
        return MapReplaySimulationRunResult(run.result);
    }

    // Input events are stamped from inputTimeBaseMs, so that is the origin that puts the tail on
    // the race clock.
    const ReplayInputTail tail = SummarizeReplayInputTail(input.inputTimeline.Events(), request.inputTimeBaseMs);
    const u32 stuntsLimitMs = request.baseActions.stuntsTimeLimitMs;
    // A Stunts finish past the limit costs points for the excess: a limit of 60000 and a finish at
    // 62500 pass 2500 ms to the session. This follows the simulation and precedes the evaluation,
    // so the score that gets judged is the reduced one. At exactly the limit there is no penalty.
    if (request.validationMode == ReplayValidationMode::Stunts && tail.finishTimeMs &&
        static_cast<u32>(*tail.finishTimeMs) > stuntsLimitMs) {
        const std::optional<u32> penalized =
            session.ApplyReplayStuntTimePenalty(static_cast<u32>(*tail.finishTimeMs) - stuntsLimitMs);
        if (!penalized) {
            return Execution::InvalidPlan;
        }
        run.stuntsScore = penalized;
    }
    // Must precede EvaluateReplayRun, which reads the finish and respawns this call may replace.
    if (!ApplyReplayEvaluationExpectation(request, tail, run)) {
        return Execution::InvalidPlan;
    }
    EvaluateReplayRun(request, run, validation, raceOutcome);
    return Execution::Success;
}

// Success means that the replay got an answer, even a negative one such as an incompatible
// version. Failure is kept for an invalid configuration and for runs that could not be judged, and
// carries the cause.
ReplayFileValidationBuild ValidateReplayFile(const DodoFormat::ReplayFile& replay, ReplayValidationMode validationMode,
                                             ReplaySimulationSession& session,
                                             const ReplaySimulationDefinition& definition,
                                             const ReplayValidationConfiguration& configuration)
{
    using replay_validation_session_detail::Execution;
    // Comes first because both classifiers answer empty for an invalid configuration, which would
    // look here like permission to go on.
    if (!configuration.IsValid()) {
        return ReplayFileValidationBuild::Failure(Execution::MissingInput);
    }
    if (std::optional<ReplayFileValidationResult> classified = ClassifyReplayCompatibility(replay, configuration)) {
        return ReplayFileValidationBuild::Success(std::move(*classified));
    }
    if (std::optional<ReplayFileValidationResult> classified =
            ClassifyReplayInputAvailability(replay, configuration)) {
        return ReplayFileValidationBuild::Success(std::move(*classified));
    }

    const ReplayEvaluationInput input = MakeReplayEvaluationInput(replay);
    const ReplayEvaluationRequest request = BuildReplayEvaluationRequest(replay, validationMode, configuration);
    ReplayFileValidationResult result;
    result.metadata = BuildReplayValidationMetadata(replay, configuration);

    ReplayValidationVerdict validation;
    ReplayRaceOutcome raceOutcome;
    const Execution executed =
        RunReplayValidationTimeline(input, request, session, definition, validation, raceOutcome);
    switch (executed) {
    case Execution::Success:
        result.validation = validation;
        result.raceOutcome = raceOutcome;
        break;
    // This one execution failure becomes a verdict instead of a Failure. No samples are measured,
    // and the race outcome keeps its defaults.
    case Execution::MapStartUnavailable:
        // The car never reached the map's start: the run left the replay's path.
        result.validation.expectedSamples = static_cast<u32>(request.expectedSamples);
        result.validation.status = ReplayValidationStatus::WrongSimulation;
        result.validation.outcome = ReplayValidationOutcome::WrongSimulation;
        result.validation.wrongSimulation = true;
        break;
    default: return ReplayFileValidationBuild::Failure(executed);
    }
    return ReplayFileValidationBuild::Success(std::move(result));
}

}  // namespace vantorel::detail
