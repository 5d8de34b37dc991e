#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaTimelineBatch.h"
#include "simulation/runtime/session/ReplayCudaVehiclePrefixDifferential.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "validation/api/sandbox/PhysicsSandboxCudaSearchSessionImpl.h"
#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/experimental/PhysicsSandboxCudaSearchConfiguration.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Outside the supported interface: lets tests read a loaded sandbox's GPU
// records on any backend, so that the GPU search can be run on a device of
// their own and held to the CPU search on the same sandbox, and run pieces
// of the GPU simulation on the sandbox's current state against the CPU
// reference through its session. Nothing here moves the cursor; the
// sandbox changes only through the session operations called.
namespace vantorel::experimental::cuda_test {

// What the GPU search session of a request would create its executor from:
// the configuration with the branch state encoded at the cursor (the device
// addresses left for the test's device), the packed scene and static
// configuration blocks of the sandbox's map and car that the device copies
// hold, and the facts the session converts results with (without executor).
struct PhysicsSandboxCudaSearchParts {
    std::unique_ptr<simulation::CudaSearchExecutorConfiguration> configuration;
    std::vector<u8> packedScene;
    std::vector<u8> packedStaticConfiguration;
    std::unique_ptr<PhysicsSandboxCudaSearchSession::Impl> session;
};

struct PhysicsSandboxCudaTestAccess {
    // The current state as the GPU records hold it: the sandbox's validation
    // seed, the cursor as control cursor, candidate id 0; none unless the
    // sandbox is loaded and its state can be captured and encoded.
    static std::optional<simulation::CudaCandidateState> CaptureCandidateState(const PhysicsSandbox& sandbox) noexcept;
    // The session's own checks and conversions, then the branch and the
    // blocks; fails as the session's creation would, or with SimulationFailed
    // when the map or the car does not flatten.
    static PhysicsSandboxResult<PhysicsSandboxCudaSearchParts> SearchSessionParts(
        PhysicsSandbox& sandbox, const PhysicsSandboxCudaSearchConfiguration& configuration) noexcept;

    // ---- comparisons with the CPU reference (the session's records) ----
    // Not loaded: "sandbox has no loaded CUDA simulation". Each runs in a
    // deterministic execution scope of its own.
    // The control plan's tick at the cursor as one whole tick; "sandbox has
    // no next CUDA timeline tick" unless there is one.
    static ReplayCudaVehiclePrefixDifferential RunNextTimelineTick(PhysicsSandbox& sandbox) noexcept;
    // The tickCount ticks from the cursor as a candidate batch; "sandbox
    // CUDA candidate batch differential request is invalid" unless loaded
    // with 0 < tickCount <= the ticks left.
    static ReplayCudaVehiclePrefixDifferential RunCandidateBatchDifferential(PhysicsSandbox& sandbox,
                                                                             u32 candidateCount, u32 tickCount,
                                                                             bool mutateControls) noexcept;

    // Single pieces of a physics step on the current state (dt in
    // seconds); the vehicle prefix runs without a scope of its own.
    static ReplayCudaVehiclePrefixDifferential RunVehiclePrefix(PhysicsSandbox& sandbox, float dt) noexcept;
    static ReplayCudaVehiclePrefixDifferential RunVehicleForce(PhysicsSandbox& sandbox, float dt) noexcept;
    static ReplayCudaVehiclePrefixDifferential RunCollision(PhysicsSandbox& sandbox) noexcept;
    static ReplayCudaVehiclePrefixDifferential RunPhysicsStep(PhysicsSandbox& sandbox) noexcept;
    static ReplayCudaVehiclePrefixDifferential RunCollisionSubstep(PhysicsSandbox& sandbox, float dt) noexcept;
    static ReplayCudaVehiclePrefixDifferential RunPreCollision(PhysicsSandbox& sandbox, float dt) noexcept;

    // ---- batches, staging and reading ----
    // The batch on the session's device; InvalidArgument with "sandbox CUDA
    // candidate batch request is invalid" on a request as above.
    static simulation::CudaTimelineBatchResult RunCandidateBatch(PhysicsSandbox& sandbox, u32 candidateCount,
                                                                 u32 tickCount, bool mutateControls,
                                                                 bool cancellationRequested = false) noexcept;
    // The session's staging of the tick at the cursor; false without one.
    static bool StageNextTimelinePrefix(PhysicsSandbox& sandbox) noexcept;
    static bool StageCollisionSubstep(PhysicsSandbox& sandbox, float dt) noexcept;
    // The device's pre-collision stage restored into the session (dt 0:
    // the world's tick period); false unless loaded with GPU support.
    static bool StagePreCollision(PhysicsSandbox& sandbox, float dt = 0.0f) noexcept;
    // "sandbox has no simulation session" without one; else the session's
    // last GPU message.
    static std::string Diagnostic(const PhysicsSandbox& sandbox);
    // None without a session.
    static std::optional<simulation::CudaSceneTransferMetrics> SceneTransfer(const PhysicsSandbox& sandbox) noexcept;
    static std::optional<simulation::CudaStaticConfigurationTransferMetrics> ConfigurationTransfer(
        const PhysicsSandbox& sandbox) noexcept;
    // 0 unless loaded.
    static std::size_t TimelineSize(const PhysicsSandbox& sandbox) noexcept;
    static std::size_t Cursor(const PhysicsSandbox& sandbox) noexcept;
};

}  // namespace vantorel::experimental::cuda_test
