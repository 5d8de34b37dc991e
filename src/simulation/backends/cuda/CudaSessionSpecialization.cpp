/*
 * Builds the specialised module of a session from the device addresses of its uploaded
 * configuration and scene. It reads both headers back to the host, then gives the module the
 * headers for their contents and the addresses for the data behind them. The result is a shared
 * module that is ready to use, or null with a reason in the diagnostic.
 */
#include "simulation/backends/cuda/CudaSessionSpecialization.h"

#include "engine/core/errors/AssignText.h"
#include "engine/core/errors/NeverThrowing.h"
#include "simulation/backends/cuda/CudaSessionModule.h"
#include "simulation/gpu_layouts/CudaPackedScene.h"
#include "simulation/gpu_layouts/CudaPackedStaticConfiguration.h"

#include <cuda_runtime_api.h>

#include <cstdint>

namespace vantorel::simulation {

namespace cuda_session_specialization_detail {

constexpr const char* BuildFailure = "The optional fast CUDA kernel could not be built";

template<typename Header>
cudaError_t ReadHeader(const void* device, Header& header)
{
    // Fetches the header alone; the module reads the sections it needs behind it.
    return cudaMemcpy(&header, device, sizeof header, cudaMemcpyDeviceToHost);
}

u64 Address(const void* device)
{
    // The module stores addresses as 64-bit integers, so the pointer is converted by way of
    // uintptr_t.
    return static_cast<u64>(reinterpret_cast<std::uintptr_t>(device));
}

}  // namespace cuda_session_specialization_detail

std::shared_ptr<const CudaSessionModule> BuildCudaSessionSpecialization(const void* deviceConfiguration,
                                                                        const void* deviceScene,
                                                                        std::string& diagnostic) noexcept
{
    namespace d = cuda_session_specialization_detail;
    return NeverThrowing(
        [&]() -> std::shared_ptr<const CudaSessionModule> {
            CudaPackedStaticConfigurationHeader configuration;
            CudaPackedSceneHeader scene;
            cudaError_t error = d::ReadHeader(deviceConfiguration, configuration);
            if (error == cudaSuccess) {
                // Read only if the first copy succeeded, so the error reported is that of the
                // first failure.
                error = d::ReadHeader(deviceScene, scene);
            }
            if (error != cudaSuccess) {
                const char* text = cudaGetErrorString(error);
                diagnostic = std::string("Could not read CUDA map data for fast mode: ") +
                             (text != nullptr ? text : "unknown CUDA runtime error");
                return nullptr;
            }
            // Non-const while it is being built; returned as const, so those who share it cannot
            // rebuild or reset it.
            auto module = std::make_shared<CudaSessionModule>();
            std::string text;
            if (!module->Build(configuration, d::Address(deviceConfiguration), scene, d::Address(deviceScene), &text)) {
                // The text is empty when the build threw instead of reporting a reason, and then
                // the general message stands in.
                diagnostic = text.empty() ? d::BuildFailure : text;
                return nullptr;
            }
            // Removes any text left from an earlier attempt, so success always comes with an empty
            // diagnostic.
            diagnostic.clear();
            return module;
        },
        [&]() -> std::shared_ptr<const CudaSessionModule> {
            AssignText(diagnostic, d::BuildFailure);
            return nullptr;
        });
}

}  // namespace vantorel::simulation
