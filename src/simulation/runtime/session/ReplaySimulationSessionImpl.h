#pragma once

#include "engine/core/func/GameRandomState.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformCache.h"
#include "simulation/replay/ReplayMapScene.h"
#include "simulation/runtime/ReplayBackend.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/runtime/session/ReplaySimulationCudaState.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include <memory>
#include <optional>
#include <string>

// The running instance: the race lives as long as the session, the runtime
// and the game's random sequence as long as one run.
struct ReplaySimulationInstance {
    VIdavuDerorOdor race;
    std::unique_ptr<ReplaySimulationRuntime> runtime;
    u32 incrementalRespawnCount = 0;
    // The run's own: installed on the calling thread for each call that
    // simulates, so no other run or thread can shift it.
    u32 randomState = dodo::simulation::GameRandomInitialState;

    void ResetRuntime();
};

struct ReplaySimulationSession::Impl {
    explicit Impl(vantorel::SimulationBackend sessionBackend);

    ReplaySimulationRunResult StartRun(const ReplaySimulationDefinition& definition,
                                       const ReplayControlTick& firstTick, u32 validationSeed);
    // The optimized backend's static cache outlives its run: taken from the
    // ending runtime and handed to the next one on the same installation.
    void KeepStaticTransformsOfRuntime();
    void HandKeptStaticTransformsToRuntime();

    // The GPU backend's share of the map and run preparation
    // (ReplaySimulationSessionCuda.cpp); the CPU backends never call them.
    bool BuildCudaScene(const StaticSceneModelCollection& models, vantorel::simulation::CudaHostScene& scene);
    void ActivateCudaScene();
    ReplaySimulationRunResult PrepareCudaConfiguration(const ReplaySimulationDefinition& definition);
    void ResetCuda();

    vantorel::SimulationBackend backend;
    std::unique_ptr<ReplayBackend> replayBackend;
    ReplayMapScene mapScene;
    ReplaySimulationInstance instance;
    // Shared, never changed, with the session's prepared clones.
    StaticCollisionTriangleList staticCollisionTriangles;
    vantorel::experimental::PhysicsSandboxRenderSceneHandle staticRenderScene;
    std::string cudaInitializationDiagnostic;
    ReplaySimulationCudaState cuda;
    // The seed of the last successful incremental start.
    u32 incrementalValidationSeed = 0;
    // The scene installation the current runtime's zone holds, and a cache
    // kept from an earlier runtime with the installation it was made on.
    std::optional<u64> runtimeCollisionSceneGeneration;
    std::unique_ptr<OptimizedCpuStaticSurfaceTransformCache> keptStaticTransforms;
    std::optional<u64> keptStaticTransformsGeneration;
    // The compiled car curves of the last runtime, for the next one.
    OptimizedCpuVehicleForceContext::Compilation keptVehicleCompilation;
};
