/*
 * Turns GPU searches over a loaded sandbox into public results. Creation prepares the session's
 * parts and has the sandbox's simulation session build an executor for the current cursor, which
 * the search session then owns. EvaluateBaseline and RunBatch call that executor and hand its
 * execution to Convert, which copies counts and metrics and, where a best state was captured,
 * makes a view and a snapshot of it. Convert takes scenario, seed and timing from the search
 * session's Impl and does not go back to the sandbox. The operations run their bodies in Guard,
 * which turns exceptions into failures.
 */
#include "validation/api/sandbox/PhysicsSandboxCudaSearchSessionImpl.h"

#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "validation/api/PublicValues.h"
#include "validation/api/sandbox/CudaSearchSessionParts.h"
#include "validation/api/sandbox/CudaSearchSessionRequest.h"
#include "validation/api/sandbox/PhysicsSandboxImpl.h"
#include "validation/api/sandbox/SandboxFinishTime.h"
#include "validation/api/sandbox/SandboxInputConversion.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace vantorel::experimental {

namespace physics_sandbox_cuda_search_session_detail {

using Code = PhysicsSandboxErrorCode;
using Session = PhysicsSandboxCudaSearchSession;
using Batch = PhysicsSandboxResult<PhysicsSandboxCudaSearchBatch>;
namespace sim = vantorel::simulation;

template<typename T>
PhysicsSandboxResult<T> SearchError(Code code, const std::string& diagnostic)
{
    return PhysicsSandboxResult<T>::Failure(CudaSearchSessionError(code, diagnostic));
}

PhysicsSandboxResult<Session> Create(PhysicsSandbox::Impl* sandbox, const PhysicsSandboxCudaSearchConfiguration& c)
{
    // The tests run from left to right, so the sandbox is known to exist and to be loaded before
    // its options are read. A batch size of 0 or an empty modifier list is refused before any
    // preparation is done.
    if (sandbox == nullptr || !sandbox->loaded || !sandbox->session ||
        sandbox->options.backend != SimulationBackend::Cuda || c.maximumBatchSize == 0 || c.modifiers.empty()) {
        return SearchError<Session>(Code::InvalidRequest, "invalid CUDA search session request");
    }
    // The parts carry the executor's configuration and a session Impl that still lacks its
    // executor. A failure is handed on with the error it came with.
    PhysicsSandboxResult<CudaSearchSessionParts> parts = PrepareCudaSearchSessionParts(*sandbox, c);
    if (!parts) {
        return PhysicsSandboxResult<Session>::Failure(std::move(parts).Error());
    }
    CudaSearchSessionParts prepared = std::move(parts).Value();
    std::string diagnostic;
    // The configuration is moved into the call. If no executor comes back, the half-made session
    // is dropped with the parts and the caller sees only the failure.
    std::optional<sim::CudaSearchExecutor> executor =
        sandbox->session->CreateCudaSearchExecutor(std::move(*prepared.configuration), sandbox->cursor, &diagnostic);
    if (!executor) {
        return SearchError<Session>(Code::SimulationFailed,
                                    diagnostic.empty() ? "CUDA search session creation failed" : diagnostic);
    }
    // Filled last; the operations below refuse a session that has no executor.
    prepared.session->executor = std::move(executor);
    return PhysicsSandboxResult<Session>::Success(Session(std::move(prepared.session)));
}

// Convert calls this for failures only, as it deals with Success and Cancelled itself. A status
// without a case of its own counts as a failed simulation.
Code CodeOf(sim::CudaSearchStatus status)
{
    switch (status) {
    case sim::CudaSearchStatus::CapacityExceeded: return Code::AllocationFailed;
    case sim::CudaSearchStatus::InvalidArgument:
    case sim::CudaSearchStatus::UnsupportedConfiguration: return Code::InvalidRequest;
    default: return Code::SimulationFailed;
    }
}

// The view of a captured best state, as the sandbox would read it there.
PhysicsSandboxStateView BestView(const Session::Impl& impl, const sim::CudaCandidateState& state)
{
    PhysicsSandboxStateView view;
    // The captured cursor counts prestart ticks and the view does not. A cursor of 760 with 260
    // prestart ticks gives tick 500, and at 10 ms a time of 5000 ms. Convert refuses a cursor
    // below the prestart before it calls this function, so the difference cannot fall below 0.
    view.tick = state.controlCursor - impl.prestartTicks;
    view.timeMs = view.tick * impl.tickDurationMs;
    view.durationMs = impl.durationMs;
    view.mapEnvironment = impl.mapEnvironment;
    view.vehicleModel = impl.vehicleModel;
    view.playMode = impl.playMode;
    const auto& dynamics = state.body.current;
    view.car.rotationX = dynamics.rotationQuat.x;
    view.car.rotationY = dynamics.rotationQuat.y;
    view.car.rotationZ = dynamics.rotationQuat.z;
    view.car.rotationW = dynamics.rotationQuat.w;
    view.car.position = detail::ToPublicVector(dynamics.position);
    view.car.linearSpeed = detail::ToPublicVector(dynamics.linearSpeed);
    view.car.angularSpeed = detail::ToPublicVector(dynamics.angularSpeed);
    view.car.force = detail::ToPublicVector(dynamics.force);
    view.car.torque = detail::ToPublicVector(dynamics.torque);
    // Controls are read from the state the vehicle holds, not from the input events, so the view
    // shows what was in force at the captured tick.
    view.accelerate = state.vehicle.controls.lowSpeedGateA;
    view.brake = state.vehicle.controls.lowSpeedGateB;
    view.steering = state.vehicle.controls.steeringControl;
    const ReplayRaceProgress& progress = state.race.progress;
    view.checkpointsCollected = progress.checkpointCount;
    view.checkpointsTotal = progress.requiredCheckpointCount;
    view.completedLaps = progress.completedLapCount;
    view.totalLaps = progress.requiredLapCount;
    view.raceCompleted = progress.raceCompleted;
    if (view.raceCompleted) {
        // The state keeps a flag beside the value. Turning the pair into an optional keeps a
        // missing estimate from being taken for the number that happens to stand there.
        const std::optional<FinishTimeEstimate> estimate =
            state.finishTime.present != 0 ? std::optional(state.finishTime.value) : std::nullopt;
        detail::ApplySandboxFinish(estimate, progress.lastPrepareTimeMs, impl.prestartDurationMs, view);
    }
    view.respawnCount = state.incrementalRespawnCount;
    // With stunts off the score in the view keeps its default.
    if (state.stuntsEnabled != 0) {
        view.stuntsScore = state.stunts.stuntsScore;
    }
    return view;
}

// Builds the public batch in stages and returns as soon as the execution has no more to give:
// first counts and metrics, then the best candidate's score and inputs, then its state and
// snapshot. Fields of a stage that is not reached keep their defaults, so bestValid has to be read
// before the others.
Batch Convert(const Session::Impl& impl, const sim::CudaSearchBatchExecution& execution)
{
    // A cancelled batch is no error: what it evaluated is still reported, with `cancelled` set.
    if (execution.status != sim::CudaSearchStatus::Success && execution.status != sim::CudaSearchStatus::Cancelled) {
        std::string text = "CUDA search batch failed";
        if (!execution.diagnostic.empty()) {
            text += ": " + execution.diagnostic;
        }
        return SearchError<PhysicsSandboxCudaSearchBatch>(CodeOf(execution.status), text);
    }
    PhysicsSandboxCudaSearchBatch batch;
    batch.firstCandidateId = execution.firstCandidateId;
    batch.candidateCount = execution.candidateCount;
    batch.evaluatedCandidateCount = execution.evaluatedCandidateCount;
    batch.evaluatorCalls = execution.evaluatorCalls;
    batch.totalMutationCount = execution.totalMutationCount;
    batch.mutationImprovementCount = execution.mutationImprovementCount;
    batch.cancelled = execution.status == sim::CudaSearchStatus::Cancelled;
    batch.bestChanged = execution.bestChanged;
    batch.bestValid = execution.best.valid;
    // Copied before the best is looked at, so a batch without a valid best still reports its
    // memory and kernel times.
    PhysicsSandboxCudaSearchMetrics& m = batch.metrics;
    m.residentDeviceBytes = execution.residentDeviceBytes;
    m.mutationDeviceBytes = execution.mutationDeviceBytes;
    m.candidateInputDeviceBytes = execution.candidateInputDeviceBytes;
    m.mutationScratchDeviceBytes = execution.mutationScratchDeviceBytes;
    m.winnerSelectionDeviceBytes = execution.winnerSelectionDeviceBytes;
    m.hostToDeviceBytes = execution.hostToDeviceBytes;
    m.deviceToHostBytes = execution.deviceToHostBytes;
    m.kernelMilliseconds = execution.kernelMilliseconds;
    m.scoreInitializationKernelMilliseconds = execution.scoreInitializationKernelMilliseconds;
    m.mutationKernelMilliseconds = execution.mutationKernelMilliseconds;
    m.simulationKernelMilliseconds = execution.simulationKernelMilliseconds;
    m.finishRefinementKernelMilliseconds = execution.finishRefinementKernelMilliseconds;
    m.winnerKernelMilliseconds = execution.winnerKernelMilliseconds;
    m.winnerReductionKernelMilliseconds = execution.winnerReductionKernelMilliseconds;
    m.winnerStateCaptureKernelMilliseconds = execution.winnerStateCaptureKernelMilliseconds;
    m.finalizationKernelMilliseconds = execution.finalizationKernelMilliseconds;
    m.simulationThreadsPerBlock = execution.simulationThreadsPerBlock;
    m.simulationRegistersPerThread = execution.simulationRegistersPerThread;
    m.simulationLocalBytesPerThread = execution.simulationLocalBytesPerThread;
    m.simulationActiveBlocksPerMultiprocessor = execution.simulationActiveBlocksPerMultiprocessor;
    m.simulationTheoreticalOccupancy = execution.simulationTheoreticalOccupancy;
    const sim::CudaSearchBest& best = execution.best;
    if (!best.valid) {
        return Batch::Success(std::move(batch));
    }
    batch.bestIsMutation = best.mutation;
    // A best that is no mutation has no candidate id to report, so the field is left untouched.
    if (best.mutation) {
        batch.bestCandidateId = best.candidateId;
    }
    batch.bestMutationCount = best.mutationCount;
    batch.bestEvaluationTick = best.evaluationTick;
    batch.bestScore = best.score;
    batch.bestTimeMs = best.timeMs;
    batch.bestDetail0 = best.detail0;
    batch.bestDetail1 = best.detail1;
    // The executor's inputs are followed by the late ones that the session holds, which makes
    // bestInputs the whole list. The reserve covers both parts: 40 inputs and 5 late ones take one
    // allocation for 45.
    batch.bestInputs.reserve(best.inputs.size() + impl.lateInputs.size());
    std::transform(best.inputs.begin(), best.inputs.end(), std::back_inserter(batch.bestInputs), FromCudaSearchInput);
    batch.bestInputs.insert(batch.bestInputs.end(), impl.lateInputs.begin(), impl.lateInputs.end());
    // Without a captured state the score and the inputs are still good, so this returns a success
    // with no view and no snapshot.
    if (!best.stateCaptured) {
        return Batch::Success(std::move(batch));
    }
    // The clone is decoded and the cursor tested before BestView runs, which relies on a cursor at
    // or past the prestart. A failure here fails the whole batch, score and inputs included.
    auto clone = std::make_shared<ReplaySimulationInstanceClone>();
    if (sim::DecodeCudaCandidateState(best.state, clone.get()) != sim::CudaStateConversionResult::Success ||
        best.state.controlCursor < impl.prestartTicks) {
        return SearchError<PhysicsSandboxCudaSearchBatch>(Code::SimulationFailed, "CUDA winning state conversion failed");
    }
    batch.bestState = BestView(impl, best.state);
    auto snapshot = std::make_shared<PhysicsSandboxState::Impl>();
    snapshot->view = batch.bestState;
    snapshot->runtimeClone = std::move(clone);
    // The input storage takes the events in public and in control form. The control form is
    // derived one for one and in the same order.
    detail::ControlInputEvents controlEvents;
    controlEvents.reserve(batch.bestInputs.size());
    std::transform(batch.bestInputs.begin(), batch.bestInputs.end(), std::back_inserter(controlEvents),
                   detail::ControlInputEventOf);
    // bestInputs is copied here, not moved, because the batch itself still returns it.
    snapshot->inputs = detail::SandboxInputStorage::Full(batch.bestInputs, std::move(controlEvents));
    // No plan: a restore lays it from the inputs.
    snapshot->scenarioFingerprint = impl.scenarioFingerprint;
    // Seed, backend and timing come along so that the snapshot itself tells under what conditions
    // its clone was made.
    snapshot->validationSeed = impl.validationSeed;
    snapshot->backend = SimulationBackend::Cuda;
    snapshot->tickDurationMs = impl.tickDurationMs;
    snapshot->prestartDurationMs = impl.prestartDurationMs;
    // The same duration that BestView puts into the view, so the snapshot's horizon and its view
    // agree.
    snapshot->simulationHorizonMs = static_cast<u32>(impl.durationMs);
    snapshot->timelineMode = impl.timelineMode;
    // Kept with the prestart ticks in it, unlike view.tick: the state shown as tick 500 after 260
    // prestart ticks has the cursor 760.
    snapshot->cursor = static_cast<std::size_t>(best.state.controlCursor);
    snapshot->runtimeCloneSchema = SandboxRuntimeCloneSchema;
    // PhysicsSandboxState holds its Impl as const, so fill in every field before this line.
    batch.bestSnapshot = PhysicsSandboxState(std::move(snapshot));
    return Batch::Success(std::move(batch));
}

// Runs the body and turns what it throws into a failure with a fitting text. `code` lives outside
// both try blocks, so the outer handler still knows which kind of failure it was when the text
// could not be made.
template<typename T, typename Body>
PhysicsSandboxResult<T> Guard(Body&& body, const char* allocation, const char* unexpected) noexcept
{
    Code code = Code::AllocationFailed;
    try {
        // An exception thrown inside a catch block is not seen by the handlers beside it. Making
        // the diagnostic string can throw, and without the outer try that would end the program,
        // since Guard is noexcept.
        try {
            return body();
        } catch (const std::bad_alloc&) {
            return SearchError<T>(code, allocation);
        } catch (...) {
            // The door: any other escape becomes the public unexpected failure.
            code = Code::UnexpectedFailure;
            return SearchError<T>(code, unexpected);
        }
    } catch (...) {
        // Not even the text could be made.
        PhysicsSandboxError bare;
        // Only the code is set, as another text might fail for the same lack of memory.
        bare.code = code;
        return PhysicsSandboxResult<T>::Failure(std::move(bare));
    }
}

}  // namespace physics_sandbox_cuda_search_session_detail

