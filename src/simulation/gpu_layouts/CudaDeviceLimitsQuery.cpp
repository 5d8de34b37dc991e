/*
 * Reads the memory sizes and kernel limits of the calling thread's current CUDA device through the
 * runtime API. The calls form a chain in which one runs only if those before it succeeded, so the
 * first error is the one reported. The result carries either the limits or an error text.
 */
#include "simulation/gpu_layouts/CudaRuntimeDiagnostics.h"

#include "engine/core/errors/NeverThrowing.h"

#include <cuda_runtime_api.h>

namespace vantorel::simulation {

namespace cuda_device_limits_query_detail {

// Leaves limits at its default and falls back to a fixed text should the runtime return no string.
CudaDeviceLimitsQuery Failed(cudaError_t error)
{
    CudaDeviceLimitsQuery query;
    const char* text = cudaGetErrorString(error);
    query.error = text != nullptr ? text : "unknown CUDA runtime error";
    return query;
}

CudaDeviceLimitsQuery Query()
{
    int device = 0;
    cudaDeviceProp properties{};
    std::size_t freeBytes = 0;
    std::size_t totalBytes = 0;
    int timeout = 0;
    cudaError_t error = cudaGetDevice(&device);
    // Must come first: the property and attribute calls need the device number it writes.
    if (error == cudaSuccess) {
        error = cudaGetDeviceProperties(&properties, device);
    }
    if (error == cudaSuccess) {
        // Free memory comes first in the argument list, then the total. Both describe the current
        // device, and the free figure is a snapshot that later allocations change.
        error = cudaMemGetInfo(&freeBytes, &totalBytes);
    }
    if (error == cudaSuccess) {
        error = cudaDeviceGetAttribute(&timeout, cudaDevAttrKernelExecTimeout, device);
    }
    if (error != cudaSuccess) {
        return Failed(error);
    }
    CudaDeviceLimits limits;
    limits.totalMemoryBytes = totalBytes;
    limits.freeMemoryBytes = freeBytes;
    limits.maxThreadsPerBlock = static_cast<std::uint32_t>(properties.maxThreadsPerBlock);
    limits.maxGridSizeX = static_cast<std::uint32_t>(properties.maxGridSize[0]);
    limits.registersPerBlock = static_cast<std::uint32_t>(properties.regsPerBlock);
    limits.registersPerMultiprocessor = static_cast<std::uint32_t>(properties.regsPerMultiprocessor);
    limits.maxThreadsPerMultiprocessor = static_cast<std::uint32_t>(properties.maxThreadsPerMultiProcessor);
    limits.maxBlocksPerMultiprocessor = static_cast<std::uint32_t>(properties.maxBlocksPerMultiProcessor);
    limits.multiprocessorCount = static_cast<std::uint32_t>(properties.multiProcessorCount);
    // The attribute is an integer, nonzero when the device puts a time limit on running kernels.
    limits.kernelExecutionTimeout = timeout != 0;
    CudaDeviceLimitsQuery query;
    query.limits = limits;
    return query;
}

}  // namespace cuda_device_limits_query_detail

CudaDeviceLimitsQuery QueryCompiledCudaDeviceLimits() noexcept
{
    // Query builds error text, which can allocate and throw, while this function is noexcept;
    // hence the call goes through the wrapper.
    return NeverThrowing([&] { return cuda_device_limits_query_detail::Query(); });
}

}  // namespace vantorel::simulation
