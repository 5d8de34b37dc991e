#pragma once

#include "engine/core/Types.h"
#include "engine/game/challenge/EChallengePlayMode.h"
#include "engine/static_scene/StaticSceneModelCollection.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/gpu_layouts/CudaDeviceStaticConfiguration.h"
#include "simulation/gpu_layouts/CudaSearchExecutor.h"
#include "simulation/gpu_layouts/CudaTimelineBatch.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSceneFingerprint.h"
#include "simulation/runtime/definition/ReplaySimulationRunResult.h"
#include "simulation/runtime/render_scene/StaticCollisionTriangles.h"
#include "simulation/runtime/session/ReplayCudaVehiclePrefixDifferential.h"
#include "simulation/runtime/session/ReplaySimulationInstanceClone.h"
#include "simulation/runtime/session/ReplaySimulationStateView.h"
#include "simulation/runtime/session/ReplaySimulationTimelineResult.h"
#include "vantorel/experimental/PhysicsSandboxRenderScene.h"
#include "vantorel/simulation/SimulationBackend.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantorel::simulation {
class CudaSessionModule;
}

class DEzadIzuVirazozorAreviderezuz;
class ReplaySimulationRuntime;
struct ReplaySimulationStepExecution;
class VIdavuDerorOdor;
struct ReplaySimulationDefinition;

namespace DodoFormat {
struct ReplayChallengeMetadata;
}

// The one way a map is simulated with one car: the map scene, the race and
// the runtime of the current run, on a backend fixed for the session's life.
// One thread at a time; parallel workers each take a session made with
// ClonePrepared, sharing only the immutable static products. Runs refuse to
// start outside a deterministic execution scope.
class ReplaySimulationSession {
public:
    using StaticCollisionTriangleList = std::shared_ptr<const std::vector<ReplayStaticCollisionTriangle>>;

    explicit ReplaySimulationSession(vantorel::SimulationBackend backend);
    ~ReplaySimulationSession();
    ReplaySimulationSession(const ReplaySimulationSession&) = delete;
    ReplaySimulationSession& operator=(const ReplaySimulationSession&) = delete;

    vantorel::SimulationBackend Backend() const;

    // ---- the map ----
    // A new session on the same prepared map, with a fresh race and no run;
    // null when this one has no prepared map.
    std::unique_ptr<ReplaySimulationSession> ClonePrepared() const;
    // Back to the empty state; the backend stays.
    void Reset();
    bool PreloadChallenge(DEzadIzuVirazozorAreviderezuz& construction);
    // The world-space collision triangles of the models, then the models
    // into the map scene; nothing of the session changes on failure.
    bool InstallStaticScene(StaticSceneModelCollection models);
    void ActivateStaticScene();
    // One required lap unless the race is a lap race.
    void ConfigureReplayRace(EChallengePlayMode playMode, bool lapRace, u32 lapCount);
    // The map's own play mode (Race when it declares none) and laps.
    void ConfigureReplayRace(const DodoFormat::ReplayChallengeMetadata& map);

    // ---- runs ----
    // Starts and steps every tick, observing the ticks that ask for it.
    ReplaySimulationTimelineResult SimulateTimeline(const ReplaySimulationDefinition& definition,
                                                    std::span<const ReplayControlTick> ticks, u32 validationSeed);
    // Starts without stepping the first tick.
    ReplaySimulationRunResult StartIncremental(const ReplaySimulationDefinition& definition,
                                               const ReplayControlTick& firstTick, u32 validationSeed);
    // Steps ticks[begin, begin + count) of the current run; no observations.
    ReplaySimulationTimelineResult AdvanceIncremental(std::span<const ReplayControlTick> ticks, std::size_t begin,
                                                      std::size_t count);

    // ---- clones ----
    // Null before a start, after a start that left no runtime, or mid-step.
    std::shared_ptr<const ReplaySimulationInstanceClone> CaptureRuntimeClone() const;
    // Whether RestoreRuntimeClone may be given this clone; reserves what it needs.
    bool PrepareRuntimeCloneRestore(const ReplaySimulationInstanceClone& clone);
    // Only right after PrepareRuntimeCloneRestore accepted the clone.
    void RestoreRuntimeClone(ReplaySimulationInstanceClone clone) noexcept;

    // The stunt overtime penalty; no value without a run that scores stunts.
    std::optional<u32> ApplyReplayStuntTimePenalty(u32 overtimeMs);

    // ---- what the state view reads ----
    // Null until a static scene is installed.
    StaticCollisionTriangleList StaticCollisionTriangles() const;
    // Built with the collision triangles; null until a static scene is installed.
    vantorel::experimental::PhysicsSandboxRenderSceneHandle StaticRenderScene() const;
    // None without a runtime.
    std::optional<ReplaySimulationStateView> CurrentState() const;
    // The optimized backend's fingerprint of the map's static scene; none
    // without a runtime or when the runtime has no cache for that scene.
    std::optional<OptimizedCpuStaticSceneFingerprint> CaptureOptimizedCpuStaticSceneFingerprintForTesting() const;
    const ReplaySimulationRuntime* Runtime() const;
    const VIdavuDerorOdor& Race() const;
    u32 IncrementalRespawnCount() const;
    // The last GPU preparation or execution message.
    const std::string& CudaInitializationDiagnostic() const;

