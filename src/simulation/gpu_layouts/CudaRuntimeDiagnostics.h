#pragma once

#include "vantorel/simulation/CudaBackendDiagnostics.h"

namespace vantorel::simulation {

// A fresh answer on every call, on the calling thread's current device;
// nothing is cached. Without GPU support: NotCompiled, and no device is touched.
CudaBackendDiagnostics QueryCudaRuntimeDiagnostics() noexcept;

// Whether a fresh query reports Ready; always false without GPU support.
bool IsCudaBackendReady() noexcept;

#if VANTOREL_WITH_CUDA
// The device query itself (CudaDeviceQuery.cpp); only the GPU build has it.
CudaBackendDiagnostics QueryCompiledCudaRuntimeDiagnostics() noexcept;
#endif

}  // namespace vantorel::simulation
