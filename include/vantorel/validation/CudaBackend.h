#pragma once

#include "vantorel/simulation/CudaBackendDiagnostics.h"

namespace vantorel {

// Whether a CUDA device can run the GPU backend, asked afresh on the calling
// thread. A build without GPU support answers NotCompiled.
CudaBackendDiagnostics QueryCudaBackendDiagnostics() noexcept;

}  // namespace vantorel
