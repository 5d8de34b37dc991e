#include "simulation/gpu_layouts/CudaSceneBytes.h"

#include "engine/core/errors/AssignText.h"

#include <cuda_runtime_api.h>

#include <chrono>

namespace vantorel::simulation {

namespace cuda_scene_bytes_detail {

void Describe(cudaError_t error, std::string* diagnostic)
{
    if (diagnostic == nullptr) {
        return;
    }
    const char* text = cudaGetErrorString(error);
    AssignText(*diagnostic, "CUDA scene upload failed: ", text != nullptr ? text : "unknown CUDA runtime error");
}

}  // namespace cuda_scene_bytes_detail

bool UploadCudaSceneBytes(const void* bytes, std::size_t size, void** deviceAddress, double* milliseconds,
                          std::string* diagnostic) noexcept
{
    using namespace cuda_scene_bytes_detail;
    if (bytes == nullptr || size == 0 || deviceAddress == nullptr) {
        if (diagnostic != nullptr) {
            AssignText(*diagnostic, "invalid CUDA scene upload request");
        }
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    *deviceAddress = nullptr;
    cudaError_t error = cudaMalloc(deviceAddress, size);
    if (error == cudaSuccess) {
        error = cudaMemcpy(*deviceAddress, bytes, size, cudaMemcpyHostToDevice);
    }
    if (error == cudaSuccess) {
        error = cudaDeviceSynchronize();
    }
    if (milliseconds != nullptr) {
        *milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    if (error != cudaSuccess) {
        if (*deviceAddress != nullptr) {
            cudaFree(*deviceAddress);
        }
        *deviceAddress = nullptr;
        Describe(error, diagnostic);
        return false;
    }
    return true;
}

void ReleaseCudaSceneBytes(void* deviceAddress) noexcept
{
    if (deviceAddress != nullptr) {
        cudaFree(deviceAddress);
    }
}

}  // namespace vantorel::simulation
