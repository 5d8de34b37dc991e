/*
 * Forwards the public CUDA diagnostics and device limit queries to the simulation layer, adding no
 * state or checks.
 */
#include "simulation/gpu_layouts/CudaRuntimeDiagnostics.h"
#include "vantorel/validation/CudaBackend.h"

namespace vantorel {

CudaBackendDiagnostics QueryCudaBackendDiagnostics() noexcept
{
    return simulation::QueryCudaRuntimeDiagnostics();
}

CudaDeviceLimitsQuery QueryCudaDeviceLimits() noexcept
{
    return simulation::QueryCudaDeviceLimits();
}

}  // namespace vantorel
