#pragma once

#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "validation/api/sandbox/PhysicsSandboxCudaSearchSessionImpl.h"
#include "validation/api/sandbox/PhysicsSandboxImpl.h"
#include "vantorel/experimental/PhysicsSandboxCudaSearchConfiguration.h"

#include <memory>

namespace vantorel::experimental {

// A GPU search session before its executor exists: the executor's
// configuration as the request and the sandbox's position give it, still
// without the branch state and the device copies of the map and car, and
// the facts the session converts the executor's results with.
struct CudaSearchSessionParts {
    std::unique_ptr<simulation::CudaSearchExecutorConfiguration> configuration;
    std::unique_ptr<PhysicsSandboxCudaSearchSession::Impl> session;
};

// Every check and conversion of a session's creation between the request's
// first look and the executor, for a loaded sandbox with a simulation on any
// backend; the failures are the session's own.
PhysicsSandboxResult<CudaSearchSessionParts> PrepareCudaSearchSessionParts(
    PhysicsSandbox::Impl& sandbox, const PhysicsSandboxCudaSearchConfiguration& configuration);

// A session's failure: the code with the diagnostic.
PhysicsSandboxError CudaSearchSessionError(PhysicsSandboxErrorCode code, const std::string& diagnostic);

}  // namespace vantorel::experimental
