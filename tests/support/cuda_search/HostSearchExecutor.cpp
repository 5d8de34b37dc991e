/*
 * Builds a search executor whose kernels run on the host device, either bare or wrapped in the
 * public session. The sandbox first turns the request into a configuration, packed bytes and
 * session facts; the bytes are copied into the device, and the executor is created on it. The
 * device must outlive the result, which keeps using its memory.
 */
#include "support/cuda_search/HostSearchExecutor.h"

#include "validation/api/sandbox/CudaSearchSessionParts.h"
#include "validation/api/sandbox/PhysicsSandboxCudaTestAccess.h"

#include <utility>

namespace cudasearchtest {

namespace vx = vantorel::experimental;

HostSearchExecutor CreateHostSearchExecutor(HostKernelSearchDevice& device, vx::PhysicsSandbox& sandbox,
                                            const vx::PhysicsSandboxCudaSearchConfiguration& request)
{
    HostSearchExecutor created;
    vx::PhysicsSandboxResult<vx::cuda_test::PhysicsSandboxCudaSearchParts> parts =
        vx::cuda_test::PhysicsSandboxCudaTestAccess::SearchSessionParts(sandbox, request);
    // On failure both the executor and the session stay empty, and only the diagnostic is set.
    if (!parts) {
        created.diagnostic = parts.Error().diagnostic;
        return created;
    }
    vx::cuda_test::PhysicsSandboxCudaSearchParts& made = parts.Value();
    // The packed bytes die with the local parts on return, so the configuration must point at the
    // device's copies before the executor is created from it.
    made.configuration->deviceScene = device.Hold(made.packedScene);
    made.configuration->deviceStaticConfiguration = device.Hold(made.packedStaticConfiguration);
    created.executor =
        vantorel::simulation::CudaSearchExecutor::CreateOnDevice(device, *made.configuration, &created.diagnostic);
    created.session = std::move(made.session);
    return created;
}

vx::PhysicsSandboxResult<vx::PhysicsSandboxCudaSearchSession> CreateHostSearchSession(
    HostKernelSearchDevice& device, vx::PhysicsSandbox& sandbox, const vx::PhysicsSandboxCudaSearchConfiguration& request)
{
    using Created = vx::PhysicsSandboxResult<vx::PhysicsSandboxCudaSearchSession>;
    HostSearchExecutor created = CreateHostSearchExecutor(device, sandbox, request);
    // This also covers failed parts, where the session is null and must not be dereferenced below.
    if (!created.executor) {
        return Created::Failure(vx::CudaSearchSessionError(vx::PhysicsSandboxErrorCode::SimulationFailed,
                                                           created.diagnostic));
    }
    created.session->executor = std::move(created.executor);
    return Created::Success(vx::PhysicsSandboxCudaSearchSession(std::move(created.session)));
}

}  // namespace cudasearchtest
