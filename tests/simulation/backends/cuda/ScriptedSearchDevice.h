#pragma once

#include "simulation/backends/cuda/CudaSearchDeviceApi.h"
#include "simulation/backends/cuda/CudaSearchExecutorImpl.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cudatest {

using namespace vantorel::simulation;

// A device in host memory whose calls can be made to fail one by one, so
// that the executor's logic is proven past the first failing call. Copies
// are real; the kernels only leave what the script says they leave.
class ScriptedSearchDevice final : public CudaSearchDeviceApi {
public:
    static constexpr int OutOfMemory = 2;
    static constexpr int LaunchFailure = 719;

    ~ScriptedSearchDevice() override
    {
        for (auto& [pointer, bytes] : live) {
            std::free(pointer);
        }
    }

    // The call number (from 1) of each kind that fails, 0 for none.
    int failAllocation = 0;
    int failCopyToDevice = 0;
    int failCopyToHost = 0;
    int failEvent = 0;
    int simulationError = Success;
    int reductionError = Success;
    // Polls of the last event that answer not ready.
    int notReadyPolls = 0;

    // What the finalisation leaves on the device.
    std::optional<cuda_search_detail::DeviceBatchSummary> summary;
    cuda_search_detail::DeviceSample incumbentSample;
    std::vector<CudaSearchInputEvent> incumbentInputs;
    CudaKernelMetrics metrics{64, 0, 4};

    int allocations = 0;
    int copiesToDevice = 0;
    int copiesToHost = 0;
    int events = 0;
    int liveEvents = 0;
    int sleeps = 0;
    std::vector<CudaSearchKernel> launched;
    std::vector<u32> simulationBlocks;
    CudaSimulationKernelArguments simulationArguments;
    std::map<void*, u64> live;
    u32* mappedWord = nullptr;
    std::vector<u32> wordAtPolls;

    u64 LiveBytes() const
    {
        u64 total = 0;
        for (const auto& [pointer, bytes] : live) {
            total += bytes;
        }
        return total;
    }

    int Allocate(void** device, u64 bytes) noexcept override
    {
        if (++allocations == failAllocation) {
            return OutOfMemory;
        }
        *device = std::calloc(1, bytes);
        live[*device] = bytes;
        return Success;
    }
    void Free(void* device) noexcept override
    {
        live.erase(device);
        std::free(device);
    }
    int CopyToDevice(void* device, const void* host, u64 bytes) noexcept override
    {
        if (++copiesToDevice == failCopyToDevice) {
            return OutOfMemory;
        }
        std::memcpy(device, host, bytes);
        return Success;
    }
    int CopyToHost(void* host, const void* device, u64 bytes) noexcept override
    {
        if (++copiesToHost == failCopyToHost) {
            return OutOfMemory;
        }
        std::memcpy(host, device, bytes);
        return Success;
    }
    int CopyOnDevice(void* to, const void* from, u64 bytes) noexcept override
    {
        std::memcpy(to, from, bytes);
        return Success;
    }
    int AllocateMappedWord(u32** host, void** device) noexcept override
    {
        mappedWord = new u32(0);
        *host = mappedWord;
        *device = mappedWord;
        return Success;
    }
    void FreeMappedWord(u32* host) noexcept override
    {
        delete host;
        mappedWord = nullptr;
    }
    void ClearPendingError() noexcept override {}
    int LastError() noexcept override { return Success; }
    const char* ErrorName(int error) noexcept override
    {
        return error == OutOfMemory ? "cudaErrorMemoryAllocation" : "cudaErrorLaunchFailure";
    }
    const char* ErrorDescription(int error) noexcept override
    {
        return error == OutOfMemory ? "out of memory" : "unspecified launch failure";
    }
    int DeviceShape(u32* multiprocessorCount, u32* maxThreads) noexcept override
    {
        *multiprocessorCount = 2;
        *maxThreads = 1024;
        return Success;
    }
    int RegisteredKernelMetrics(const CudaRegisteredSimulationVariant&, CudaHandlingSpecialization, u32,
                                CudaKernelMetrics* out, const char**) noexcept override
    {
        *out = metrics;
        return Success;
    }
    bool SessionKernelMetrics(const CudaSessionModule&, u32, CudaKernelMetrics*) noexcept override { return false; }
    int ReductionStorageBytes(u64 samples, bool, u64* bytes) noexcept override
    {
        *bytes = 256 + samples;
        return reductionError;
    }
    int CreateEvent(void** event) noexcept override
    {
        if (++events == failEvent) {
            return OutOfMemory;
        }
        *event = new int(events);
        ++liveEvents;
        return Success;
    }
    void DestroyEvent(void* event) noexcept override
    {
        delete static_cast<int*>(event);
        --liveEvents;
    }
    int RecordEvent(void*) noexcept override { return Success; }
    int QueryEvent(void*) noexcept override
    {
        wordAtPolls.push_back(*mappedWord);
        return notReadyPolls-- > 0 ? NotReady : Success;
    }
    double ElapsedMilliseconds(void* from, void* to) noexcept override
    {
        return *static_cast<int*>(to) - *static_cast<int*>(from);
    }
    void SleepOneMillisecond() noexcept override { ++sleeps; }
    int Launch(CudaSearchKernel kernel, u32, u32) noexcept override
    {
        launched.push_back(kernel);
        if (kernel == CudaSearchKernel::FinalizeSearchBatch) {
            Finalize();
        }
        return Success;
    }
    int LaunchRegisteredSimulation(const CudaRegisteredSimulationVariant&, CudaHandlingSpecialization, u32, u32 blocks,
                                   CudaSimulationKernelArguments& arguments) noexcept override
    {
        simulationBlocks.push_back(blocks);
        simulationArguments = arguments;
        return simulationError;
    }
    std::string LaunchSpecializedSimulation(const CudaSessionModule&, u32, u32, CudaSimulationKernelArguments&) noexcept override
    {
        return {};
    }
    int ReduceWinner(u64, bool) noexcept override { return reductionError; }

    // The buffers the finalisation writes are found by their sizes, which
    // the tests keep apart.
    u64 incumbentInputBytes = 0;

private:
    void Finalize()
    {
        for (auto& [pointer, bytes] : live) {
            if (summary && bytes == sizeof(cuda_search_detail::DeviceBatchSummary)) {
                std::memcpy(pointer, &*summary, sizeof *summary);
            } else if (bytes == sizeof(cuda_search_detail::DeviceSample)) {
                std::memcpy(pointer, &incumbentSample, sizeof incumbentSample);
            } else if (bytes == incumbentInputBytes && !incumbentInputs.empty()) {
                std::memcpy(pointer, incumbentInputs.data(), incumbentInputs.size() * sizeof(CudaSearchInputEvent));
            }
        }
    }
};

}  // namespace cudatest
