#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/collision/GmCollision.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/race/ReplayRaceProgress.h"
#include "engine/race/ReplayStuntSimulationState.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSceneFingerprint.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceRouting.h"
#include "simulation/runtime/body/ReplayDynaFrameState.h"
#include "simulation/runtime/body/ReplayVehicleBody.h"
#include "simulation/runtime/definition/ReplaySimulationRunResult.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleSimulation.h"
#include "simulation/runtime/world/ReplayPhysicsWorld.h"
#include "vantorel/finish_time/FinishTimeEstimate.h"
#include "vantorel/simulation/SimulationBackend.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class ReplayBackend;
class ReplayMapScene;
class VIdavuDerorOdor;
struct ReplaySimulationDefinition;

// The result of one step.
struct ReplaySimulationStepExecution {
    ReplaySimulationStepExecution() = default;
    // A stepped tick's report, each member set once: one is made per tick.
    ReplaySimulationStepExecution(const CHmsDyna::CHmsStateDyna& current, const CHmsDyna::CHmsStateDyna& write,
                                  u32 respawns)
        : simulatedFrame(current), writeFrame(write), respawnExecutedCount(respawns)
    {
    }

    ReplaySimulationRunResult result = ReplaySimulationRunResult::Success;
    // The body's current state after the step.
    ReplayDynaFrameState simulatedFrame{};
    // The body's write state after the step, the one the game records.
    ReplayDynaFrameState writeFrame{};
    // The race's finish time once it is completed.
    std::optional<u32> finishTickMs;
    std::optional<vantorel::FinishTimeEstimate> finishTime;
    // Respawns performed at this tick.
    u32 respawnExecutedCount = 0;
};

// What the race cameras read of the car.
struct ReplayRaceCameraVehicleState {
    float signedSpeed = 0.0f;
    float turbo = 0.0f;
    float cameraFlightTransition = 0.0f;
    bool burning = false;
    bool gearChanged = false;
    // Only the car's own wheels, up to four, are set.
    std::array<bool, 4> wheelContact{true, true, true, true};
    std::array<bool, 4> wheelHasSurface{true, true, true, true};
    GmVec3 cameraSupportUp{0.0f, 1.0f, 0.0f};
};

// The car's body as the physics item that the runtime constructs.
CHmsItem::Properties ReplayVehicleItemProperties();

// Runs one car on one map, one control tick at a time, deterministically and
// on one thread. It owns the physics world, the environment, the car's body
// and the vehicle simulation, and drives the session's race. The reference
// step and the optimized steps give the same bits; on the tick where the race
// becomes completed, the tick is re-run to find the finish to the nanosecond.
// Between ticks the run can be captured into a clone and restored from one.
class ReplaySimulationRuntime {
public:
    enum class Phase : u8 {
        Detached = 0,
        Idle = 1,
        Stepping = 2,
    };

    // Everything the next ticks depend on. The definition, the environment,
    // the backend, the static scene and the caches stay with the runtime.
    struct RuntimeClone {
        ReplayPhysicsWorld::RuntimeClone world;
        ReplayVehicleBody::RuntimeClone body;
        ReplayVehicleSimulation::RuntimeClone vehicle;
        std::optional<vantorel::FinishTimeEstimate> finishTime;
        bool firstStep = true;
        bool stuntsEnabled = false;
    };

    // On the backend's physics; the runtime keeps nothing of the backend object.
    ReplaySimulationRuntime(VIdavuDerorOdor& race, const ReplayBackend& backend);
    ~ReplaySimulationRuntime();
    ReplaySimulationRuntime(const ReplaySimulationRuntime&) = delete;
    ReplaySimulationRuntime& operator=(const ReplaySimulationRuntime&) = delete;

    // Prepares a run; the first tick's controls and actions are applied here
    // and the tick itself is the first one stepped. The definition must
    // outlive the run.
    ReplaySimulationRunResult Start(const ReplaySimulationDefinition& definition, ReplayMapScene& mapScene,
                                    const GmIso4& spawnLocation, const ReplayControlTick& firstTick,
                                    u32 validationSeed);

    // The reference physics.
    ReplaySimulationStepExecution Step(const ReplayControlTick& tick);
    // The optimized collision queries; stunt runs without the car's
    // specialisations take the reference step.
    ReplaySimulationStepExecution StepOptimizedCpu(const ReplayControlTick& tick);
    // Also the compiled vehicle forces and native square roots.
    ReplaySimulationStepExecution StepOptimizedCpuNativeBinary32(const ReplayControlTick& tick);

