/*
 * Runs a session's control ticks, or its stunt time penalty, on a CUDA device and brings the
 * outcome back into the session. Both take the same path: capture a clone, encode it into the
 * device's layout, execute, decode the final state, have the session check it with
 * PrepareRuntimeCloneRestore, and only then restore it. A failure before the restore therefore
 * leaves the session's simulation state as it was. The public functions wrap the inner ones and
 * turn an escaping std::bad_alloc into a failed or empty result.
 */
#include "simulation/runtime/session/ReplaySimulationCudaRuns.h"

#include "simulation/backends/cuda/CudaStuntCommands.h"
#include "simulation/backends/cuda/CudaTimelineExecutor.h"
#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/gpu_layouts/CudaRaceStateConversion.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include <memory>
#include <new>
#include <string>

namespace replay_simulation_cuda_runs_detail {

namespace sim = vantorel::simulation;

// Only the result code is set; the observations, times and score keep their defaults, so a failed
// run hands out no partial data.
ReplaySimulationTimelineResult Failed(ReplaySimulationRunResult result)
{
    ReplaySimulationTimelineResult failed;
    failed.result = result;
    return failed;
}

// The failing candidate's numbers, and the failing tick's, after the batch's
// own text.
std::string CandidateFailure(const sim::CudaCandidateTimelineOutput& candidate,
                             std::span<const sim::CudaControlTick> ticks)
{
    std::string text = " candidate_status=" + std::string(sim::CudaTimelineStatusName(candidate.status)) +
                       " failure_tick=" + std::to_string(candidate.failureTick) +
                       " executed_ticks=" + std::to_string(candidate.executedTickCount) +
                       " failure_detail=" + std::to_string(candidate.failureDetail);
    // The reported tick may lie outside the list, and then no tick's numbers are added: with 3
    // ticks, a failureTick of 2 adds the last tick's flags and respawns, a failureTick of 3 adds
    // nothing.
    if (candidate.failureTick < ticks.size()) {
        const sim::CudaControlTick& tick = ticks[candidate.failureTick];
        text += " action_flags=" + std::to_string(tick.actionFlags) +
                " respawns=" + std::to_string(tick.respawnAtCheckpointCount);
    }
    return text;
}

// The device record marks its optional values with flags. A zero flag leaves the host field at its
// default, and the numbers stored beside that flag are not read.
ReplayTrajectoryObservation ObservationOf(const sim::CudaTimelineObservation& device)
{
    ReplayTrajectoryObservation observation;
    observation.simulatedPosition = device.simulatedPosition;
    observation.writePosition = device.writePosition;
    if (device.hasComparison != 0) {
        observation.comparison = ReplayTrajectoryDeviation{device.comparisonTarget, device.comparisonDelta,
                                                           device.comparisonDistance};
    }
    if (device.hasFinishTick != 0) {
        observation.finishTickMs = device.finishTickMs;
    }
    return observation;
}

// The result code tells how far the run came: CudaInitializationFailed for what goes wrong in
// preparing the input, CudaExecutionFailed for the batch or its final state,
// ObservationAllocationFailed once the state is already restored.
ReplaySimulationTimelineResult Run(ReplaySimulationSession& session, const ReplayCudaRunDevice& device,
                                   std::span<const ReplayControlTick> ticks, u32 validationSeed, u64 controlCursor,
                                   ReplayCudaRunReport& report)
{
    if (session.Runtime() == nullptr || device.scene == nullptr || device.configuration == nullptr) {
        report.diagnostic = "CUDA timeline prerequisites are not ready";
        return Failed(ReplaySimulationRunResult::CudaInitializationFailed);
    }
    // Null also when the runtime is not idle, since a capture in the middle of a step is refused.
    const std::shared_ptr<const ReplaySimulationInstanceClone> start = session.CaptureRuntimeClone();
    if (!start) {
        report.diagnostic = "CUDA initial runtime state capture failed";
        return Failed(ReplaySimulationRunResult::CudaInitializationFailed);
    }
    auto candidate = std::make_unique<sim::CudaCandidateTimelineInput>();
    // The literal 0 is the candidate's id in this batch of one. The random state comes from the
    // clone, so the device continues from the session's own value.
    const sim::CudaStateConversionResult encoded = sim::EncodeCudaCandidateState(
        *start, validationSeed, controlCursor, 0, start->randomState, &candidate->initialState);
    if (encoded != sim::CudaStateConversionResult::Success) {
        report.diagnostic =
            "CUDA initial state conversion failed with code " + std::to_string(static_cast<unsigned>(encoded));
        return Failed(ReplaySimulationRunResult::CudaInitializationFailed);
    }
    // The ticks are flattened one for one and in order, so a tick index reported by the device
    // also indexes this list, as CandidateFailure relies on.
    try {
        candidate->ticks.reserve(ticks.size());
        for (const ReplayControlTick& tick : ticks) {
            candidate->ticks.push_back(sim::FlattenCudaControlTick(tick));
        }
    } catch (const std::bad_alloc&) {
        report.diagnostic = "CUDA control timeline allocation failed";
        return Failed(ReplaySimulationRunResult::CudaInitializationFailed);
    }

    const sim::CudaTimelineBatchResult batch = sim::ExecuteCudaTimelineBatchOn(
        device.device, device.scene, device.configuration, std::span(candidate.get(), 1), false);
    // Copied before the status is looked at, so that a failed batch still leaves its metrics and
    // its text in the report.
    report.metrics = batch.metrics;
    report.diagnostic = batch.diagnostic;
    // The batch and its candidate carry separate statuses and both must be Success. The count is
    // tested before front(), which is undefined on an empty list.
    if (batch.status != sim::CudaTimelineStatus::Success || batch.candidates.size() != 1 ||
        batch.candidates.front().status != sim::CudaTimelineStatus::Success) {
        if (batch.candidates.size() == 1) {
            report.diagnostic += CandidateFailure(batch.candidates.front(), candidate->ticks);
        }
        return Failed(ReplaySimulationRunResult::CudaExecutionFailed);
    }
    const sim::CudaCandidateTimelineOutput& output = batch.candidates.front();

    ReplaySimulationInstanceClone final;
    // Decoding fills a separate clone, so a final state that does not convert, or that the session
    // will not accept, is turned down while the session still holds its starting state.
    if (sim::DecodeCudaCandidateState(output.finalState, &final) != sim::CudaStateConversionResult::Success ||
        !session.PrepareRuntimeCloneRestore(final)) {
        report.diagnostic = "CUDA final state restoration validation failed";
        return Failed(ReplaySimulationRunResult::CudaExecutionFailed);
    }
    // From here on the session stands at the end of the run, even if collecting the observations
    // below runs out of memory.
    session.RestoreRuntimeClone(std::move(final));

    ReplaySimulationTimelineResult result;
    try {
        result.observations.reserve(output.observations.size());
        for (const sim::CudaTimelineObservation& observation : output.observations) {
            result.observations.push_back(ObservationOf(observation));
        }
    } catch (const std::bad_alloc&) {
        return Failed(ReplaySimulationRunResult::ObservationAllocationFailed);
    }
    // Read after the restore, so the finish time and the score are those of the state the device
    // ended in. The race counts as completed exactly when that state has a finish time.
    const ReplaySimulationRuntime& runtime = *session.Runtime();
    result.executedRespawnCount = output.executedRespawnCount;
    result.finishTimeMs = runtime.FinishTimeMs();
    result.finishTime = runtime.FinishTime();
    result.stuntsScore = runtime.StuntsScore();
    result.raceCompleted = result.finishTimeMs.has_value();
    result.result = ReplaySimulationRunResult::Success;
    return result;
}

// Only the race part of the clone goes to the device and comes back; the runtime part, the respawn
// count and the random state are restored with the values they were captured with.
std::optional<u32> StuntTimePenalty(ReplaySimulationSession& session, sim::CudaTimelineDeviceApi& device,
                                    u32 overtimeMs, ReplayCudaRunReport& report)
{
    const ReplaySimulationRuntime* runtime = session.Runtime();
    // Having no score to reduce is not treated as an error: the report stays untouched and no
    // device work is done.
    if (runtime == nullptr || !runtime->StuntsScore()) {
        return std::nullopt;
    }
    const std::shared_ptr<const ReplaySimulationInstanceClone> clone = session.CaptureRuntimeClone();
    auto state = std::make_unique<sim::CudaRaceState>();
    // The null test comes first because the encoding reads through the clone.
    if (!clone || sim::EncodeCudaRaceState(clone->race, state.get()) != sim::CudaStateConversionResult::Success) {
        report.diagnostic = "CUDA stunt penalty state conversion failed";
        return std::nullopt;
    }
    const sim::CudaStuntCommand command{sim::CudaStuntCommandKind::TimePenalty, overtimeMs, clone->race.stunts.replayStuntState};
    const auto execution = std::make_unique<sim::CudaStuntExecution>(
        sim::ExecuteCudaStuntCommandsOn(device, *state, std::span(&command, 1)));
    if (!execution->success) {
        report.diagnostic = execution->diagnostic;
        return std::nullopt;
    }
    // The captured clone is const, so the device's race is decoded into a copy of it.
    ReplaySimulationInstanceClone penalised = *clone;
    if (sim::DecodeCudaRaceState(execution->finalState, &penalised.race) != sim::CudaStateConversionResult::Success ||
        !session.PrepareRuntimeCloneRestore(penalised)) {
        report.diagnostic = "CUDA stunt penalty restoration failed";
        return std::nullopt;
    }
    // The check above took the clone by reference; only now that it has passed is the clone moved
    // away.
    session.RestoreRuntimeClone(std::move(penalised));
    return session.Runtime()->StuntsScore();
}

}  // namespace replay_simulation_cuda_runs_detail

