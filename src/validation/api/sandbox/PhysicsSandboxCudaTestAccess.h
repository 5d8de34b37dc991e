#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "validation/api/sandbox/PhysicsSandboxCudaSearchSessionImpl.h"
#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/experimental/PhysicsSandboxCudaSearchConfiguration.h"

#include <memory>
#include <optional>
#include <vector>

// Outside the supported interface: lets tests read a loaded sandbox's GPU
// records on any backend, so that the GPU search can be run on a device of
// their own and held to the CPU search on the same sandbox. It changes
// nothing of the sandbox.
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
};

}  // namespace vantorel::experimental::cuda_test
