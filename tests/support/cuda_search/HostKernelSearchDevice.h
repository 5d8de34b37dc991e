#pragma once

#include "simulation/backends/cuda/CudaSearchDeviceApi.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace cudasearchtest {

// The launches of a batch, in launch order.
enum class HostKernel : unsigned {
    SeedCandidateBestSamples,
    GenerateSearchCandidates,
    EncodeSearchCandidateEdits,
    SimulateSearchCandidates,
    RefineSearchFinishTimes,
    ReduceWinner,
    CaptureSearchWinnerState,
    FinalizeSearchBatch,
};

// A device in host memory that runs each launch's kernel body on the CPU,
// for every thread of the launch's grid, as the kernels' entry points call
// the bodies: the simulation variant a launch names either simulates or
// refuses its candidates, and the winner reduction folds the samples from
// the empty one. Memory, copies, events and the mapped cancellation word
// are the process's own; a launch has run when it returns, so every event
// is complete when queried. A session's own module it cannot run.
class HostKernelSearchDevice final : public vantorel::simulation::CudaSearchDeviceApi {
public:
    HostKernelSearchDevice() = default;
    HostKernelSearchDevice(const HostKernelSearchDevice&) = delete;
    HostKernelSearchDevice& operator=(const HostKernelSearchDevice&) = delete;
    ~HostKernelSearchDevice() override;

    // A device copy of the bytes that lives as long as the device.
    const void* Hold(const std::vector<u8>& bytes);

    // Called before each launch runs, with the mapped word the kernels read
    // for cancellation.
    std::function<void(HostKernel, volatile u32* cancellation)> beforeLaunch;

    // The parameters of the last launch of each kernel, whose buffers the
    // executor keeps: what a batch left per candidate can be read there.
    vantorel::simulation::cuda_search_detail::GenerateSearchCandidatesParameters generation;
    vantorel::simulation::CudaSimulationKernelArguments simulation;
    // The handling specialisation the last simulation launch named.
    std::optional<vantorel::simulation::CudaHandlingSpecialization> simulatedHandling;
    vantorel::simulation::cuda_search_detail::FinalizeSearchBatchParameters finalization;
    std::vector<HostKernel> launched;
    // Bytes allocated and not yet freed.
    u64 LiveBytes() const;

    int Allocate(void** device, u64 bytes) noexcept override;
    void Free(void* device) noexcept override;
    int CopyToDevice(void* device, const void* host, u64 bytes) noexcept override;
    int CopyToHost(void* host, const void* device, u64 bytes) noexcept override;
    int CopyOnDevice(void* to, const void* from, u64 bytes) noexcept override;
    int AllocateMappedWord(u32** host, void** device) noexcept override;
    void FreeMappedWord(u32* host) noexcept override;
    void ClearPendingError() noexcept override {}
    int LastError() noexcept override { return Success; }
    const char* ErrorName(int error) noexcept override;
    const char* ErrorDescription(int error) noexcept override;

    int DeviceShape(u32* multiprocessorCount, u32* maxThreadsPerMultiprocessor) noexcept override;
    int RegisteredKernelMetrics(const vantorel::simulation::CudaRegisteredSimulationVariant& variant,
                                vantorel::simulation::CudaHandlingSpecialization handling, u32 minimumBlocks,
                                vantorel::simulation::CudaKernelMetrics* metrics,
                                const char** failingStep) noexcept override;
    bool SessionKernelMetrics(const vantorel::simulation::CudaSessionModule& module, u32 minimumBlocks,
                              vantorel::simulation::CudaKernelMetrics* metrics) noexcept override;
    int ReductionStorageBytes(const vantorel::simulation::CudaWinnerReduction& reduction,
                              u64* bytes) noexcept override;

    int CreateEvent(void** event) noexcept override;
    void DestroyEvent(void* event) noexcept override;
    int RecordEvent(void* event) noexcept override;
    int QueryEvent(void* event) noexcept override;
    double ElapsedMilliseconds(void* from, void* to) noexcept override;
    void SleepOneMillisecond() noexcept override {}

    int LaunchSeedCandidateBestSamples(
        u32 blocks, u32 threadsPerBlock,
        vantorel::simulation::cuda_search_detail::SeedCandidateBestSamplesParameters& parameters) noexcept override;
    int LaunchGenerateSearchCandidates(
        u32 blocks, u32 threadsPerBlock,
        vantorel::simulation::cuda_search_detail::GenerateSearchCandidatesParameters& parameters) noexcept override;
    int LaunchEncodeSearchCandidateEdits(
        u32 blocks, u32 threadsPerBlock,
        vantorel::simulation::cuda_search_detail::EncodeSearchCandidateEditsParameters& parameters) noexcept override;
    int LaunchRefineSearchFinishTimes(
        u32 blocks, u32 threadsPerBlock,
        vantorel::simulation::cuda_search_detail::RefineSearchFinishTimesParameters& parameters) noexcept override;
    int LaunchCaptureSearchWinnerState(
        u32 blocks, u32 threadsPerBlock,
        vantorel::simulation::cuda_search_detail::CaptureSearchWinnerStateParameters& parameters) noexcept override;
    int LaunchFinalizeSearchBatch(
        u32 blocks, u32 threadsPerBlock,
        vantorel::simulation::cuda_search_detail::FinalizeSearchBatchParameters& parameters) noexcept override;
    int LaunchRegisteredSimulation(const vantorel::simulation::CudaRegisteredSimulationVariant& variant,
                                   vantorel::simulation::CudaHandlingSpecialization handling,
                                   u32 minimumBlocks, u32 blocks,
                                   vantorel::simulation::CudaSimulationKernelArguments& arguments) noexcept override;
    std::string LaunchSpecializedSimulation(const vantorel::simulation::CudaSessionModule& module,
                                            u32 minimumBlocks, u32 blocks,
                                            vantorel::simulation::CudaSimulationKernelArguments& arguments) noexcept override;
    int ReduceWinner(const vantorel::simulation::CudaWinnerReduction& reduction) noexcept override;

private:
    void Announce(HostKernel kernel);

    std::map<void*, u64> live_;
    std::vector<std::vector<u8>> held_;
    u32* mappedWord_ = nullptr;
};

}  // namespace cudasearchtest