// Gives code outside this file the same conversion that EvaluateBaseline and RunBatch use.
PhysicsSandboxResult<PhysicsSandboxCudaSearchBatch> ConvertCudaSearchExecution(
    const PhysicsSandboxCudaSearchSession::Impl& impl, const simulation::CudaSearchBatchExecution& execution)
{
    return physics_sandbox_cuda_search_session_detail::Convert(impl, execution);
}

// The moves and the destructor below are defaulted in this file, where Impl is complete, because
// unique_ptr has to be able to delete it.
PhysicsSandboxCudaSearchSession::PhysicsSandboxCudaSearchSession(std::unique_ptr<Impl> impl) noexcept
    : impl_(std::move(impl))
{
}
PhysicsSandboxCudaSearchSession::PhysicsSandboxCudaSearchSession(PhysicsSandboxCudaSearchSession&&) noexcept = default;
PhysicsSandboxCudaSearchSession& PhysicsSandboxCudaSearchSession::operator=(PhysicsSandboxCudaSearchSession&&) noexcept =
    default;
PhysicsSandboxCudaSearchSession::~PhysicsSandboxCudaSearchSession() = default;

PhysicsSandboxResult<PhysicsSandboxCudaSearchSession> CreatePhysicsSandboxCudaSearchSession(
    PhysicsSandbox& sandbox, const PhysicsSandboxCudaSearchConfiguration& configuration) noexcept
{
    namespace d = physics_sandbox_cuda_search_session_detail;
    // A moved-from sandbox gives a null Impl, which Create refuses along with the other bad
    // requests.
    return d::Guard<PhysicsSandboxCudaSearchSession>(
        [&] { return d::Create(PhysicsSandboxAccess::Get(sandbox), configuration); },
        "CUDA search session allocation failed", "unexpected CUDA search session creation failure");
}

