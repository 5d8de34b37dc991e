#pragma once

#include "engine/core/Types.h"
#include "simulation/backends/cuda/CudaSearchKernelVariants.h"
#include "simulation/backends/cuda/CudaSearchLaunchPlan.h"
#include "simulation/backends/cuda/CudaSimulationKernelArguments.h"
#include "simulation/backends/cuda/CudaWinnerReduction.h"
#include "simulation/gpu_kernels/SearchKernelParameters.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

#include <string>

namespace vantorel::simulation {

class CudaSessionModule;

// Everything the search executor asks of the device, so that its own logic
// can be proven against a scripted device. Error numbers are the CUDA
// runtime's, 0 being success; the executor only names and describes them.
class CudaSearchDeviceApi {
public:
    static constexpr int Success = 0;
    static constexpr int NotReady = 600;

    virtual ~CudaSearchDeviceApi() = default;

    virtual int Allocate(void** device, u64 bytes) noexcept = 0;
    virtual void Free(void* device) noexcept = 0;
    virtual int CopyToDevice(void* device, const void* host, u64 bytes) noexcept = 0;
    virtual int CopyToHost(void* host, const void* device, u64 bytes) noexcept = 0;
    virtual int CopyOnDevice(void* to, const void* from, u64 bytes) noexcept = 0;
    // One page-locked word mapped into the device's address space.
    virtual int AllocateMappedWord(u32** host, void** device) noexcept = 0;
    virtual void FreeMappedWord(u32* host) noexcept = 0;
    virtual void ClearPendingError() noexcept = 0;
    virtual int LastError() noexcept = 0;
    virtual const char* ErrorName(int error) noexcept = 0;
    virtual const char* ErrorDescription(int error) noexcept = 0;

    virtual int DeviceShape(u32* multiprocessorCount, u32* maxThreadsPerMultiprocessor) noexcept = 0;
    // The register and local-memory use and the occupancy of a registered
    // simulation variant; failingStep names the query that failed.
    virtual int RegisteredKernelMetrics(const CudaRegisteredSimulationVariant& variant,
                                        CudaHandlingSpecialization handling, u32 minimumBlocks,
                                        CudaKernelMetrics* metrics, const char** failingStep) noexcept = 0;
    // A session module's metrics; false when it holds no loaded module.
    virtual bool SessionKernelMetrics(const CudaSessionModule& module, u32 minimumBlocks,
                                      CudaKernelMetrics* metrics) noexcept = 0;
    // The winner reduction's temporary storage for the reduction's samples.
    virtual int ReductionStorageBytes(const CudaWinnerReduction& reduction, u64* bytes) noexcept = 0;

    virtual int CreateEvent(void** event) noexcept = 0;
    virtual void DestroyEvent(void* event) noexcept = 0;
    virtual int RecordEvent(void* event) noexcept = 0;
    // Success, NotReady or an error.
    virtual int QueryEvent(void* event) noexcept = 0;
    virtual double ElapsedMilliseconds(void* from, void* to) noexcept = 0;
    virtual void SleepOneMillisecond() noexcept = 0;

    // Each kernel with its parameters, as blocks of threadsPerBlock threads on
    // the default stream. A launch that cannot be pushed shows in LastError.
    virtual int LaunchSeedCandidateBestSamples(u32 blocks, u32 threadsPerBlock,
                                               cuda_search_detail::SeedCandidateBestSamplesParameters&) noexcept = 0;
    virtual int LaunchGenerateSearchCandidates(u32 blocks, u32 threadsPerBlock,
                                               cuda_search_detail::GenerateSearchCandidatesParameters&) noexcept = 0;
    virtual int LaunchEncodeSearchCandidateEdits(u32 blocks, u32 threadsPerBlock,
                                                 cuda_search_detail::EncodeSearchCandidateEditsParameters&) noexcept = 0;
    virtual int LaunchRefineSearchFinishTimes(u32 blocks, u32 threadsPerBlock,
                                              cuda_search_detail::RefineSearchFinishTimesParameters&) noexcept = 0;
    virtual int LaunchCaptureSearchWinnerState(u32 blocks, u32 threadsPerBlock,
                                               cuda_search_detail::CaptureSearchWinnerStateParameters&) noexcept = 0;
    virtual int LaunchFinalizeSearchBatch(u32 blocks, u32 threadsPerBlock,
                                          cuda_search_detail::FinalizeSearchBatchParameters&) noexcept = 0;
    virtual int LaunchRegisteredSimulation(const CudaRegisteredSimulationVariant& variant,
                                           CudaHandlingSpecialization handling, u32 minimumBlocks, u32 blocks,
                                           CudaSimulationKernelArguments& arguments) noexcept = 0;
    // Empty on success, else the driver's text for the failure.
    virtual std::string LaunchSpecializedSimulation(const CudaSessionModule& module, u32 minimumBlocks, u32 blocks,
                                                    CudaSimulationKernelArguments& arguments) noexcept = 0;
    virtual int ReduceWinner(const CudaWinnerReduction& reduction) noexcept = 0;
};

// The device of this process, over the CUDA runtime; GPU builds only.
CudaSearchDeviceApi& CudaRuntimeSearchDeviceApi() noexcept;

// "<step> failed: <error name> (<description>)".
std::string CudaSearchErrorReport(CudaSearchDeviceApi& device, const char* step, int error);

}  // namespace vantorel::simulation