ReplaySimulationTimelineResult RunReplayTimelineOnCudaDevice(ReplaySimulationSession& session,
                                                             const ReplayCudaRunDevice& device,
                                                             std::span<const ReplayControlTick> ticks,
                                                             u32 validationSeed, u64 controlCursor,
                                                             ReplayCudaRunReport& report)
{
    // Run handles the allocation of the tick list and of the observations itself; this handler
    // takes the allocation failures that escape it.
    try {
        return replay_simulation_cuda_runs_detail::Run(session, device, ticks, validationSeed, controlCursor, report);
    } catch (const std::bad_alloc&) {
        // The candidate's records on the host.
        report.diagnostic = "CUDA control timeline allocation failed";
        return replay_simulation_cuda_runs_detail::Failed(ReplaySimulationRunResult::CudaInitializationFailed);
    }
}

std::optional<u32> ApplyReplayStuntTimePenaltyOnCudaDevice(ReplaySimulationSession& session,
                                                           vantorel::simulation::CudaTimelineDeviceApi& device,
                                                           u32 overtimeMs, ReplayCudaRunReport& report)
{
    // The restore is the last change made and is noexcept, so an allocation failure while
    // preparing it leaves the score as it was and the caller gets no value.
    try {
        return replay_simulation_cuda_runs_detail::StuntTimePenalty(session, device, overtimeMs, report);
    } catch (const std::bad_alloc&) {
        report.diagnostic = "CUDA stunt penalty state conversion failed";
        return std::nullopt;
    }
}
