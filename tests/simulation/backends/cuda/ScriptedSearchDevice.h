/*
 * Lets tests run the CUDA search executor without a GPU and see what it asked of the device. A
 * test first sets the script fields, then drives the executor, whose calls leave counts, launch
 * shapes, parameter copies and open allocations in public fields for the test to read. Device
 * addresses are plain heap pointers, so copies in either direction are memcpy calls. Kernel
 * launches compute nothing; the finalisation launch alone writes memory, copying the scripted
 * summary, incumbent sample and inputs into the buffers named by its parameters, from which
 * CopyToHost can fetch them.
 */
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

// The kernels of a batch other than the simulation, in launch order.
enum class CudaSearchKernel : u32 {
    SeedCandidateBestSamples,
    GenerateSearchCandidates,
    EncodeSearchCandidateEdits,
    RefineSearchFinishTimes,
    CaptureSearchWinnerState,
    FinalizeSearchBatch,
};

struct LaunchShape {
    u32 blocks = 0;
    u32 threadsPerBlock = 0;

    bool operator==(const LaunchShape&) const = default;
};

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
    // Each counter is incremented before it is compared, so 2 here lets the first copy through,
    // refuses the second and lets the third through again.
    int failCopyToDevice = 0;
    int failCopyToHost = 0;
    int failEvent = 0;
    // Unlike the call numbers above, these two are error codes, returned by each call they govern
    // until the test changes them.
    int simulationError = Success;
    int reductionError = Success;
    // Polls of the last event that answer not ready.
    int notReadyPolls = 0;

    // What the finalisation leaves on the device.
    std::optional<cuda_search_detail::DeviceBatchSummary> summary;
    // Copied out by every finalisation launch, whereas an unset summary or an empty input list
    // leaves its device buffer as it was.
    cuda_search_detail::DeviceSample incumbentSample;
    std::vector<CudaSearchInputEvent> incumbentInputs;
    CudaKernelMetrics metrics{64, 0, 4};

    int allocations = 0;
    int copiesToDevice = 0;
    int copiesToHost = 0;
    int events = 0;
    int liveEvents = 0;
    int sleeps = 0;
    // launched[i] and launchShapes[i] describe the same launch, as Record appends to both.
    // Simulation launches go to simulationBlocks instead.
    std::vector<CudaSearchKernel> launched;
    std::vector<LaunchShape> launchShapes;
    std::vector<u32> simulationBlocks;
    // The parameters of the last launch of each kernel.
    cuda_search_detail::SeedCandidateBestSamplesParameters seedParameters;
    cuda_search_detail::GenerateSearchCandidatesParameters generationParameters;
    cuda_search_detail::EncodeSearchCandidateEditsParameters encodingParameters;
    CudaSimulationKernelArguments simulationArguments;
    cuda_search_detail::RefineSearchFinishTimesParameters refinementParameters;
    cuda_search_detail::CaptureSearchWinnerStateParameters captureParameters;
    cuda_search_detail::FinalizeSearchBatchParameters finalizationParameters;
    std::vector<CudaWinnerReduction> storageQueries;
    std::vector<CudaWinnerReduction> reductions;
    // Open allocations by start address, with the size requested. The destructor frees what is
    // still listed here.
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
        // On refusal *device stays unwritten and live gains no entry, so the caller must not use
        // the pointer.
        if (++allocations == failAllocation) {
            return OutOfMemory;
        }
        *device = std::calloc(1, bytes);
        live[*device] = bytes;
        return Success;
    }
    void Free(void* device) noexcept override
    {
        // The entry has to go with the block, or the destructor would free it a second time and
        // LiveBytes would still count it.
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
    // Has no counter and no scripted failure, so copies on the device do not shift the numbers
    // used by failCopyToDevice and failCopyToHost. The ranges must not overlap, as memcpy
    // requires.
    int CopyOnDevice(void* to, const void* from, u64 bytes) noexcept override
    {
        std::memcpy(to, from, bytes);
        return Success;
    }
    int AllocateMappedWord(u32** host, void** device) noexcept override
    {
        // Host and device get the same address, so a write through either is visible at once
        // through mappedWord. One word is tracked at a time: a second allocation replaces the
        // pointer.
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
    int ReductionStorageBytes(const CudaWinnerReduction& reduction, u64* bytes) noexcept override
    {
        storageQueries.push_back(reduction);
        *bytes = 256 + reduction.sampleCount;
        // The error is shared with ReduceWinner, so a scripted one shows up already at this query.
        // The size depends on the sample count: 44 samples ask for 300 bytes.
        return reductionError;
    }
    int CreateEvent(void** event) noexcept override
    {
        if (++events == failEvent) {
            return OutOfMemory;
        }
        *event = new int(events);
        // The event just made is a heap int holding its creation number, which ElapsedMilliseconds
        // subtracts: events 1 and 3 are 2.0 apart. A refused creation uses up a number, so with
        // failEvent at 1 the first event to succeed is number 2.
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
        // Keeps the mapped word as it stood at this poll. The word must be allocated by now,
        // because it is dereferenced.
        wordAtPolls.push_back(*mappedWord);
        // With notReadyPolls at 2, two polls answer NotReady and the third answers Success. The
        // count belongs to the device, not to one event.
        return notReadyPolls-- > 0 ? NotReady : Success;
    }
    double ElapsedMilliseconds(void* from, void* to) noexcept override
    {
        return *static_cast<int*>(to) - *static_cast<int*>(from);
    }
    void SleepOneMillisecond() noexcept override { ++sleeps; }
    int LaunchSeedCandidateBestSamples(u32 blocks, u32 threads,
                                       cuda_search_detail::SeedCandidateBestSamplesParameters& p) noexcept override
    {
        return Record(CudaSearchKernel::SeedCandidateBestSamples, blocks, threads, p, seedParameters);
    }
    int LaunchGenerateSearchCandidates(u32 blocks, u32 threads,
                                       cuda_search_detail::GenerateSearchCandidatesParameters& p) noexcept override
    {
        return Record(CudaSearchKernel::GenerateSearchCandidates, blocks, threads, p, generationParameters);
    }
    int LaunchEncodeSearchCandidateEdits(u32 blocks, u32 threads,
                                         cuda_search_detail::EncodeSearchCandidateEditsParameters& p) noexcept override
    {
        return Record(CudaSearchKernel::EncodeSearchCandidateEdits, blocks, threads, p, encodingParameters);
    }
    int LaunchRefineSearchFinishTimes(u32 blocks, u32 threads,
                                      cuda_search_detail::RefineSearchFinishTimesParameters& p) noexcept override
    {
        return Record(CudaSearchKernel::RefineSearchFinishTimes, blocks, threads, p, refinementParameters);
    }
    int LaunchCaptureSearchWinnerState(u32 blocks, u32 threads,
                                       cuda_search_detail::CaptureSearchWinnerStateParameters& p) noexcept override
    {
        return Record(CudaSearchKernel::CaptureSearchWinnerState, blocks, threads, p, captureParameters);
    }
    int LaunchFinalizeSearchBatch(u32 blocks, u32 threads,
                                  cuda_search_detail::FinalizeSearchBatchParameters& p) noexcept override
    {
        // Records first, then writes the scripted results into the launch's own buffers, so they
        // are in place when the call returns.
        Record(CudaSearchKernel::FinalizeSearchBatch, blocks, threads, p, finalizationParameters);
        Finalize(p);
        return Success;
    }
    int LaunchRegisteredSimulation(const CudaRegisteredSimulationVariant&, CudaHandlingSpecialization, u32, u32 blocks,
                                   CudaSimulationKernelArguments& arguments) noexcept override
    {
        // Blocks and arguments are kept even when simulationError makes the launch fail;
        // simulationArguments holds just the last launch.
        simulationBlocks.push_back(blocks);
        simulationArguments = arguments;
        return simulationError;
    }
    std::string LaunchSpecializedSimulation(const CudaSessionModule&, u32, u32, CudaSimulationKernelArguments&) noexcept override
    {
        return {};
    }
    int ReduceWinner(const CudaWinnerReduction& reduction) noexcept override
    {
        reductions.push_back(reduction);
        return reductionError;
    }

    // The bytes of the allocation that starts at pointer; 0 for any other address.
    u64 BytesAt(const volatile void* pointer) const
    {
        const auto found = live.find(const_cast<void*>(pointer));
        return found == live.end() ? 0 : found->second;
    }

private:
    // Parameters is deduced from both the launch argument and the field, so recording into a field
    // of another parameter type does not compile.
    template<typename Parameters>
    int Record(CudaSearchKernel kernel, u32 blocks, u32 threads, const Parameters& parameters, Parameters& recorded)
    {
        launched.push_back(kernel);
        launchShapes.push_back({blocks, threads});
        recorded = parameters;
        return Success;
    }

    // What the finalisation leaves: the summary, the incumbent's sample and
    // its window inputs, where the kernel's parameters say.
    void Finalize(const cuda_search_detail::FinalizeSearchBatchParameters& parameters)
    {
        if (summary) {
            std::memcpy(parameters.summary, &*summary, sizeof *summary);
        }
        std::memcpy(parameters.incumbentSample, &incumbentSample, sizeof incumbentSample);
        // An empty list is skipped because data() may then be null, which must not be passed to
        // memcpy. Otherwise the device buffer must have room for the whole list.
        if (!incumbentInputs.empty()) {
            std::memcpy(parameters.incumbentInputs, incumbentInputs.data(),
                        incumbentInputs.size() * sizeof(CudaSearchInputEvent));
        }
    }
};

}  // namespace cudatest
