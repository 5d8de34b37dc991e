#pragma once

#include "engine/physics/world/CHmsCollisionSubstepObserver.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformCache.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForces.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/runtime/body/ReplayVehicleBody.h"
#include "simulation/runtime/environment/ReplayEnvironment.h"
#include "simulation/runtime/finish/FinishProbePhysicsPath.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleSimulation.h"
#include "simulation/runtime/world/ReplayPhysicsWorld.h"

#include <array>
#include <memory>
#include <optional>

// The runtime's private state. It is also the zone's collision-substep
// observer while a finish is being located.
struct ReplaySimulationRuntime::State final : CHmsCollisionSubstepObserver {
    // What a probe or a rewind restores: the runtime and the race together.
    struct Snapshot {
        RuntimeClone runtime;
        VIdavuDerorOdor::RuntimeClone race;
    };

    // Which of the three steps a tick runs.
    enum class StepKind : u8 {
        Reference,
        OptimizedCpu,
        OptimizedCpuNativeBinary32,
    };

    State(VIdavuDerorOdor& raceRules, const ReplayBackend& replayBackend);
    ~State() override;

    bool StartedAndIdle() const { return phase == Phase::Idle; }
    // The cache when it may serve this tick.
    const OptimizedCpuStaticSurfaceTransformCache* CertifiedStaticTransforms();
    const CPlugTree* MovingCollisionTree() const { return body.Corpus().CollisionTree(); }

    // One tick on the chosen physics; the guards are the caller's.
    ReplaySimulationStepExecution RunStep(const ReplayControlTick& tick, StepKind kind);
    bool CaptureClone(RuntimeClone& clone) const;
    // The clone's parts, whatever the phase.
    void CaptureCloneParts(RuntimeClone& clone) const;
    bool PrepareCloneRestore(const RuntimeClone& clone);
    void RestoreClone(RuntimeClone clone) noexcept;
    // The same from a kept clone, which stays as it is: each part is copied
    // into the room its preparation made. It keeps the static cache's
    // candidate lists: a list holds every record near a box and each query
    // still tests its own box, so lists made at any state give the same
    // contacts.
    void RestoreCloneParts(const RuntimeClone& clone) noexcept;

    // ---- the finish to the nanosecond ----
    // No capture in progress, nothing captured.
    void ClearFinishCapture();
    void BeforeCollisionSubstep(CHmsCorpus& corpus, float dt) override;
    void AfterCollisionSubstep(CHmsCorpus& corpus, float dt) override;
    // From the post-tick state of the tick that completed the race, to which
    // the runtime and the race return.
    void EstimateFinishTime(const ReplayControlTick& tick, FinishProbePhysicsPath path);
    // From the substep's start, once the zone prepared its collisions there.
    bool ProbeFinishSubstep(float dt, FinishProbePhysicsPath path);
    // ---- the rewind to a finishing tick's start ----
    // Copying the whole state before every tick costs more than re-running a
    // few ticks on the rare tick that finishes, so the state is kept only
    // every few ticks, with the ticks stepped since.
    static constexpr u32 kTicksPerRewindBase = 10;
    struct RewindTick {
        ReplayControlTick tick;
        StepKind kind = StepKind::Reference;
    };
    void KeepRewindBaseBeforeTick();
    void RecordRewindTick(const ReplayControlTick& tick, StepKind kind);
    // Back to the state before the last recorded tick's successor: the base,
    // then the ticks recorded since. False, changing nothing, without a base.
    bool RewindToPreTick();
    // After anything but a tick changes the runtime or the race.
    void ForgetRewindBase() { rewindBaseKept = false; }
    // Race first, then the runtime; false, changing nothing, when either
    // refuses. The finish's restores go back a few ticks at most, to where
    // the lists were made, so they keep them.
    bool RestoreSnapshot(const Snapshot& snapshot);

    ReplayPhysicsWorld world;
    ReplayEnvironment environment;
    ReplayVehicleBody body;
    ReplayVehicleSimulation vehicle;
    VIdavuDerorOdor& race;
    vantorel::SimulationBackend backend;
    // What a CPU step gives on the backend; Success when it steps.
    ReplaySimulationRunResult hostStepRefusal = ReplaySimulationRunResult::Success;
    const ReplaySimulationDefinition* definition = nullptr;
    bool staticSceneReady = false;
    bool firstStep = true;
    bool stuntsEnabled = false;
    Phase phase = Phase::Detached;
    OptimizedCpuVehicleForceContext optimizedCpuVehicleForces;
    // The optimized backends' cache of the static scene: only on their runs,
    // and only when it could be built. Never shared with another runtime.
    std::unique_ptr<OptimizedCpuStaticSurfaceTransformCache> staticTransforms;
    // A cache of an earlier run on this installed scene, not yet checked.
    bool staticTransformsAdopted = false;
    bool staticTransformsReused = false;
    std::optional<vantorel::FinishTimeEstimate> finishTime;
    bool captureFinishTransition = false;
    bool finishTransitionFound = false;
    bool finishBeforeSubstep = false;
    // Sums of the body's substep durations within the re-run tick.
    double finishElapsedSeconds = 0.0;
    double finishSubstepStartSeconds = 0.0;
    float finishSubstepDurationSeconds = 0.0f;
    std::optional<Snapshot> finishSubstepSnapshot;
    // The rewind base and the ticks stepped from it, in order.
    Snapshot finishTickSnapshot;
    std::array<RewindTick, kTicksPerRewindBase> rewindTicks{};
    u32 rewindTickCount = 0;
    bool rewindBaseKept = false;
    // While recorded ticks are re-run: they neither record nor finish.
    bool replayingRewindTicks = false;
};
