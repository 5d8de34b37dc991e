#include "simulation/runtime/ReplaySimulationRuntimeState.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "simulation/backends/optimized/OptimizedCpuCollisionResponse.h"
#include "simulation/backends/optimized/OptimizedCpuCorpusForces.h"
#include "simulation/backends/optimized/OptimizedCpuDynaIntegration.h"
#include "simulation/runtime/finish/FinishTimeRefinement.h"

#include <optional>
#include <utility>

namespace replay_finish_substep_capture_detail {

// The detection a probe runs: the one of the tick it repeats, cached when
// the cache serves it.
ReplayPhysicsStepPath DetectionPathFor(FinishProbePhysicsPath path, bool cached)
{
    switch (path) {
    case FinishProbePhysicsPath::OptimizedCpu:
    case FinishProbePhysicsPath::OptimizedCpuCached:
        return cached ? ReplayPhysicsStepPath::OptimizedCpuCached : ReplayPhysicsStepPath::OptimizedCpu;
    case FinishProbePhysicsPath::OptimizedCpuNativeBinary32:
    case FinishProbePhysicsPath::OptimizedCpuNativeBinary32Cached:
        return cached ? ReplayPhysicsStepPath::OptimizedCpuNativeBinary32Cached
                      : ReplayPhysicsStepPath::OptimizedCpuNativeBinary32;
    case FinishProbePhysicsPath::Reference:
        break;
    }
    return ReplayPhysicsStepPath::Reference;
}

}  // namespace replay_finish_substep_capture_detail

void ReplaySimulationRuntime::State::ClearFinishCapture()
{
    captureFinishTransition = false;
    finishTransitionFound = false;
    finishBeforeSubstep = false;
    finishElapsedSeconds = 0.0;
    finishSubstepStartSeconds = 0.0;
    finishSubstepDurationSeconds = 0.0f;
    finishSubstepSnapshot.reset();
    ForgetRewindBase();
}

void ReplaySimulationRuntime::State::BeforeCollisionSubstep(CHmsCorpus& corpus, float)
{
    if (!captureFinishTransition || finishTransitionFound || &corpus != &body.Corpus()) {
        return;
    }
    // The runtime is stepping, so its parts are taken directly, into the
    // storage of the previous substep's capture.
    Snapshot& snapshot = finishSubstepSnapshot ? *finishSubstepSnapshot : finishSubstepSnapshot.emplace();
    CaptureCloneParts(snapshot.runtime);
    race.CaptureRuntimeClone(snapshot.race);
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
    RestoreCloneParts(snapshot.runtime);
    return true;
}

void ReplaySimulationRuntime::State::EstimateFinishTime(const ReplayControlTick& tick, FinishProbePhysicsPath path)
{
    Snapshot final;
    if (!rewindBaseKept || !CaptureClone(final.runtime)) {
        return;
    }
    race.CaptureRuntimeClone(final.race);
    if (!RewindToPreTick()) {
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
    // are always accepted and the runtime ends in its post-tick state. Every
    // probe restores the substep's start first, so the post-tick state is
    // restored once, after the last one.
    if (!usable) {
        RestoreSnapshot(final);
        return;
    }
    // Every probe starts from the substep's start, so the zone's collision
    // pairs, prepared from the bodies' speeds there, are the same for all.
    bool collisionsPrepared = false;
    const std::optional<vantorel::FinishTimeEstimate> refined =
        RefineReplayFinishTime(substep, [&](float duration) {
            if (!RestoreSnapshot(*substepStart)) {
                return false;
            }
            if (!collisionsPrepared) {
                world.CollisionZone().PrepareCollisions();
                collisionsPrepared = true;
            }
            return ProbeFinishSubstep(duration, path);
        });
    RestoreSnapshot(final);
    finishTime = refined;
}

bool ReplaySimulationRuntime::State::ProbeFinishSubstep(float dt, FinishProbePhysicsPath path)
{
    namespace d = replay_finish_substep_capture_detail;
    if (phase != Phase::Idle || !(dt > 0.0f)) {
        return false;
    }
    // The cache serves the probe as it served the tick; a cached probe
    // without one has nothing to detect with.
    const OptimizedCpuStaticSurfaceTransformCache* cache = CertifiedStaticTransforms();
    const bool cachedPath = path == FinishProbePhysicsPath::OptimizedCpuCached
        || path == FinishProbePhysicsPath::OptimizedCpuNativeBinary32Cached;
    if (cachedPath && cache == nullptr) {
        return false;
    }
    const ReplayPhysicsStepPath detection = d::DetectionPathFor(path, cache != nullptr);
    const bool native = detection == ReplayPhysicsStepPath::OptimizedCpuNativeBinary32
        || detection == ReplayPhysicsStepPath::OptimizedCpuNativeBinary32Cached;
    CHmsCorpus& corpus = body.Corpus();
    CHmsDyna& dyna = body.Dyna();
    // The zone's own buffer, as a substep of the tick uses: nothing reads it
    // between substeps, and a probe then allocates nothing.
    CHmsCollisionBuffer& buffer = world.Zone().CollisionBuffer();
    buffer.Clear();

    world.InstallSimulationTimeAsCurrent();
    phase = Phase::Stepping;
    if (native) {
        const CHmsItem* item = vehicle.Car().HmsItem();
        optimizedCpuVehicleForces.BeginTick(vehicle.Car(), vantorel::simulation::OptimizedCpuBinary32MathPath::X86Sse2,
                                            item ? item->CallbackGet(CHmsItem::ECallback_ComputeForces) : nullptr);
    }
    {
        // As the native ticks do: their detection takes native square roots.
        std::optional<Binary32::NativeSqrtScope> nativeSqrt;
        std::optional<Binary32::NativeNarrowingScope> nativeNarrowing;
        if (native) {
            nativeSqrt.emplace();
            nativeNarrowing.emplace();
        }
        if (native) {
            ComputeCorpusForcesOptimizedCpuVehicle(world.Zone(), corpus, dt, optimizedCpuVehicleForces);
        } else {
            world.Zone().ComputeCorpusForces(corpus, dt);
        }
        // The dynamics steps of the tick it repeats.
        if (native) {
            DoPreCollisionDynamicOptimizedCpuNativeBinary32(dyna, dt);
        } else {
            dyna.DoPreCollisionDynamic(dt);
        }
        world.DetectCorpus(detection, {cache, &optimizedCpuVehicleForces}, buffer, corpus);
        // The optimized ticks' response gives the reference's bits at less cost.
        if (detection == ReplayPhysicsStepPath::Reference) {
            world.Zone().ComputeCollisionResponse(buffer);
        } else {
            ComputeCollisionResponseOptimizedCpu(buffer);
        }
        if (native) {
            DoPostCollisionDynamicOptimizedCpuNativeBinary32(dyna);
        } else {
            dyna.DoPostCollisionDynamic();
        }
    }
    const bool completed = race.Progress().raceCompleted;
    phase = Phase::Idle;
    return completed;
}