    // ---- the GPU search ----
    // Builds, at most once until Reset, the search kernel module specialised
    // for this map and car; the diagnostic, when given, gets the last message.
    bool PrepareCudaSearchSpecialization(std::string* diagnostic = nullptr);
    // Null until a build succeeded.
    std::shared_ptr<const vantorel::simulation::CudaSessionModule> CudaSearchSpecialization() const noexcept;
    std::string CudaSearchSpecializationDiagnostic() const;
    // A GPU search branching from the current state, its controls from the
    // cursor on; the session fills in the branch state and its device copies.
    std::optional<vantorel::simulation::CudaSearchExecutor> CreateCudaSearchExecutor(
        vantorel::simulation::CudaSearchExecutorConfiguration configuration, u64 initialControlCursor,
        std::string* diagnostic);
    // The current state as a GPU search's branch, its controls from the
    // cursor on, on any backend; false with the reason when there is none.
    bool EncodeCudaSearchBranchState(u64 initialControlCursor, vantorel::simulation::CudaCandidateState* branch,
                                     std::string* diagnostic) const;
    // The outcome of the last scene and configuration uploads; none before one.
    std::optional<vantorel::simulation::CudaSceneTransferMetrics> CudaSceneTransferMetricsForTesting() const;
    // The same flattening of the installed map on any backend, so that the
    // kernels can be run on the CPU against this session; none before a
    // static scene is installed or when it does not flatten.
    std::optional<vantorel::simulation::CudaHostScene> FlattenCudaSceneForTesting() const;
    std::optional<vantorel::simulation::CudaStaticConfigurationTransferMetrics>
    CudaStaticConfigurationTransferMetricsForTesting() const;
    // The last device timeline's counts, bytes and times; none before one ran.
    std::optional<vantorel::simulation::CudaTimelineExecutionMetrics> CudaTimelineMetricsForTesting() const;

    // ---- GPU comparison hooks (ReplaySimulationSessionCudaTesting.cpp) ----
    // Candidates from the current state on the device, each with its index
    // as candidate id and its own candidate ticks (CandidateControlTick);
    // the state does not change.
    vantorel::simulation::CudaTimelineBatchResult ExecuteCudaCandidateBatchForTesting(
        std::span<const ReplayControlTick> ticks, u32 candidateCount, bool mutateControls, u64 initialControlCursor,
        bool cancellationRequested);
    // The same batch on the device and on the CPU, compared byte by byte;
    // the state is put back. Callers hold a deterministic scope.
    ReplayCudaVehiclePrefixDifferential RunCudaCandidateBatchDifferentialForTesting(
        std::span<const ReplayControlTick> ticks, u32 candidateCount, bool mutateControls, u64 initialControlCursor);
    // One whole tick on the device and on the CPU; the state is put back.
    ReplayCudaVehiclePrefixDifferential RunCudaTimelineTickDifferentialForTesting(const ReplayControlTick& tick);
    // Single pieces of a physics step on the device and on the CPU runtime's
    // reference, from the current state, compared byte by byte; the state is
    // put back. Callers hold a deterministic scope.
    // The car's integration prefix of its forces.
    ReplayCudaVehiclePrefixDifferential RunCudaVehiclePrefixDifferentialForTesting(float dt);
    // The car's own forces, without the zone's pass.
    ReplayCudaVehiclePrefixDifferential RunCudaVehicleForceDifferentialForTesting(float dt);
    // The contact list and the response to it.
    ReplayCudaVehiclePrefixDifferential RunCudaCollisionDifferentialForTesting();
    // One physics step at the world's clock.
    ReplayCudaVehiclePrefixDifferential RunCudaPhysicsStepDifferentialForTesting();
    ReplayCudaVehiclePrefixDifferential RunCudaCollisionSubstepDifferentialForTesting(float dt);
    // The force pass and the body's pre-collision integration.
    ReplayCudaVehiclePrefixDifferential RunCudaPreCollisionDifferentialForTesting(float dt);
    // With GPU support: the device's force pass and pre-collision
    // integration over dt (0: the world's tick period) from the current
    // state, restored into the session; else false.
    bool StageCudaPreCollisionForTesting(float dt = 0.0f);
    // With the GPU backend and a runtime: the runtime's preparation of the
    // tick's step; else false.
    bool StageCudaTimelinePrefixForTesting(const ReplayControlTick& tick);
    // With the GPU backend, a runtime and dt > 0: the runtime advanced by
    // one reference collision substep of dt; else false.
    bool StageCollisionSubstepForTesting(float dt);
    // One tick of the current run on the CPU's optimized native binary32
    // step, whatever the backend, with the run's random state; its respawns
    // count into the incremental count. The CPU side of the comparisons.
    ReplaySimulationStepExecution StepOptimizedCpuNativeBinary32ForTesting(const ReplayControlTick& tick);

private:
    // The GPU backend's runs (ReplaySimulationSessionCuda.cpp): the ticks on
    // the device from the started run's state, and the stunt penalty as a
    // device command.
    ReplaySimulationTimelineResult RunTimelineOnCudaDevice(std::span<const ReplayControlTick> ticks,
                                                           u32 validationSeed, u64 controlCursor);
    std::optional<u32> ApplyCudaStuntTimePenalty(u32 overtimeMs);

    // The test tree's reach into the session's GPU records.
    friend struct ReplaySimulationInternals;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};
