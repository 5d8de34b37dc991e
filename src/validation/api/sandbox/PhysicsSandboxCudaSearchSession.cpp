#include "validation/api/sandbox/PhysicsSandboxCudaSearchSessionImpl.h"

#include "simulation/gpu_layouts/CudaControlTimeline.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "validation/api/PublicValues.h"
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
    PhysicsSandboxError error = detail::SandboxError(code, "");
    error.diagnostic = diagnostic;
    return PhysicsSandboxResult<T>::Failure(std::move(error));
}

bool TimesValid(const PhysicsSandboxCudaSearchConfiguration& c, s64 branchMs, s64 tick, u64 durationMs)
{
    return c.earliestMutationTimeMs == branchMs + tick && c.evaluationStartTimeMs >= c.earliestMutationTimeMs &&
           c.evaluationEndTimeMs >= c.evaluationStartTimeMs &&
           static_cast<u64>(c.evaluationEndTimeMs) <= durationMs && c.evaluationStartTimeMs % tick == 0 &&
           c.evaluationEndTimeMs % tick == 0;
}

sim::CudaSearchIncumbent Incumbent(const PhysicsSandboxCudaIncumbent& seed)
{
    sim::CudaSearchIncumbent incumbent;
    incumbent.mutation = seed.mutation;
    incumbent.candidateId = seed.candidateId.value_or(0);
    incumbent.mutationCount = static_cast<u32>(seed.mutationCount);
    incumbent.evaluationTick = seed.evaluationTick;
    incumbent.score = seed.score;
    incumbent.timeMs = seed.timeMs;
    incumbent.detail0 = seed.detail0;
    incumbent.detail1 = seed.detail1;
    incumbent.preciseFinish = seed.preciseFinish;
    return incumbent;
}

