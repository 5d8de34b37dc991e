#pragma once

#include "simulation/gpu_layouts/CudaSearchExecutor.h"
#include "support/cuda_search/HostKernelSearchDevice.h"
#include "validation/api/sandbox/PhysicsSandboxCudaSearchSessionImpl.h"
#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/experimental/PhysicsSandboxCudaSearchConfiguration.h"
#include "vantorel/experimental/PhysicsSandboxCudaSearchSession.h"

#include <memory>
#include <optional>
#include <string>

namespace cudasearchtest {

// The executor that the GPU search session of a request would create on a
// loaded sandbox of any backend, made on the host device, which holds the
// sandbox's packed map and car; with the session's facts.
struct HostSearchExecutor {
    std::optional<vantorel::simulation::CudaSearchExecutor> executor;
    std::unique_ptr<vantorel::experimental::PhysicsSandboxCudaSearchSession::Impl> session;
    std::string diagnostic;
};

HostSearchExecutor CreateHostSearchExecutor(HostKernelSearchDevice& device,
                                            vantorel::experimental::PhysicsSandbox& sandbox,
                                            const vantorel::experimental::PhysicsSandboxCudaSearchConfiguration& request);

// The same executor behind the public session, as the sandbox would hand it out.
vantorel::experimental::PhysicsSandboxResult<vantorel::experimental::PhysicsSandboxCudaSearchSession>
CreateHostSearchSession(HostKernelSearchDevice& device, vantorel::experimental::PhysicsSandbox& sandbox,
                        const vantorel::experimental::PhysicsSandboxCudaSearchConfiguration& request);

}  // namespace cudasearchtest
