/*
 * Runs the timeline's device work on the CUDA runtime: buffers, copies, events and one launch
 * method per kernel. Each launch method passes its kernel's entry point and parameter record to
 * Launch, which checks at compile time that the two agree and starts blocks of a single thread.
 * Results are cudaError_t values as plain numbers, and a launch returns before its kernel has
 * finished, so a caller waits through an event or a copy back to the host.
 */
#include "simulation/backends/cuda/CudaTimelineDeviceApi.h"

#include "simulation/backends/cuda/CudaKernelParameters.h"
#include "simulation/backends/cuda/CudaTimelineKernelEntryPoints.h"

#include <cuda_runtime_api.h>

namespace vantorel::simulation {

namespace cuda_runtime_timeline_device_api_detail {

int Code(cudaError_t error)
{
    return static_cast<int>(error);
}

// A kernel of blocks of one thread, once its record is known to pass
// exactly the kernel's parameters.
template <typename Record, typename... Parameters>
int Launch(void (*entry)(Parameters...), u32 blocks, Record& record) noexcept
{
    // Parameters is deduced from the entry point, so a field added, removed or moved on one side
    // alone stops the build. Without this the launch would compile, since it passes untyped
    // pointers, and the kernel would read wrong values.
    static_assert(CudaKernelRecordFits<Record, void(Parameters...)>,
                  "the record's fields are not the kernel's parameters in order");
    // These pointers lead to the parameter values, so the record must outlive the launch call.
    auto parameters = CudaKernelParameters(record);
    // The entry point's host address is what the runtime knows the kernel by; it is not called
    // here. With blocks at 64 the launch has 64 threads, each alone in its block.
    return Code(cudaLaunchKernel(reinterpret_cast<const void*>(entry), dim3(blocks), dim3(1), parameters.data(), 0,
                                 nullptr));
}

class RuntimeDevice final : public CudaTimelineDeviceApi {
public:
    int Allocate(void** device, u64 bytes) noexcept override { return Code(cudaMalloc(device, bytes)); }
    void Free(void* device) noexcept override { cudaFree(device); }
    int CopyToDevice(void* device, const void* host, u64 bytes) noexcept override
    {
        return Code(cudaMemcpy(device, host, bytes, cudaMemcpyHostToDevice));
    }
    // Waits for the copy to finish, so the host may read the bytes after a code of 0.
    int CopyToHost(void* host, const void* device, u64 bytes) noexcept override
    {
        return Code(cudaMemcpy(host, device, bytes, cudaMemcpyDeviceToHost));
    }
    const char* ErrorName(int error) noexcept override { return cudaGetErrorName(static_cast<cudaError_t>(error)); }
    const char* ErrorDescription(int error) noexcept override
    {
        return cudaGetErrorString(static_cast<cudaError_t>(error));
    }
    int CreateEvent(void** event) noexcept override
    {
        return Code(cudaEventCreate(reinterpret_cast<cudaEvent_t*>(event)));
    }
    void DestroyEvent(void* event) noexcept override { cudaEventDestroy(static_cast<cudaEvent_t>(event)); }
    // Recorded on the default stream, which Launch uses as well, so the event marks the end of the
    // launches made before it.
    int RecordEvent(void* event) noexcept override { return Code(cudaEventRecord(static_cast<cudaEvent_t>(event), 0)); }
    // Blocks the calling thread until the work before the event's latest recording is done, where
    // a query would return at once.
    int SynchronizeEvent(void* event) noexcept override
    {
        return Code(cudaEventSynchronize(static_cast<cudaEvent_t>(event)));
    }
    // A failed query gives 0.0, so both events should be recorded and complete before the time is
    // taken as a measurement.
    double ElapsedMilliseconds(void* from, void* to) noexcept override
    {
        float milliseconds = 0.0f;
        if (cudaEventElapsedTime(&milliseconds, static_cast<cudaEvent_t>(from), static_cast<cudaEvent_t>(to)) !=
            cudaSuccess) {
            return 0.0;
        }
        return milliseconds;
    }
    int LaunchExecuteTimeline(u32 blocks, cuda_timeline_detail::ExecuteTimelineParameters& p) noexcept override
    {
        return Launch(&gpu_kernels::ExecuteTimelineKernel, blocks, p);
    }
    int LaunchRefineFinishTimes(u32 blocks, cuda_timeline_detail::RefineFinishTimesParameters& p) noexcept override
    {
        return Launch(&gpu_kernels::RefineFinishTimesKernel, blocks, p);
    }
    int LaunchExecuteStuntCommands(cuda_timeline_detail::ExecuteStuntCommandsParameters& p) noexcept override
    {
        // This and the launches below fix the block count at 1, so their kernels run as one
        // thread; only the two launches above take a count from the caller.
        return Launch(&gpu_kernels::ExecuteStuntCommandsKernel, 1, p);
    }
    int LaunchExecuteStepPiece(cuda_timeline_detail::ExecuteStepPieceParameters& p) noexcept override
    {
        return Launch(&gpu_kernels::ExecuteStepPieceKernel, 1, p);
    }
    int LaunchOrderCollisions(cuda_timeline_detail::OrderCollisionsParameters& p) noexcept override
    {
        return Launch(&gpu_kernels::OrderCollisionsKernel, 1, p);
    }
    int LaunchPlaceShapeWorldPose(cuda_timeline_detail::PlaceShapeWorldPoseParameters& p) noexcept override
    {
        return Launch(&gpu_kernels::PlaceShapeWorldPoseKernel, 1, p);
    }
    int LaunchJudgeRaceContact(cuda_timeline_detail::JudgeRaceContactParameters& p) noexcept override
    {
        return Launch(&gpu_kernels::JudgeRaceContactKernel, 1, p);
    }
    int LaunchIntegratePreCollisionDynamics(
        cuda_timeline_detail::IntegratePreCollisionDynamicsParameters& p) noexcept override
    {
        return Launch(&gpu_kernels::IntegratePreCollisionDynamicsKernel, 1, p);
    }
};

}  // namespace cuda_runtime_timeline_device_api_detail

CudaTimelineDeviceApi& CudaRuntimeTimelineDeviceApi() noexcept
{
    // One object for the whole process, built on the first call; it has no fields, so its callers
    // share no state through it.
    static cuda_runtime_timeline_device_api_detail::RuntimeDevice device;
    return device;
}

}  // namespace vantorel::simulation
