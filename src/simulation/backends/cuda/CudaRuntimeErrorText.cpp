/*
 * Words a CUDA runtime error for reports, with fallback texts because joining a null name or
 * description to a std::string is undefined.
 */
#include "simulation/backends/cuda/CudaRuntimeErrorText.h"

namespace vantorel::simulation {

std::string CudaRuntimeErrorText(const char* step, cudaError_t error)
{
    const char* name = cudaGetErrorName(error);
    const char* description = cudaGetErrorString(error);
    return std::string(step) + " failed: " + (name != nullptr ? name : "unknown") + " (" +
           (description != nullptr ? description : "unknown CUDA runtime error") + ")";
}

}  // namespace vantorel::simulation
