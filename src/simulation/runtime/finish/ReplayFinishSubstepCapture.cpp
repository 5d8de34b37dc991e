#include "simulation/runtime/ReplaySimulationRuntimeState.h"

#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "simulation/runtime/finish/FinishTimeRefinement.h"

#include <utility>

void ReplaySimulationRuntime::State::ClearFinishCapture()
{
    captureFinishTransition = false;
    finishTransitionFound = false;
    finishBeforeSubstep = false;
    finishElapsedSeconds = 0.0;
    finishSubstepStartSeconds = 0.0;
    finishSubstepDurationSeconds = 0.0f;
    finishSubstepSnapshot.reset();
}

void ReplaySimulationRuntime::State::BeforeCollisionSubstep(CHmsCorpus& corpus, float)
{
    if (!captureFinishTransition || finishTransitionFound || &corpus != &body.Corpus()) {
        return;
    }
    // The runtime is stepping, so its parts are taken directly.
    Snapshot snapshot;
    CaptureCloneParts(snapshot.runtime);
    race.CaptureRuntimeClone(snapshot.race);
    finishSubstepSnapshot = std::move(snapshot);
    finishSubstepStartSeconds = finishElapsedSeconds;
    finishBeforeSubstep = race.Progress().raceCompleted;
}

void ReplaySimulationRuntime::State::AfterCollisionSubstep(CHmsCorpus& corpus, float dt)
{
    if (!captureFinishTransition || &corpus != &body.Corpus()) {
        return;
    }
    if (!finishTransitionFound && !finishBeforeSubstep && race.Progress().raceCompleted) {
        finishTransitionFound = true;
        finishSubstepDurationSeconds = dt;
    }
    finishElapsedSeconds += static_cast<double>(dt);
}

bool ReplaySimulationRuntime::State::RestoreSnapshot(const Snapshot& snapshot)
{
    if (!race.PrepareRuntimeCloneRestore(snapshot.race) || !PrepareCloneRestore(snapshot.runtime)) {
        return false;
    }
    race.RestoreRuntimeClone(snapshot.race);
    RestoreClone(snapshot.runtime);
    return true;
}

void ReplaySimulationRuntime::State::EstimateFinishTime(const ReplayControlTick& tick, FinishProbePhysicsPath path,
                                                        RuntimeClone preTickRuntime,
                                                        VIdavuDerorOdor::RuntimeClone preTickRace)
{
    Snapshot final;
    if (!CaptureClone(final.runtime)) {
        return;
    }
    race.CaptureRuntimeClone(final.race);
    Snapshot preTick{std::move(preTickRuntime), std::move(preTickRace)};
    if (!RestoreSnapshot(preTick)) {
        return;
    }

    ClearFinishCapture();
    captureFinishTransition = true;
    world.Zone().SetCollisionSubstepObserver(this);
    StepKind kind = StepKind::Reference;
    if (path == FinishProbePhysicsPath::OptimizedCpu || path == FinishProbePhysicsPath::OptimizedCpuCached) {
        kind = StepKind::OptimizedCpu;
    } else if (path == FinishProbePhysicsPath::OptimizedCpuNativeBinary32
               || path == FinishProbePhysicsPath::OptimizedCpuNativeBinary32Cached) {
        kind = StepKind::OptimizedCpuNativeBinary32;
    }
    const ReplaySimulationRunResult rerun = RunStep(tick, kind).result;
    world.Zone().SetCollisionSubstepObserver(nullptr);
    captureFinishTransition = false;

    const std::optional<Snapshot> substepStart = std::move(finishSubstepSnapshot);
    finishSubstepSnapshot.reset();
    const bool usable = rerun == ReplaySimulationRunResult::Success && finishTransitionFound && substepStart;
    ReplayFinishSubstep substep;
    substep.tickTimeMs = tick.timeMs;
    substep.tickPeriodMs = tick.periodMs;
    substep.substepStartSeconds = finishSubstepStartSeconds;
    substep.substepDurationSeconds = finishSubstepDurationSeconds;

    // The clones come from this runtime and race within one tick, so they
    // are always accepted and the runtime ends in its post-tick state.
    RestoreSnapshot(final);
    if (!usable) {
        return;
    }
    const std::optional<vantorel::FinishTimeEstimate> refined =
        RefineReplayFinishTime(substep, [&](float duration) {
            return RestoreSnapshot(*substepStart) && ProbeFinishSubstep(duration, path);
        });
    RestoreSnapshot(final);
    finishTime = refined;
}

bool ReplaySimulationRuntime::State::ProbeFinishSubstep(float dt, FinishProbePhysicsPath path)
{
    if (phase != Phase::Idle || !(dt > 0.0f)) {
        return false;
    }
    // No static-transform cache is built yet, so the cached probes have none.
    if (path == FinishProbePhysicsPath::OptimizedCpuCached
        || path == FinishProbePhysicsPath::OptimizedCpuNativeBinary32Cached) {
        return false;
    }
    CHmsCorpus& corpus = body.Corpus();
    CHmsDyna& dyna = body.Dyna();
    CHmsCollisionManager::SZone& collisionZone = world.CollisionZone();
    CHmsCollisionBuffer buffer;

    world.InstallSimulationTimeAsCurrent();
    collisionZone.PrepareCollisions();
    phase = Phase::Stepping;
    if (path == FinishProbePhysicsPath::OptimizedCpuNativeBinary32) {
        const CHmsItem* item = vehicle.Car().HmsItem();
        optimizedCpuVehicleForces.BeginTick(vehicle.Car(), vantorel::simulation::OptimizedCpuBinary32MathPath::X86Sse2,
                                            item ? item->CallbackGet(CHmsItem::ECallback_ComputeForces) : nullptr);
    }
    // The optimized detections and compiled forces give the reference bits;
    // every path takes the reference ones until the optimized backend has them.
    world.Zone().ComputeCorpusForces(corpus, dt);
    dyna.DoPreCollisionDynamic(dt);
    collisionZone.DetectCollisionsCorpus(buffer, corpus);
    world.Zone().ComputeCollisionResponse(buffer);
    dyna.DoPostCollisionDynamic();
    const bool completed = race.Progress().raceCompleted;
    phase = Phase::Idle;
    return completed;
}
