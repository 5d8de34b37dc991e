/*
 * Advances the run by one control tick on one of three physics paths. The public step methods
 * check that a step is allowed and choose the path; RunStep then prepares the vehicle, installs
 * callbacks, environment and clock, performs respawns, steps the world and updates the stunts.
 * While the race is open it also records its ticks, so that the one completing the race can be
 * re-run to locate the finish.
 */
#include "simulation/runtime/ReplaySimulationRuntime.h"

#include "engine/core/binary32/Binary32.h"
#include "simulation/runtime/ReplaySimulationRuntimeState.h"
#include "simulation/runtime/definition/ReplaySimulationDefinition.h"

#include <optional>
#include <utility>

namespace replay_simulation_runtime_step_detail {

using StepKind = ReplaySimulationRuntime::State::StepKind;

// The probe of a finish found on a tick of that kind. Without a certified
// static-transform cache the optimized probes run uncached.
FinishProbePhysicsPath ProbePathFor(StepKind kind)
{
    switch (kind) {
    case StepKind::OptimizedCpu:
        return FinishProbePhysicsPath::OptimizedCpu;
    case StepKind::OptimizedCpuNativeBinary32:
        return FinishProbePhysicsPath::OptimizedCpuNativeBinary32;
    case StepKind::Reference:
        break;
    }
    return FinishProbePhysicsPath::Reference;
}

ReplaySimulationStepExecution Refused()
{
    ReplaySimulationStepExecution execution;
    execution.result = ReplaySimulationRunResult::InvalidControlTimeline;
    return execution;
}

}  // namespace replay_simulation_runtime_step_detail

ReplaySimulationStepExecution ReplaySimulationRuntime::State::RunStep(const ReplayControlTick& tick, StepKind kind)
{
    namespace d = replay_simulation_runtime_step_detail;
    // The native kind runs only under the control state its selection saw.
    std::optional<Binary32::NativeNarrowingScope> nativeNarrowing;
    if (kind == StepKind::OptimizedCpuNativeBinary32) {
        // The optional holds the scope open until RunStep returns, so the finish probing at the
        // end runs under it too.
        nativeNarrowing.emplace();
    }

    // Until the race is completed the tick that completes it is re-run from
    // its start to locate the finish.
    const bool finishOpen = !captureFinishTransition && !replayingRewindTicks && !race.Progress().raceCompleted;
    // Decided before the physics, which may itself complete the race: if the flag is set here and
    // the race is completed afterwards, this is the completing tick.
    if (finishOpen) {
        KeepRewindBaseBeforeTick();
    }

    phase = Phase::Stepping;
    if (!firstStep) {
        vehicle.PrepareStep(tick, body);
    }
    CSceneVehicleCar& car = vehicle.Car();
    const bool suppressForces = tick.actions.suppressVehicleForceCallbacks;
    const CHmsItem::CCallback* computeForces = nullptr;
    if (kind == StepKind::OptimizedCpuNativeBinary32) {
        car.EnsurePhysicsCallbacks(1, suppressForces ? 0 : 1);
        if (const CHmsItem* item = car.HmsItem()) {
            // Looked up after EnsurePhysicsCallbacks, so the pointer reflects this tick's
            // suppression setting; it stays null when the car has no item.
            computeForces = item->CallbackGet(CHmsItem::ECallback_ComputeForces);
        }
    } else {
        car.EnableAbsorbContactCallback(1);
        car.EnablePhysicsUpdates(suppressForces ? 0 : 1);
    }
    world.InstallEnvironment(environment, definition->environment, !suppressForces);
    world.SetSimulationTime(tick);

    u32 respawnExecutedCount = 0;
    for (u32 respawn = 0; respawn < tick.actions.respawnAtCheckpointCount; ++respawn) {
        // A respawn that returns false is neither counted nor penalised: with a requested count of
        // 3 and one failure, the tick reports 2 and two penalties are applied, both at the tick's
        // own time.
        if (vehicle.Respawn(body)) {
            ++respawnExecutedCount;
            race.ApplyReplayStuntRespawnPenalty(tick.timeMs);
        }
    }

    switch (kind) {
    case StepKind::Reference:
        world.Step();
        break;
    case StepKind::OptimizedCpu:
        // Asked for on each tick, because the cache may serve one tick and not another; null
        // selects the uncached form of the same step.
        if (const OptimizedCpuStaticSurfaceTransformCache* cache = CertifiedStaticTransforms()) {
            world.StepOptimizedCpuCached(*cache);
        } else {
            world.StepOptimizedCpu();
        }
        break;
    case StepKind::OptimizedCpuNativeBinary32:
        // Has to precede the world step, which receives this context for its force computations.
        optimizedCpuVehicleForces.BeginTick(car, vantorel::simulation::OptimizedCpuBinary32MathPath::X86Sse2,
                                            computeForces);
        if (const OptimizedCpuStaticSurfaceTransformCache* cache = CertifiedStaticTransforms()) {
            world.StepOptimizedCpuNativeBinary32Cached(*cache, optimizedCpuVehicleForces);
        } else {
            world.StepOptimizedCpuNativeBinary32(optimizedCpuVehicleForces);
        }
        break;
    }

    ReplaySimulationStepExecution execution(body.Dyna().CurrentState(), body.Dyna().WriteState(), respawnExecutedCount);
    if (stuntsEnabled) {
        race.SetReplayStuntSimulationState(BuildReplayStuntSimulationState(execution, car.ReplayPhysicsState(), tick));
        race.UpdateStunts();
    }
    execution.finishTickMs = vehicle.FinishTimeMs();
    firstStep = false;
    // Must come before the finish work, since PrepareCloneRestore refuses a clone in any other
    // phase.
    phase = Phase::Idle;

    if (finishOpen) {
        if (!race.Progress().raceCompleted) {
            // The completing tick is not recorded, so a rewind stops at its start. If three ticks
            // were recorded since the base and the fourth completes the race, the rewind re-runs
            // those three and the fourth is left to be probed.
            RecordRewindTick(tick, kind);
        } else {
            EstimateFinishTime(tick, d::ProbePathFor(kind));
        }
    }
    // Read last, so an estimate made just above goes out with the tick that completed the race.
    execution.finishTime = finishTime;
    return execution;
}

