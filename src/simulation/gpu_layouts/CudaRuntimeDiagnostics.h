#pragma once

#include "vantorel/simulation/CudaBackendDiagnostics.h"
#include "vantorel/simulation/CudaDeviceLimits.h"

namespace vantorel::simulation {

// A fresh answer on every call, on the calling thread's current device;
// nothing is cached. Without GPU support: NotCompiled, and no device is touched.
CudaBackendDiagnostics QueryCudaRuntimeDiagnostics() noexcept;

// Whether a fresh query reports Ready; always false without GPU support.
bool IsCudaBackendReady() noexcept;

// The current device's launch and memory limits; without GPU support an
// error and no device is touched.
CudaDeviceLimitsQuery QueryCudaDeviceLimits() noexcept;

#if VANTOREL_WITH_CUDA
// The device queries themselves; only the GPU build has them.
CudaBackendDiagnostics QueryCompiledCudaRuntimeDiagnostics() noexcept;
CudaDeviceLimitsQuery QueryCompiledCudaDeviceLimits() noexcept;
#endif

}  // namespace vantorel::simulation