// The empty probe means that nobody asks for cancellation.
PhysicsSandboxResult<PhysicsSandboxCudaSearchBatch> PhysicsSandboxCudaSearchSession::EvaluateBaseline() noexcept
{
    return EvaluateBaseline(CancellationProbe{});
}

PhysicsSandboxResult<PhysicsSandboxCudaSearchBatch> PhysicsSandboxCudaSearchSession::EvaluateBaseline(
    const CancellationProbe& probe) noexcept
{
    namespace d = physics_sandbox_cuda_search_session_detail;
    return d::Guard<PhysicsSandboxCudaSearchBatch>(
        [&]() -> d::Batch {
            // impl_ is gone once the session has been moved from, so it is tested before the
            // executor inside it.
            if (!impl_ || !impl_->executor) {
                return d::SearchError<PhysicsSandboxCudaSearchBatch>(d::Code::InvalidSandbox,
                                                                     "CUDA search session is invalid");
            }
            // Converted inside the guard, since building the inputs and the snapshot allocates and
            // may throw after the GPU work is done.
            return d::Convert(*impl_, impl_->executor->EvaluateBaseline(probe));
        },
        "CUDA baseline result allocation failed", "unexpected CUDA baseline evaluation failure");
}

PhysicsSandboxResult<PhysicsSandboxCudaSearchBatch> PhysicsSandboxCudaSearchSession::RunBatch(
    std::uint64_t firstCandidateId, std::uint32_t candidateCount, bool cancelled) noexcept
{
    // The flag is fixed before the batch starts, so it becomes a probe that answers true whenever
    // it is asked; false becomes the empty probe.
    return RunBatch(firstCandidateId, candidateCount, cancelled ? CancellationProbe([] { return true; })
                                                                : CancellationProbe{});
}

