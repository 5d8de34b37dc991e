/*
 * Carries the search's device work to the CUDA runtime: memory, copies, events, kernel queries and
 * launches, through one object shared by the process. The search kernels are launched through
 * their host stubs with cudaLaunchKernel and report a number, which ErrorName and ErrorDescription
 * turn into text. A session's own kernels go through the driver's cuLaunchKernel and report text
 * directly. The runtime also remembers its last error, so the registered simulation launch and the
 * winner reduction clear it before they return a failure, or LastError would report the same
 * failure again.
 */
#include "simulation/backends/cuda/CudaSearchDeviceApi.h"

#include "engine/core/errors/AssignText.h"
#include "simulation/backends/cuda/CudaKernelParameters.h"
#include "simulation/backends/cuda/CudaSearchKernelStubs.h"
#include "simulation/backends/cuda/CudaSessionModule.h"

#include <cuda.h>
#include <cuda_runtime_api.h>

#include <array>
#include <chrono>
#include <thread>

namespace vantorel::simulation {

namespace cuda_runtime_search_device_api_detail {

// What the runtime answers for a simulation variant that is not in the
// program: its launch and its queries fail with it.
constexpr cudaError_t MissingKernel = cudaErrorInvalidDeviceFunction;

// cudaSuccess is 0, so a caller can test the number without the CUDA headers, and the cast back in
// ErrorName restores the same error.
int Code(cudaError_t error)
{
    return static_cast<int>(error);
}

class RuntimeDevice final : public CudaSearchDeviceApi {
public:
    // The address in *device counts only when the returned code is 0.
    int Allocate(void** device, u64 bytes) noexcept override { return Code(cudaMalloc(device, bytes)); }
    void Free(void* device) noexcept override { cudaFree(device); }
    int CopyToDevice(void* device, const void* host, u64 bytes) noexcept override
    {
        return Code(cudaMemcpy(device, host, bytes, cudaMemcpyHostToDevice));
    }
    // A device-to-host cudaMemcpy returns once the bytes have arrived, so the host may read them
    // straight after a code of 0.
    int CopyToHost(void* host, const void* device, u64 bytes) noexcept override
    {
        return Code(cudaMemcpy(host, device, bytes, cudaMemcpyDeviceToHost));
    }
    // The runtime does not make the host wait for a device-to-device copy, so a return of 0 does
    // not mean that the bytes have already moved.
    int CopyOnDevice(void* to, const void* from, u64 bytes) noexcept override
    {
        return Code(cudaMemcpy(to, from, bytes, cudaMemcpyDeviceToDevice));
    }
    // *host is written on every path and is null whenever the code is not 0, so the caller never
    // holds a word that was already released.
    int AllocateMappedWord(u32** host, void** device) noexcept override
    {
        void* word = nullptr;
        // Mapped gives the pinned word a device address, so the host and the kernels reach the
        // same memory without a copy; portable lets every CUDA context treat it as pinned.
        cudaError_t error = cudaHostAlloc(&word, sizeof(u32), cudaHostAllocPortable | cudaHostAllocMapped);
        if (error == cudaSuccess) {
            error = cudaHostGetDevicePointer(device, word, 0);
            if (error != cudaSuccess) {
                // Without a device address no kernel could reach the word, so it is released here.
                // The null set next becomes *host and also skips the zeroing below.
                cudaFreeHost(word);
                word = nullptr;
            }
        }
        *host = static_cast<u32*>(word);
        // The allocation does not clear its memory, so the word is set to zero before its device
        // address can reach a kernel.
        if (word != nullptr) {
            **host = 0;
        }
        return Code(error);
    }
    void FreeMappedWord(u32* host) noexcept override { cudaFreeHost(host); }
    void ClearPendingError() noexcept override
    {
        // Reading the runtime's last error is also what resets it, so the value is dropped on
        // purpose.
        static_cast<void>(cudaGetLastError());
        pendingLaunchError_ = cudaSuccess;
    }
    // A launch this seam refused counts as the runtime's own pending error.
    int LastError() noexcept override
    {
        // The runtime keeps this error per host thread and resets it on reading, so the call
        // belongs on the thread that made the launches.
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
    // Describes the device current on the calling thread. Both outputs stay untouched when either
    // query fails, so they may be read only after a code of 0.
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
    // *failingStep is set before each query, so after a failure it names the one that went wrong.
    // It also holds a text after success, so the returned code decides, not the pointer.
    int RegisteredKernelMetrics(const CudaRegisteredSimulationVariant& variant, CudaHandlingSpecialization handling,
                                u32 minimumBlocks, CudaKernelMetrics* metrics,
                                const char** failingStep) noexcept override
    {
        const void* stub = CudaRegisteredSimulationStub(variant, handling, minimumBlocks);
        *failingStep = "querying CUDA simulation kernel attributes";
        // A variant without a stub answers with the same kind of code as a failed query, and the
        // caller needs no separate path for it.
        if (stub == nullptr) {
            return Code(MissingKernel);
        }
        cudaFuncAttributes attributes{};
        if (const cudaError_t error = cudaFuncGetAttributes(&attributes, stub); error != cudaSuccess) {
            return Code(error);
        }
        *failingStep = "querying CUDA simulation occupancy";
        int activeBlocks = 0;
        // Asks how many blocks of CudaSimulationBlockSize threads one multiprocessor can hold at
        // once; the final 0 says that the kernel takes no dynamic shared memory. The block size
        // must match the one used at the launch, or the answer describes another launch.
        if (const cudaError_t error =
                cudaOccupancyMaxActiveBlocksPerMultiprocessor(&activeBlocks, stub, CudaSimulationBlockSize, 0);
            error != cudaSuccess) {
            return Code(error);
        }
        // Filled in only after both queries have succeeded, so a failure leaves the caller's
        // metrics as they were.
        metrics->registersPerThread = static_cast<u32>(attributes.numRegs);
        metrics->localBytesPerThread = attributes.localSizeBytes;
        metrics->activeBlocksPerMultiprocessor = static_cast<u32>(activeBlocks);
        return Code(cudaSuccess);
    }
    // False means that the module is not ready and *metrics was not written; it is not a CUDA
    // error and has no code.
    bool SessionKernelMetrics(const CudaSessionModule& module, u32 minimumBlocks,
                              CudaKernelMetrics* metrics) noexcept override
    {
        if (!module.Ready()) {
            return false;
        }
        *metrics = module.Metrics(minimumBlocks);
        return true;
    }
    int ReductionStorageBytes(const CudaWinnerReduction& reduction, u64* bytes) noexcept override
    {
        return CudaWinnerReductionStorageBytes(reduction, bytes);
    }
    // cudaEvent_t is itself a pointer to an opaque type, which is why a void* can carry it through
    // the interface and be cast back in the other event methods.
    int CreateEvent(void** event) noexcept override
    {
        return Code(cudaEventCreate(reinterpret_cast<cudaEvent_t*>(event)));
    }
    void DestroyEvent(void* event) noexcept override { cudaEventDestroy(static_cast<cudaEvent_t>(event)); }
    // Stream 0 is the default stream, the one the launches here use too, so the event completes
    // after the work submitted to it earlier.
    int RecordEvent(void* event) noexcept override { return Code(cudaEventRecord(static_cast<cudaEvent_t>(event), 0)); }
    // A code other than 0 is not always a failure: cudaErrorNotReady says that the work before the
    // event is still running.
    int QueryEvent(void* event) noexcept override { return Code(cudaEventQuery(static_cast<cudaEvent_t>(event))); }
    // Gives 0.0 when the runtime has no time to offer, for instance while one of the events is
    // incomplete, so a zero may mean "not measured".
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
    // This launch and the five that follow, down to LaunchFinalizeSearchBatch, differ only in
    // their record type, from which LaunchRegistered picks the stub and the parameters.
    int LaunchSeedCandidateBestSamples(u32 blocks, u32 threadsPerBlock,
                                       cuda_search_detail::SeedCandidateBestSamplesParameters& p) noexcept override
    {
        return LaunchRegistered(blocks, threadsPerBlock, p);
    }
    int LaunchGenerateSearchCandidates(u32 blocks, u32 threadsPerBlock,
                                       cuda_search_detail::GenerateSearchCandidatesParameters& p) noexcept override
    {
        return LaunchRegistered(blocks, threadsPerBlock, p);
    }
    int LaunchEncodeSearchCandidateEdits(u32 blocks, u32 threadsPerBlock,
                                         cuda_search_detail::EncodeSearchCandidateEditsParameters& p) noexcept override
    {
        return LaunchRegistered(blocks, threadsPerBlock, p);
    }
    int LaunchRefineSearchFinishTimes(u32 blocks, u32 threadsPerBlock,
                                      cuda_search_detail::RefineSearchFinishTimesParameters& p) noexcept override
    {
        return LaunchRegistered(blocks, threadsPerBlock, p);
    }
    int LaunchCaptureSearchWinnerState(u32 blocks, u32 threadsPerBlock,
                                       cuda_search_detail::CaptureSearchWinnerStateParameters& p) noexcept override
    {
        return LaunchRegistered(blocks, threadsPerBlock, p);
    }
    int LaunchFinalizeSearchBatch(u32 blocks, u32 threadsPerBlock,
                                  cuda_search_detail::FinalizeSearchBatchParameters& p) noexcept override
    {
        return LaunchRegistered(blocks, threadsPerBlock, p);
    }
    // The variant, the handling and minimumBlocks select the stub, while blocks alone sets the
    // size of the launch. They have to be the values given to RegisteredKernelMetrics for its
    // metrics to describe this kernel.
    int LaunchRegisteredSimulation(const CudaRegisteredSimulationVariant& variant, CudaHandlingSpecialization handling,
                                   u32 minimumBlocks, u32 blocks,
                                   CudaSimulationKernelArguments& arguments) noexcept override
    {
        const void* stub = CudaRegisteredSimulationStub(variant, handling, minimumBlocks);
        if (stub == nullptr) {
            return Code(MissingKernel);
        }
        // cudaLaunchKernel wants one pointer per kernel parameter, so the values in arguments have
        // to stay alive until the call returns.
        std::array<void*, CudaSimulationKernelParameterCount> parameters = CudaSimulationKernelParameters(arguments);
        const cudaError_t error =
            cudaLaunchKernel(stub, dim3(blocks), dim3(CudaSimulationBlockSize), parameters.data(), 0, nullptr);
        if (error != cudaSuccess) {
            // Reported by the caller; it must not come back as the batch's last error.
            static_cast<void>(cudaGetLastError());
        }
        return Code(error);
    }
    // An empty string means success. The driver reports a CUresult, a different enumeration from
    // cudaError_t, so the failure leaves as text and not as a number that ErrorName would misread.
    std::string LaunchSpecializedSimulation(const CudaSessionModule& module, u32 minimumBlocks, u32 blocks,
                                            CudaSimulationKernelArguments& arguments) noexcept override
    {
        std::array<void*, CudaSimulationKernelParameterCount> parameters = CudaSimulationKernelParameters(arguments);
        // The driver takes the grid and the block as separate x, y and z sizes: 64 blocks become a
        // grid of 64 by 1 by 1, each with CudaSimulationBlockSize threads in x.
        const CUresult result = cuLaunchKernel(module.Kernel(minimumBlocks), blocks, 1, 1, CudaSimulationBlockSize, 1,
                                               1, 0, nullptr, parameters.data(), nullptr);
        if (result == CUDA_SUCCESS) {
            return {};
        }
        const char* text = nullptr;
        std::string failure;
        // The text is used only if the lookup itself succeeded and gave a pointer; otherwise
        // "unknown" still marks the launch as failed.
        AssignText(failure, cuGetErrorString(result, &text) == CUDA_SUCCESS && text != nullptr ? text : "unknown");
        if (failure.empty()) {
            // An empty text reads as a launch that went well; this one fits the
            // string's own buffer and takes no memory.
            failure = "unknown";
        }
        return failure;
    }
    int ReduceWinner(const CudaWinnerReduction& reduction) noexcept override
    {
        const int error = CudaReduceWinnerOnDevice(reduction);
        if (error != Success) {
            // Reported by the caller, as a failed simulation launch is.
            static_cast<void>(cudaGetLastError());
        }
        return error;
    }

private:
    template<typename Record>
    int LaunchRegistered(u32 blocks, u32 threadsPerBlock, Record& record) noexcept
    {
        // The overload for the record's type picks the kernel, so a record cannot be launched with
        // another kernel's stub.
        const void* stub = CudaSearchKernelStub(record);
        std::array<void*, CudaKernelParameterCount<Record>> parameters = CudaKernelParameters(record);
        // dim3 fills y and z with 1, so 10 blocks of 32 threads start 320 threads in one row. A
        // failure is returned and also stays behind as the runtime's last error, unlike in
        // LaunchRegisteredSimulation.
        return Code(cudaLaunchKernel(stub, dim3(blocks), dim3(threadsPerBlock), parameters.data(), 0, nullptr));
    }

    cudaError_t pendingLaunchError_ = cudaSuccess;
};

}  // namespace cuda_runtime_search_device_api_detail

CudaSearchDeviceApi& CudaRuntimeSearchDeviceApi() noexcept
{
    // Built on the first call, and the language makes that safe when several threads arrive
    // together; later calls return the same object.
    static cuda_runtime_search_device_api_detail::RuntimeDevice device;
    return device;
}

}  // namespace vantorel::simulation
