#pragma once

#include "vantorel/simulation/CudaBackendDiagnostics.h"

namespace vantorel {

// Whether a CUDA device can run the GPU backend, asked afresh on the calling
// thread. A build without GPU support answers NotCompiled.
CudaBackendDiagnostics QueryCudaBackendDiagnostics() noexcept;

}  // namespace vantorel

#include "vantorel/simulation/CudaDeviceLimits.h"

namespace vantorel {

// The current device's properties, free and total memory and watchdog, in
// that order, asked afresh; a build without GPU support answers with an error.
CudaDeviceLimitsQuery QueryCudaDeviceLimits() noexcept;

}  // namespace vantorel
