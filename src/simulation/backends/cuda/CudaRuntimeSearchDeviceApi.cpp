#include "simulation/backends/cuda/CudaSearchDeviceApi.h"

#include "simulation/backends/cuda/CudaSessionModule.h"

#include <cuda.h>
#include <cuda_runtime_api.h>

#include <array>
#include <chrono>
#include <thread>

namespace vantorel::simulation {

namespace cuda_runtime_search_device_api_detail {

// What the runtime answers for a kernel that is not in the program: the
// search's generation, reduction and bookkeeping kernels come with the
// device code of the search, and until then every launch and every query
// of them fails with it.
constexpr cudaError_t MissingKernel = cudaErrorInvalidDeviceFunction;

int Code(cudaError_t error)
{
    return static_cast<int>(error);
}

class RuntimeDevice final : public CudaSearchDeviceApi {
public:
    int Allocate(void** device, u64 bytes) noexcept override { return Code(cudaMalloc(device, bytes)); }
    void Free(void* device) noexcept override { cudaFree(device); }
    int CopyToDevice(void* device, const void* host, u64 bytes) noexcept override
    {
        return Code(cudaMemcpy(device, host, bytes, cudaMemcpyHostToDevice));
    }
    int CopyToHost(void* host, const void* device, u64 bytes) noexcept override
    {
        return Code(cudaMemcpy(host, device, bytes, cudaMemcpyDeviceToHost));
    }
    int CopyOnDevice(void* to, const void* from, u64 bytes) noexcept override
    {
        return Code(cudaMemcpy(to, from, bytes, cudaMemcpyDeviceToDevice));
    }
    int AllocateMappedWord(u32** host, void** device) noexcept override
    {
        void* word = nullptr;
        cudaError_t error = cudaHostAlloc(&word, sizeof(u32), cudaHostAllocPortable | cudaHostAllocMapped);
        if (error == cudaSuccess) {
            error = cudaHostGetDevicePointer(device, word, 0);
            if (error != cudaSuccess) {
                cudaFreeHost(word);
                word = nullptr;
            }
        }
        *host = static_cast<u32*>(word);
        if (word != nullptr) {
            **host = 0;
        }
        return Code(error);
    }
    void FreeMappedWord(u32* host) noexcept override { cudaFreeHost(host); }
    void ClearPendingError() noexcept override
    {
        static_cast<void>(cudaGetLastError());
        pendingLaunchError_ = cudaSuccess;
    }
    // A launch this seam refused counts as the runtime's own pending error.
    int LastError() noexcept override
    {
        const cudaError_t runtime = cudaGetLastError();
        const cudaError_t pending = pendingLaunchError_;
        pendingLaunchError_ = cudaSuccess;
        return Code(pending != cudaSuccess ? pending : runtime);
    }
    const char* ErrorName(int error) noexcept override { return cudaGetErrorName(static_cast<cudaError_t>(error)); }
    const char* ErrorDescription(int error) noexcept override
    {
        return cudaGetErrorString(static_cast<cudaError_t>(error));
    }
    int DeviceShape(u32* multiprocessorCount, u32* maxThreadsPerMultiprocessor) noexcept override
    {
        int device = 0;
        cudaError_t error = cudaGetDevice(&device);
        cudaDeviceProp properties{};
        if (error == cudaSuccess) {
            error = cudaGetDeviceProperties(&properties, device);
        }
        if (error == cudaSuccess) {
            *multiprocessorCount = static_cast<u32>(properties.multiProcessorCount);
            *maxThreadsPerMultiprocessor = static_cast<u32>(properties.maxThreadsPerMultiProcessor);
        }
        return Code(error);
    }
    int RegisteredKernelMetrics(const CudaRegisteredSimulationVariant&, CudaHandlingSpecialization, u32,
                                CudaKernelMetrics*, const char** failingStep) noexcept override
    {
        *failingStep = "querying CUDA simulation kernel attributes";
        return Code(MissingKernel);
    }
    bool SessionKernelMetrics(const CudaSessionModule& module, u32 minimumBlocks,
                              CudaKernelMetrics* metrics) noexcept override
    {
        if (!module.Ready()) {
            return false;
        }
        *metrics = module.Metrics(minimumBlocks);
        return true;
    }
    int ReductionStorageBytes(u64, bool, u64*) noexcept override { return Code(MissingKernel); }
    int CreateEvent(void** event) noexcept override
    {
        return Code(cudaEventCreate(reinterpret_cast<cudaEvent_t*>(event)));
    }
    void DestroyEvent(void* event) noexcept override { cudaEventDestroy(static_cast<cudaEvent_t>(event)); }
    int RecordEvent(void* event) noexcept override { return Code(cudaEventRecord(static_cast<cudaEvent_t>(event), 0)); }
    int QueryEvent(void* event) noexcept override { return Code(cudaEventQuery(static_cast<cudaEvent_t>(event))); }
    double ElapsedMilliseconds(void* from, void* to) noexcept override
    {
        float milliseconds = 0.0f;
        if (cudaEventElapsedTime(&milliseconds, static_cast<cudaEvent_t>(from), static_cast<cudaEvent_t>(to)) !=
            cudaSuccess) {
            return 0.0;
        }
        return milliseconds;
    }
    void SleepOneMillisecond() noexcept override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    int Launch(CudaSearchKernel, u32, u32) noexcept override
    {
        pendingLaunchError_ = MissingKernel;
        return Code(MissingKernel);
    }
    int LaunchRegisteredSimulation(const CudaRegisteredSimulationVariant&, CudaHandlingSpecialization, u32, u32,
                                   CudaSimulationKernelArguments&) noexcept override
    {
        return Code(MissingKernel);
    }
    std::string LaunchSpecializedSimulation(const CudaSessionModule& module, u32 minimumBlocks, u32 blocks,
                                            CudaSimulationKernelArguments& arguments) noexcept override
    {
        std::array<void*, CudaSimulationKernelParameterCount> parameters = CudaSimulationKernelParameters(arguments);
        const CUresult result = cuLaunchKernel(module.Kernel(minimumBlocks), blocks, 1, 1, CudaSimulationBlockSize, 1,
                                               1, 0, nullptr, parameters.data(), nullptr);
        if (result == CUDA_SUCCESS) {
            return {};
        }
        const char* text = nullptr;
        try {
            return cuGetErrorString(result, &text) == CUDA_SUCCESS && text != nullptr ? text : "unknown";
        } catch (...) {
            return {};
        }
    }
    int ReduceWinner(u64, bool) noexcept override { return Code(MissingKernel); }

private:
    cudaError_t pendingLaunchError_ = cudaSuccess;
};

}  // namespace cuda_runtime_search_device_api_detail

CudaSearchDeviceApi& CudaRuntimeSearchDeviceApi() noexcept
{
    static cuda_runtime_search_device_api_detail::RuntimeDevice device;
    return device;
}

}  // namespace vantorel::simulation
