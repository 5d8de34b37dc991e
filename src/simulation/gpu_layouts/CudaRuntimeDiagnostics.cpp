#include "simulation/gpu_layouts/CudaRuntimeDiagnostics.h"

namespace vantorel::simulation {

CudaBackendDiagnostics QueryCudaRuntimeDiagnostics() noexcept
{
#if VANTOREL_WITH_CUDA
    return QueryCompiledCudaRuntimeDiagnostics();
#else
    CudaBackendDiagnostics diagnostics;
    try {
        diagnostics.diagnostic = "CUDA backend support was not compiled into this build";
    } catch (...) {
        // The status alone still says it all.
    }
    return diagnostics;
#endif
}

CudaDeviceLimitsQuery QueryCudaDeviceLimits() noexcept
{
#if VANTOREL_WITH_CUDA
    return QueryCompiledCudaDeviceLimits();
#else
    CudaDeviceLimitsQuery query;
    try {
        query.error = "CUDA support is not compiled into this build";
    } catch (...) {
        // An empty text still fails the query.
    }
    return query;
#endif
}

bool IsCudaBackendReady() noexcept
{
    return QueryCudaRuntimeDiagnostics().IsReady();
}

}  // namespace vantorel::simulation
