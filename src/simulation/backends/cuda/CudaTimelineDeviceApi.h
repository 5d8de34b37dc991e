#pragma once

#include "engine/core/Types.h"
#include "simulation/gpu_kernels/PieceCertificationParameters.h"
#include "simulation/gpu_kernels/TimelineKernelRecords.h"

#include <string>

namespace vantorel::simulation {

// Everything the timeline executor and the stunt and step piece hosts ask
// of the device, so that their own logic can be proven against a scripted
// device and against one that runs the kernels' bodies in host memory. Error
// numbers are the CUDA runtime's, 0 being success; the hosts only name and
// describe them.
class CudaTimelineDeviceApi {
public:
    static constexpr int Success = 0;

    virtual ~CudaTimelineDeviceApi() = default;

    virtual int Allocate(void** device, u64 bytes) noexcept = 0;
    virtual void Free(void* device) noexcept = 0;
    // Each copy waits for the device work launched before it.
    virtual int CopyToDevice(void* device, const void* host, u64 bytes) noexcept = 0;
    virtual int CopyToHost(void* host, const void* device, u64 bytes) noexcept = 0;
    virtual const char* ErrorName(int error) noexcept = 0;
    virtual const char* ErrorDescription(int error) noexcept = 0;

    // Events on the default stream.
    virtual int CreateEvent(void** event) noexcept = 0;
    virtual void DestroyEvent(void* event) noexcept = 0;
    virtual int RecordEvent(void* event) noexcept = 0;
    // Blocks until the device has passed the event.
    virtual int SynchronizeEvent(void* event) noexcept = 0;
    virtual double ElapsedMilliseconds(void* from, void* to) noexcept = 0;

    // Each kernel with its parameters, on the default stream: the timeline
    // kernels as blocks of one thread, one per candidate, the stunt and
    // step piece kernels as one block of one thread. The result is the
    // launch's own error.
    virtual int LaunchExecuteTimeline(u32 blocks, cuda_timeline_detail::ExecuteTimelineParameters&) noexcept = 0;
    virtual int LaunchRefineFinishTimes(u32 blocks, cuda_timeline_detail::RefineFinishTimesParameters&) noexcept = 0;
    virtual int LaunchExecuteStuntCommands(cuda_timeline_detail::ExecuteStuntCommandsParameters&) noexcept = 0;
    virtual int LaunchExecuteStepPiece(cuda_timeline_detail::ExecuteStepPieceParameters&) noexcept = 0;

    // The certification kernels of single pieces outside the step, each as
    // one block of one thread.
    virtual int LaunchOrderCollisions(cuda_timeline_detail::OrderCollisionsParameters&) noexcept = 0;
    virtual int LaunchPlaceShapeWorldPose(cuda_timeline_detail::PlaceShapeWorldPoseParameters&) noexcept = 0;
    virtual int LaunchJudgeRaceContact(cuda_timeline_detail::JudgeRaceContactParameters&) noexcept = 0;
    virtual int LaunchIntegratePreCollisionDynamics(
        cuda_timeline_detail::IntegratePreCollisionDynamicsParameters&) noexcept = 0;
};

// The device of this process, over the CUDA runtime; GPU builds only.
CudaTimelineDeviceApi& CudaRuntimeTimelineDeviceApi() noexcept;

// "<step> failed: <error name> (<description>)".
std::string CudaTimelineErrorReport(CudaTimelineDeviceApi& device, const char* step, int error);

}  // namespace vantorel::simulation