ReplaySimulationStepExecution ReplaySimulationRuntime::Step(const ReplayControlTick& tick)
{
    namespace d = replay_simulation_runtime_step_detail;
    // Tested ahead of the phase, so a backend that cannot take a CPU step gives its own result
    // even before a run is started.
    if (state_->hostStepRefusal != ReplaySimulationRunResult::Success) {
        ReplaySimulationStepExecution execution;
        execution.result = state_->hostStepRefusal;
        return execution;
    }
    if (!state_->StartedAndIdle()) {
        return d::Refused();
    }
    return state_->RunStep(tick, State::StepKind::Reference);
}

ReplaySimulationStepExecution ReplaySimulationRuntime::StepOptimizedCpu(const ReplayControlTick& tick)
{
    namespace d = replay_simulation_runtime_step_detail;
    // Has to come first: the definition pointer is null until Start sets it, and the next test may
    // read through it.
    if (!state_->StartedAndIdle()) {
        return d::Refused();
    }
    // Only the Vudiriz car's stunt-sensitive kernels are certified exact.
    if (state_->stuntsEnabled && !state_->definition->optimizedCpuVudirizSpecializationsEnabled) {
        // Calling Step instead of RunStep keeps the check of the backend's refusal in force.
        return Step(tick);
    }
    return state_->RunStep(tick, State::StepKind::OptimizedCpu);
}

ReplaySimulationStepExecution ReplaySimulationRuntime::StepOptimizedCpuNativeBinary32(const ReplayControlTick& tick)
{
    namespace d = replay_simulation_runtime_step_detail;
    if (!state_->StartedAndIdle()) {
        return d::Refused();
    }
    if (!state_->definition->optimizedCpuVudirizSpecializationsEnabled) {
        // The fallback can go two levels down: without the specialisations a stunt run passes
        // through StepOptimizedCpu to the reference step, while a run without stunts stays on the
        // optimized one.
        return StepOptimizedCpu(tick);
    }
    return state_->RunStep(tick, State::StepKind::OptimizedCpuNativeBinary32);
}