PhysicsSandboxResult<PhysicsSandboxCudaSearchBatch> PhysicsSandboxCudaSearchSession::RunBatch(
    std::uint64_t firstCandidateId, std::uint32_t candidateCount, const CancellationProbe& probe) noexcept
{
    namespace d = physics_sandbox_cuda_search_session_detail;
    return d::Guard<PhysicsSandboxCudaSearchBatch>(
        [&]() -> d::Batch {
            if (!impl_ || !impl_->executor) {
                return d::SearchError<PhysicsSandboxCudaSearchBatch>(d::Code::InvalidSandbox,
                                                                     "CUDA search session is invalid");
            }
            // The executor's failures come back as a status, not as an exception; Convert turns
            // them into an error with the executor's diagnostic attached.
            return d::Convert(*impl_, impl_->executor->RunBatch(firstCandidateId, candidateCount, probe));
        },
        "CUDA batch result allocation failed", "unexpected CUDA search batch failure");
}

PhysicsSandboxResult<std::uint32_t> PhysicsSandboxCudaSearchSession::ReserveBatchCapacity(
    std::uint32_t candidateCount) noexcept
{
    namespace d = physics_sandbox_cuda_search_session_detail;
    using Reserved = PhysicsSandboxResult<std::uint32_t>;
    return d::Guard<std::uint32_t>(
        [&]() -> Reserved {
            // A missing executor and a count of 0 share InvalidRequest here, whereas the
            // evaluations report a missing executor as InvalidSandbox.
            if (!impl_ || !impl_->executor || candidateCount == 0) {
                return d::SearchError<std::uint32_t>(d::Code::InvalidRequest, "invalid CUDA calibration batch capacity");
            }
            std::string diagnostic;
            if (!impl_->executor->ReserveBatchCapacity(candidateCount, &diagnostic)) {
                return d::SearchError<std::uint32_t>(d::Code::AllocationFailed,
                                                     diagnostic.empty() ? "CUDA calibration capacity allocation failed"
                                                                        : diagnostic);
            }
            // Reports the capacity the executor now states, not the count that was asked for, so
            // callers should size their batches by the returned value.
            return Reserved::Success(impl_->executor->BatchCapacity());
        },
        "CUDA calibration capacity allocation failed", "unexpected CUDA calibration capacity failure");
}

PhysicsSandboxResult<bool> PhysicsSandboxCudaSearchSession::UpdateConditionTimes(double lastImprovementTimeSeconds,
                                                                                 double lastRestartTimeSeconds) noexcept
{
    namespace d = physics_sandbox_cuda_search_session_detail;
    using Updated = PhysicsSandboxResult<bool>;
    return d::Guard<bool>(
        [&]() -> Updated {
            if (!impl_ || !impl_->executor) {
                return d::SearchError<bool>(d::Code::InvalidSandbox, "CUDA search session is invalid");
            }
            // The executor answers with a bare false and no diagnostic, so the text has to name
            // both causes. A success carries true and nothing more.
            if (!impl_->executor->UpdateConditionTimes(lastImprovementTimeSeconds, lastRestartTimeSeconds)) {
                return d::SearchError<bool>(d::Code::InvalidRequest, "CUDA condition times are unavailable or invalid");
            }
            return Updated::Success(true);
        },
        "CUDA search session allocation failed", "unexpected CUDA search session failure");
}

}  // namespace vantorel::experimental
