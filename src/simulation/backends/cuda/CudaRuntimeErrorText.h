#pragma once

#include <cuda_runtime_api.h>

#include <string>

namespace vantorel::simulation {

// "<step> failed: <error name> (<description>)", the one form of every
// runtime failure the GPU host reports.
std::string CudaRuntimeErrorText(const char* step, cudaError_t error);

}  // namespace vantorel::simulation
