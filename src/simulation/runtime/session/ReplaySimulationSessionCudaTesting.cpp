/*
 * Gives tests access to single parts of a simulation step, on the device and on the host. The
 * device hooks hand the process's device, the session's uploaded copies and the incremental seed
 * to a comparison function and return its record. Three hooks work on the host runtime directly:
 * two bring it to a chosen point inside a step, and one runs a whole step in native binary32. A
 * successful StartIncremental should come first, since it supplies both the runtime and the seed.
 */
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "engine/core/func/GameRandomState.h"
#include "simulation/backends/cuda/CudaTimelineDeviceApi.h"
#include "simulation/runtime/session/ReplayCudaCandidateBatch.h"
#include "simulation/runtime/session/ReplayCudaCandidateBatchDifferential.h"
#include "simulation/runtime/session/ReplayCudaPreCollisionStage.h"
#include "simulation/runtime/session/ReplayCudaStepPieceDifferentials.h"
#include "simulation/runtime/session/ReplayCudaTimelineTickDifferential.h"
#include "simulation/runtime/session/ReplaySimulationSessionImpl.h"

#include <utility>

// The session's comparison hooks: the device runs are the free functions of
// ReplayCudaCandidateBatch and the differentials, given the process's
// device and this session's uploaded map and car.
namespace replay_simulation_session_cuda_testing_detail {

#if !VANTOREL_WITH_CUDA
constexpr const char* NotCompiled = "CUDA support is not compiled into this build";

// The other fields keep their defaults, so a test has to look at the diagnostic to tell this
// record from a real comparison.
ReplayCudaVehiclePrefixDifferential NotCompiledDifferential()
{
    ReplayCudaVehiclePrefixDifferential record;
    record.diagnostic = NotCompiled;
    return record;
}
#endif

}  // namespace replay_simulation_session_cuda_testing_detail

#if VANTOREL_WITH_CUDA
namespace replay_simulation_session_cuda_testing_detail {

// The process's device with this session's device copies; both addresses
// null unless the backend is the GPU one and the copies are ready.
ReplayCudaRunDevice ProcessDevice(vantorel::SimulationBackend backend, const ReplaySimulationCudaState& cuda)
{
    // Readiness is judged for both copies together. With the scene uploaded but no configuration,
    // both addresses are null here, whereas RunTimelineOnCudaDevice would still pass the scene's
    // address.
    const bool ready =
        backend == vantorel::SimulationBackend::Cuda && cuda.deviceScene.Ready() && cuda.deviceConfiguration.Ready();
    // The braces fill ReplayCudaRunDevice by position: device interface, scene, configuration.
    return {vantorel::simulation::CudaRuntimeTimelineDeviceApi(), ready ? cuda.deviceScene.DeviceData() : nullptr,
            ready ? cuda.deviceConfiguration.DeviceData() : nullptr};
}

}  // namespace replay_simulation_session_cuda_testing_detail
#endif

vantorel::simulation::CudaTimelineBatchResult ReplaySimulationSession::ExecuteCudaCandidateBatchForTesting(
    std::span<const ReplayControlTick> ticks, u32 candidateCount, bool mutateControls, u64 initialControlCursor,
    bool cancellationRequested)
{
    namespace d = replay_simulation_session_cuda_testing_detail;
#if VANTOREL_WITH_CUDA
    // The seed is not a parameter of the hook: it is the one saved by the last successful
    // StartIncremental, or 0 if there has been none.
    return ExecuteReplayCudaCandidateBatch(*this, d::ProcessDevice(impl_->backend, impl_->cuda), ticks,
                                           candidateCount, mutateControls, impl_->incrementalValidationSeed,
                                           initialControlCursor, cancellationRequested);
#else
    static_cast<void>(ticks);
    static_cast<void>(candidateCount);
    static_cast<void>(mutateControls);
    static_cast<void>(initialControlCursor);
    static_cast<void>(cancellationRequested);
    vantorel::simulation::CudaTimelineBatchResult result;
    // Uses the ordinary failure status, so callers need no separate case for builds without CUDA;
    // the diagnostic tells the two apart.
    result.status = vantorel::simulation::CudaTimelineStatus::DeviceFailure;
    result.diagnostic = d::NotCompiled;
    return result;
#endif
}