PhysicsSandboxResult<Session> Create(PhysicsSandbox::Impl* sandbox, const PhysicsSandboxCudaSearchConfiguration& c)
{
    if (sandbox == nullptr || !sandbox->loaded || !sandbox->session ||
        sandbox->options.backend != SimulationBackend::Cuda || c.maximumBatchSize == 0 || c.modifiers.empty()) {
        return SearchError<Session>(Code::InvalidRequest, "invalid CUDA search session request");
    }
    PhysicsSandboxResult<PhysicsSandboxStateView> view = sandbox->ReadView();
    if (!view) {
        return PhysicsSandboxResult<Session>::Failure(std::move(view).Error());
    }
    const u32 tickMs = sandbox->options.tickDurationMs;
    const s64 tick = tickMs;
    const s64 branchMs = static_cast<s64>(view.Value().timeMs);
    if (!TimesValid(c, branchMs, tick, view.Value().durationMs)) {
        return SearchError<Session>(Code::InvalidRequest, "CUDA search times are invalid or unaligned");
    }
    const auto endRaceTicks = static_cast<u64>(c.evaluationEndTimeMs / tick);
    const std::size_t prestartTicks = sandbox->prestartTicks;
    if (endRaceTicks > std::numeric_limits<std::size_t>::max() - prestartTicks ||
        sandbox->cursor > prestartTicks + endRaceTicks) {
        return SearchError<Session>(Code::InvalidRequest, "CUDA search timeline is out of range");
    }
    const std::size_t endCursor = prestartTicks + static_cast<std::size_t>(endRaceTicks);
    if (!sandbox->controlPlan || sandbox->controlPlan->Size() < endCursor) {
        return SearchError<Session>(Code::InvalidRequest, "CUDA search timeline exceeds the Simulation horizon");
    }
    const PhysicsSandboxInputEvents events = sandbox->inputs->Materialize();
    const auto late = std::find_if(events.begin(), events.end(), [&](const PhysicsSandboxInputEvent& event) {
        return static_cast<s64>(event.timeMs) > static_cast<s64>(sandbox->simulationHorizonMs);
    });
    const auto sourceCount = static_cast<std::size_t>(late - events.begin());
    const std::optional<std::size_t> maximumEvents = CudaSearchMaximumEventCount(sourceCount, c.modifiers, tickMs);
    if (!maximumEvents) {
        return SearchError<Session>(Code::InvalidRequest, "CUDA modifier pipeline event capacity is unsupported");
    }

    auto configuration = std::make_unique<sim::CudaSearchExecutorConfiguration>();
    sim::CudaSearchExecutorConfiguration& e = *configuration;
    e.maximumBatchSize = c.maximumBatchSize;
    e.tickDurationMs = tickMs;
    e.prestartDurationMs = sandbox->options.prestartDurationMs;
    e.branchTimeMs = branchMs;
    e.evaluationStartTimeMs = c.evaluationStartTimeMs;
    e.evaluationEndTimeMs = c.evaluationEndTimeMs;
    e.maximumEventCount = *maximumEvents;
    e.useLegacyMutationPipelineForTesting = c.useLegacyMutationPipelineForTesting;
    e.captureBestState = c.captureBestState;
    if (c.incumbent) {
        if (c.incumbent->mutationCount > std::numeric_limits<u32>::max() ||
            (c.incumbent->mutation && !c.incumbent->candidateId)) {
            return SearchError<Session>(Code::InvalidRequest, "invalid CUDA incumbent seed");
        }
        e.incumbent = Incumbent(*c.incumbent);
    }
    ReplaySimulationSession& simulation = *sandbox->session;
    if (c.useSessionSpecialization) {
        e.sessionSpecialization = simulation.CudaSearchSpecialization();
        if (!e.sessionSpecialization) {
            std::string diagnostic;
            if (!simulation.PrepareCudaSearchSpecialization(&diagnostic)) {
                return SearchError<Session>(Code::SimulationFailed, diagnostic.empty()
                                                                        ? "The optional fast CUDA kernel is unavailable"
                                                                        : diagnostic);
            }
            e.sessionSpecialization = simulation.CudaSearchSpecialization();
        }
    }
    e.baselineTicks.reserve(endCursor - sandbox->cursor);
    for (std::size_t cursor = sandbox->cursor; cursor < endCursor; ++cursor) {
        e.baselineTicks.push_back(sim::FlattenCudaControlTick(sandbox->controlPlan->Tick(cursor)));
    }
    e.baselineInputs.reserve(sourceCount);
    std::transform(events.begin(), late, std::back_inserter(e.baselineInputs), ToCudaSearchInput);
    if (!ConvertCudaSearchModifiers(c.modifiers, tickMs, e.modifiers, e.smoothWeights)) {
        return SearchError<Session>(Code::InvalidRequest, "CUDA smooth-steering weight table is too large");
    }
    e.evaluator = ConvertCudaSearchEvaluator(c.evaluator);
    if (c.condition) {
        if (c.condition->instructions.empty() || c.condition->instructions.size() > 256) {
            return SearchError<Session>(Code::InvalidRequest,
                                        "CUDA condition program must contain between 1 and 256 instructions");
        }
        sim::CudaSearchConditionConfiguration condition;
        condition.lastImprovementTimeSeconds = c.condition->lastImprovementTimeSeconds;
        condition.lastRestartTimeSeconds = c.condition->lastRestartTimeSeconds;
        for (const PhysicsSandboxCudaConditionInstruction& instruction : c.condition->instructions) {
            condition.instructions.push_back({static_cast<sim::CudaSearchConditionOpcode>(instruction.opcode),
                                              static_cast<sim::CudaSearchConditionValue>(instruction.value),
                                              instruction.x, instruction.y, instruction.z});
        }
        e.condition = std::move(condition);
    }
    std::string diagnostic;
    std::optional<sim::CudaSearchExecutor> executor =
        simulation.CreateCudaSearchExecutor(std::move(e), sandbox->cursor, &diagnostic);
    if (!executor) {
        return SearchError<Session>(Code::SimulationFailed,
                                    diagnostic.empty() ? "CUDA search session creation failed" : diagnostic);
    }
    auto impl = std::make_unique<Session::Impl>();
    impl->executor = std::move(executor);
    impl->inputs = sandbox->inputs;
    impl->lateInputs.assign(late, events.end());
    impl->controlPlan = sandbox->controlPlan;
    impl->scenarioFingerprint = sandbox->scenarioFingerprint;
    impl->validationSeed = sandbox->inputMetadata.validationSeed;
    impl->tickDurationMs = tickMs;
    impl->prestartDurationMs = sandbox->options.prestartDurationMs;
    impl->durationMs = sandbox->simulationHorizonMs;
    impl->timelineMode = sandbox->options.timelineMode;
    impl->prestartTicks = prestartTicks;
    impl->mapEnvironment = view.Value().mapEnvironment;
    impl->vehicleModel = view.Value().vehicleModel;
    impl->playMode = view.Value().playMode;
    return PhysicsSandboxResult<Session>::Success(Session(std::move(impl)));
}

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
        const std::optional<FinishTimeEstimate> estimate =
            state.finishTime.present != 0 ? std::optional(state.finishTime.value) : std::nullopt;
        detail::ApplySandboxFinish(estimate, progress.lastPrepareTimeMs, impl.prestartDurationMs, view);
    }
    view.respawnCount = state.incrementalRespawnCount;
    if (state.stuntsEnabled != 0) {
        view.stuntsScore = state.stunts.stuntsScore;
    }
    return view;
}

