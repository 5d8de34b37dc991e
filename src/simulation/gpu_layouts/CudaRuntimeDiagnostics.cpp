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

bool IsCudaBackendReady() noexcept
{
    return QueryCudaRuntimeDiagnostics().IsReady();
}

}  // namespace vantorel::simulation