ReplayCudaVehiclePrefixDifferential ReplaySimulationSession::RunCudaCandidateBatchDifferentialForTesting(
    std::span<const ReplayControlTick> ticks, u32 candidateCount, bool mutateControls, u64 initialControlCursor)
{
    namespace d = replay_simulation_session_cuda_testing_detail;
#if VANTOREL_WITH_CUDA
    // Takes the same batch arguments as ExecuteCudaCandidateBatchForTesting apart from
    // cancellation, so a comparison that fails can be rerun there to see the raw device result.
    return RunReplayCudaCandidateBatchDifferential(*this, d::ProcessDevice(impl_->backend, impl_->cuda), ticks,
                                                   candidateCount, mutateControls, impl_->incrementalValidationSeed,
                                                   initialControlCursor);
#else
    static_cast<void>(ticks);
    static_cast<void>(candidateCount);
    static_cast<void>(mutateControls);
    static_cast<void>(initialControlCursor);
    return d::NotCompiledDifferential();
#endif
}

ReplayCudaVehiclePrefixDifferential ReplaySimulationSession::RunCudaTimelineTickDifferentialForTesting(
    const ReplayControlTick& tick)
{
    namespace d = replay_simulation_session_cuda_testing_detail;
#if VANTOREL_WITH_CUDA
    // Takes a whole control tick, where the narrower hooks below take a bare time step or nothing.
    return RunReplayCudaTimelineTickDifferential(*this, d::ProcessDevice(impl_->backend, impl_->cuda), tick,
                                                 impl_->incrementalValidationSeed);
#else
    static_cast<void>(tick);
    return d::NotCompiledDifferential();
#endif
}

ReplayCudaVehiclePrefixDifferential ReplaySimulationSession::RunCudaVehiclePrefixDifferentialForTesting(float dt)
{
    namespace d = replay_simulation_session_cuda_testing_detail;
#if VANTOREL_WITH_CUDA
    // The time step is handed on as given, with no range check at this level.
    return RunReplayCudaVehiclePrefixDifferential(*this, d::ProcessDevice(impl_->backend, impl_->cuda), dt,
                                                  impl_->incrementalValidationSeed);
#else
    static_cast<void>(dt);
    return d::NotCompiledDifferential();
#endif
}

ReplayCudaVehiclePrefixDifferential ReplaySimulationSession::RunCudaVehicleForceDifferentialForTesting(float dt)
{
    namespace d = replay_simulation_session_cuda_testing_detail;
#if VANTOREL_WITH_CUDA
    return RunReplayCudaVehicleForceDifferential(*this, d::ProcessDevice(impl_->backend, impl_->cuda), dt,
                                                 impl_->incrementalValidationSeed);
#else
    static_cast<void>(dt);
    return d::NotCompiledDifferential();
#endif
}

ReplayCudaVehiclePrefixDifferential ReplaySimulationSession::RunCudaCollisionDifferentialForTesting()
{
    namespace d = replay_simulation_session_cuda_testing_detail;
#if VANTOREL_WITH_CUDA
    // There is no tick or time step to pass, so the comparison depends on the session's present
    // state, the device copies and the seed.
    return RunReplayCudaCollisionDifferential(*this, d::ProcessDevice(impl_->backend, impl_->cuda),
                                              impl_->incrementalValidationSeed);
#else
    return d::NotCompiledDifferential();
#endif
}

ReplayCudaVehiclePrefixDifferential ReplaySimulationSession::RunCudaPhysicsStepDifferentialForTesting()
{
    namespace d = replay_simulation_session_cuda_testing_detail;
#if VANTOREL_WITH_CUDA
    // Like the collision comparison, this has no input of its own; to compare another situation,
    // bring the session there first.
    return RunReplayCudaPhysicsStepDifferential(*this, d::ProcessDevice(impl_->backend, impl_->cuda),
                                                impl_->incrementalValidationSeed);
#else
    return d::NotCompiledDifferential();
#endif
}

ReplayCudaVehiclePrefixDifferential ReplaySimulationSession::RunCudaCollisionSubstepDifferentialForTesting(float dt)
{
    namespace d = replay_simulation_session_cuda_testing_detail;
#if VANTOREL_WITH_CUDA
    // StageCollisionSubstepForTesting takes the host runtime through a substep of the same kind,
    // and it refuses a dt that is not positive.
    return RunReplayCudaCollisionSubstepDifferential(*this, d::ProcessDevice(impl_->backend, impl_->cuda), dt,
                                                     impl_->incrementalValidationSeed);
#else
    static_cast<void>(dt);
    return d::NotCompiledDifferential();
#endif
}

