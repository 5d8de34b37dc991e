#include "simulation/gpu_layouts/CudaRuntimeDiagnostics.h"

#include "engine/core/errors/AssignText.h"

namespace vantorel::simulation {

CudaBackendDiagnostics QueryCudaRuntimeDiagnostics() noexcept
{
#if VANTOREL_WITH_CUDA
    return QueryCompiledCudaRuntimeDiagnostics();
#else
    CudaBackendDiagnostics diagnostics;
    AssignText(diagnostics.diagnostic, "CUDA backend support was not compiled into this build");
    return diagnostics;
#endif
}

CudaDeviceLimitsQuery QueryCudaDeviceLimits() noexcept
{
#if VANTOREL_WITH_CUDA
    return QueryCompiledCudaDeviceLimits();
#else
    CudaDeviceLimitsQuery query;
    AssignText(query.error, "CUDA support is not compiled into this build");
    return query;
#endif
}

bool IsCudaBackendReady() noexcept
{
    return QueryCudaRuntimeDiagnostics().IsReady();
}

}  // namespace vantorel::simulation