    // The static-scene transforms of the optimized backends; they never fail
    // visibly, since the uncached optimized paths run without them.
    void PrepareOptimizedCpuStaticTransforms();
    void CertifyOptimizedCpuStaticTransformsForAdvance();
    // Both, back to back; a reused cache is checked against the scene once.
    void PrepareAndCertifyOptimizedCpuStaticTransforms();
    // Hands the cache to the session when the run ends, and a kept one to
    // the next run on the same installed scene: Prepare then reuses it if
    // it still matches the zone instead of building anew.
    std::unique_ptr<OptimizedCpuStaticSurfaceTransformCache> ReleaseOptimizedCpuStaticTransforms();
    void AdoptOptimizedCpuStaticTransforms(std::unique_ptr<OptimizedCpuStaticSurfaceTransformCache> cache);
    // The same hand-over for what the compiled force model built from the
    // car's curves; the next run takes over the curves whose keys are equal.
    // Adopt right after Start.
    OptimizedCpuVehicleForceContext::Compilation ReleaseOptimizedCpuVehicleCompilation();
    void AdoptOptimizedCpuVehicleCompilation(OptimizedCpuVehicleForceContext::Compilation compilation);
    // Whether the last Prepare kept an earlier run's cache.
    bool ReusedOptimizedCpuStaticTransformsForTesting() const;
    // The cache's fingerprint of the live static scene, when idle with a
    // cache built from expectedZone, which must be the runtime's zone.
    std::optional<OptimizedCpuStaticSceneFingerprint> CaptureOptimizedCpuStaticSceneFingerprintForTesting(
        const CHmsCollisionManager::SZone& expectedZone) const;
    // The car's force computations since the run started that the
    // optimized backend's compiled force model made or left to the car.
    OptimizedCpuVehicleForceContext::Counts OptimizedCpuVehicleForceCountsForTesting() const;

    // Single stages of a step, for differential tests of the optimized and
    // device physics; no caller in the library. Each does nothing (nothing,
    // false or 0) unless the runtime is started and idle and, where given,
    // dt > 0. The Capture ones run the stage, return the clone after it and
    // put the runtime back as it was. "Native" detection is the backend's
    // native binary32 one, under native square roots; forces are the native
    // ticks' force routine, begun on the SSE2 path.
    std::optional<RuntimeClone> CaptureForcePassReferenceForTesting(float dt);
    // The car's own forces alone, with the body's force and torque as the
    // last pass left them.
    std::optional<RuntimeClone> CaptureVehicleForcesReferenceForTesting(float dt);
    // Their start alone, on the compiled force model's path: the feedback
    // taken, fake contacts and integration.
    std::optional<RuntimeClone> CaptureVehiclePrefixReferenceForTesting(float dt);
    // The force pass, then the body's pre-collision integration.
    std::optional<RuntimeClone> CapturePreCollisionReferenceForTesting(float dt);
    // As above, then native detection into a fresh buffer, the response and
    // the post-collision step.
    std::optional<RuntimeClone> CaptureCollisionSubstepReferenceForTesting(float dt);
    // The body's contacts from native detection in the current state,
    // sorted for the response; the runtime is not changed.
    std::optional<std::vector<GmCollision>> CaptureCollisionReferenceForTesting();
    // Clock installed, native detection and its response applied.
    bool ApplyCollisionResponseReferenceForTesting();
    // One physics step on the native uncached world step with callbacks,
    // environment, clock and forces as a step has them; no controls,
    // respawns or race work.
    bool StepPhysicsKernelReferenceForTesting(const ReplayControlTick& tick);
    // The first part of a step (vehicle preparation unless first, callbacks,
    // clock); the phase stays.
    bool PrepareStepForTesting(const ReplayControlTick& tick);
    // Moving corpora of the collision zone's dynamic group.
    u32 DynamicCollisionCorpusCountForTesting() const;

    std::optional<u32> FinishTimeMs() const;
    std::optional<vantorel::FinishTimeEstimate> FinishTime() const;
    // Absent unless the run scores stunts.
    std::optional<u32> StuntsScore() const;
    ReplayDynaFrameState CurrentFrame() const;
    ReplayVehicleControlState CurrentControls() const;
    ReplayRaceCameraVehicleState CurrentRaceCameraState() const;
    CSceneVehicleCar::SConditionState CurrentConditionState() const;
    const ReplayRaceProgress& RaceProgress() const;
    Phase CurrentPhase() const;
    vantorel::SimulationBackend Backend() const;

    // The race's penalty for the overtime on runs that score stunts; absent
    // otherwise, changing nothing.
    std::optional<u32> ApplyReplayStuntTimePenalty(u32 overtimeMs);

    // Nothing unless started and idle.
    std::optional<RuntimeClone> CaptureRuntimeClone() const;
    // Reuses the clone's lists; false, the clone untouched, unless started and idle.
    bool CaptureRuntimeClone(RuntimeClone& clone) const;
    // Whether RestoreRuntimeClone may be given this clone; reserves what it needs.
    bool PrepareRuntimeCloneRestore(const RuntimeClone& clone);
    // Only after PrepareRuntimeCloneRestore accepted the clone. The race is
    // not touched: callers restore it first.
    void RestoreRuntimeClone(RuntimeClone clone) noexcept;

    struct State;

private:
    // The test tree's reach into single pieces of a step.
    friend struct ReplaySimulationInternals;

    std::unique_ptr<State> state_;
};

// The stunt rules' record of a stepped tick.
ReplayStuntSimulationState BuildReplayStuntSimulationState(const ReplaySimulationStepExecution& execution,
                                                           const CSceneVehicleCar::SVehicleCarState& carState,
                                                           const ReplayControlTick& tick);