ReplayCudaVehiclePrefixDifferential ReplaySimulationSession::RunCudaPreCollisionDifferentialForTesting(float dt)
{
    namespace d = replay_simulation_session_cuda_testing_detail;
#if VANTOREL_WITH_CUDA
    return RunReplayCudaPreCollisionDifferential(*this, d::ProcessDevice(impl_->backend, impl_->cuda), dt,
                                                 impl_->incrementalValidationSeed);
#else
    static_cast<void>(dt);
    return d::NotCompiledDifferential();
#endif
}

bool ReplaySimulationSession::StageCudaPreCollisionForTesting(float dt)
{
#if VANTOREL_WITH_CUDA
    namespace d = replay_simulation_session_cuda_testing_detail;
    // Answers with a plain bool instead of a record, so a refusal carries no reason.
    return StageReplayCudaPreCollision(*this, d::ProcessDevice(impl_->backend, impl_->cuda), dt,
                                       impl_->incrementalValidationSeed);
#else
    static_cast<void>(dt);
    return false;
#endif
}

bool ReplaySimulationSession::StageCudaTimelinePrefixForTesting(const ReplayControlTick& tick)
{
    // Runs on the host runtime and is compiled in both kinds of build, yet it still demands the
    // CUDA backend and a started run.
    ReplaySimulationRuntime* runtime = impl_->instance.runtime.get();
    if (impl_->backend != vantorel::SimulationBackend::Cuda || runtime == nullptr) {
        return false;
    }
    // Has to be a named object: it keeps this run's random state installed until the method
    // returns, whereas a temporary would be gone before the step is prepared.
    const dodo::simulation::InstalledGameRandomState random(impl_->instance.randomState);
    return runtime->PrepareStepForTesting(tick);
}

bool ReplaySimulationSession::StageCollisionSubstepForTesting(float dt)
{
    ReplaySimulationRuntime* runtime = impl_->instance.runtime.get();
    // Written as a negated comparison so that NaN is refused too: NaN > 0 is false, so its
    // negation is true, while a test for dt <= 0 would let it through. A dt of 0.01 passes; 0 and
    // -0.01 do not.
    if (impl_->backend != vantorel::SimulationBackend::Cuda || runtime == nullptr || !(dt > 0.0f)) {
        return false;
    }
    const dodo::simulation::InstalledGameRandomState random(impl_->instance.randomState);
    // The substep's outcome arrives as a clone and becomes the session's state only through the
    // restore below.
    std::optional<ReplaySimulationRuntime::RuntimeClone> after =
        runtime->CaptureCollisionSubstepReferenceForTesting(dt);
    // The order matters: an empty capture must be caught before it is dereferenced, and the
    // restore has to be prepared while the clone is still whole, because the next call moves it
    // away.
    if (!after || !runtime->PrepareRuntimeCloneRestore(*after)) {
        return false;
    }
    runtime->RestoreRuntimeClone(std::move(*after));
    return true;
}

ReplaySimulationStepExecution ReplaySimulationSession::StepOptimizedCpuNativeBinary32ForTesting(
    const ReplayControlTick& tick)
{
    ReplaySimulationInstance& instance = impl_->instance;
    if (!instance.runtime) {
        // Without a started run the step is refused with a result code, so a test can call this
        // before StartIncremental and get an answer instead of a null dereference.
        ReplaySimulationStepExecution refused;
        refused.result = ReplaySimulationRunResult::InvalidControlTimeline;
        return refused;
    }
    const dodo::simulation::InstalledGameRandomState random(instance.randomState);
    // Calls the native binary32 step by name, bypassing the step that the session's backend would
    // select.
    const ReplaySimulationStepExecution execution = instance.runtime->StepOptimizedCpuNativeBinary32(tick);
    // Counts respawns into the same total as AdvanceIncremental, so the two can be mixed in one
    // run: a total of 2 and a step with 1 respawn give 3. A failed step adds nothing.
    if (execution.result == ReplaySimulationRunResult::Success) {
        instance.incrementalRespawnCount += execution.respawnExecutedCount;
    }
    return execution;
}