Batch Convert(const Session::Impl& impl, const sim::CudaSearchBatchExecution& execution)
{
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
    if (best.mutation) {
        batch.bestCandidateId = best.candidateId;
    }
    batch.bestMutationCount = best.mutationCount;
    batch.bestEvaluationTick = best.evaluationTick;
    batch.bestScore = best.score;
    batch.bestTimeMs = best.timeMs;
    batch.bestDetail0 = best.detail0;
    batch.bestDetail1 = best.detail1;
    batch.bestInputs.reserve(best.inputs.size() + impl.lateInputs.size());
    std::transform(best.inputs.begin(), best.inputs.end(), std::back_inserter(batch.bestInputs), FromCudaSearchInput);
    batch.bestInputs.insert(batch.bestInputs.end(), impl.lateInputs.begin(), impl.lateInputs.end());
    if (!best.stateCaptured) {
        return Batch::Success(std::move(batch));
    }
    auto clone = std::make_shared<ReplaySimulationInstanceClone>();
    if (sim::DecodeCudaCandidateState(best.state, clone.get()) != sim::CudaStateConversionResult::Success ||
        best.state.controlCursor < impl.prestartTicks) {
        return SearchError<PhysicsSandboxCudaSearchBatch>(Code::SimulationFailed, "CUDA winning state conversion failed");
    }
    batch.bestState = BestView(impl, best.state);
    auto snapshot = std::make_shared<PhysicsSandboxState::Impl>();
    snapshot->view = batch.bestState;
    snapshot->runtimeClone = std::move(clone);
    detail::ControlInputEvents controlEvents;
    controlEvents.reserve(batch.bestInputs.size());
    std::transform(batch.bestInputs.begin(), batch.bestInputs.end(), std::back_inserter(controlEvents),
                   detail::ControlInputEventOf);
    snapshot->inputs = detail::SandboxInputStorage::Full(batch.bestInputs, std::move(controlEvents));
    // No plan: a restore lays it from the inputs.
    snapshot->scenarioFingerprint = impl.scenarioFingerprint;
    snapshot->validationSeed = impl.validationSeed;
    snapshot->backend = SimulationBackend::Cuda;
    snapshot->tickDurationMs = impl.tickDurationMs;
    snapshot->prestartDurationMs = impl.prestartDurationMs;
    snapshot->simulationHorizonMs = static_cast<u32>(impl.durationMs);
    snapshot->timelineMode = impl.timelineMode;
    snapshot->cursor = static_cast<std::size_t>(best.state.controlCursor);
    snapshot->runtimeCloneSchema = SandboxRuntimeCloneSchema;
    batch.bestSnapshot = PhysicsSandboxState(std::move(snapshot));
    return Batch::Success(std::move(batch));
}

template<typename T, typename Body>
PhysicsSandboxResult<T> Guard(Body&& body, const char* allocation, const char* unexpected) noexcept
{
    Code code = Code::AllocationFailed;
    try {
        try {
            return body();
        } catch (const std::bad_alloc&) {
            return SearchError<T>(code, allocation);
        } catch (...) {
            code = Code::UnexpectedFailure;
            return SearchError<T>(code, unexpected);
        }
    } catch (...) {
        // Not even the text could be made.
        PhysicsSandboxError bare;
        bare.code = code;
        return PhysicsSandboxResult<T>::Failure(std::move(bare));
    }
}

}  // namespace physics_sandbox_cuda_search_session_detail

PhysicsSandboxResult<PhysicsSandboxCudaSearchBatch> ConvertCudaSearchExecution(
    const PhysicsSandboxCudaSearchSession::Impl& impl, const simulation::CudaSearchBatchExecution& execution)
{
    return physics_sandbox_cuda_search_session_detail::Convert(impl, execution);
}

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
    return d::Guard<PhysicsSandboxCudaSearchSession>(
        [&] { return d::Create(PhysicsSandboxAccess::Get(sandbox), configuration); },
        "CUDA search session allocation failed", "unexpected CUDA search session creation failure");
}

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
            if (!impl_ || !impl_->executor) {
                return d::SearchError<PhysicsSandboxCudaSearchBatch>(d::Code::InvalidSandbox,
                                                                     "CUDA search session is invalid");
            }
            return d::Convert(*impl_, impl_->executor->EvaluateBaseline(probe));
        },
        "CUDA baseline result allocation failed", "unexpected CUDA baseline evaluation failure");
}

PhysicsSandboxResult<PhysicsSandboxCudaSearchBatch> PhysicsSandboxCudaSearchSession::RunBatch(
    std::uint64_t firstCandidateId, std::uint32_t candidateCount, bool cancelled) noexcept
{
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
            if (!impl_ || !impl_->executor || candidateCount == 0) {
                return d::SearchError<std::uint32_t>(d::Code::InvalidRequest, "invalid CUDA calibration batch capacity");
            }
            std::string diagnostic;
            if (!impl_->executor->ReserveBatchCapacity(candidateCount, &diagnostic)) {
                return d::SearchError<std::uint32_t>(d::Code::AllocationFailed,
                                                     diagnostic.empty() ? "CUDA calibration capacity allocation failed"
                                                                        : diagnostic);
            }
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
            if (!impl_->executor->UpdateConditionTimes(lastImprovementTimeSeconds, lastRestartTimeSeconds)) {
                return d::SearchError<bool>(d::Code::InvalidRequest, "CUDA condition times are unavailable or invalid");
            }
            return Updated::Success(true);
        },
        "CUDA search session allocation failed", "unexpected CUDA search session failure");
}

}  // namespace vantorel::experimental
