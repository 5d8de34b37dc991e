/*
 * Places the car's collision shapes at a candidate state's body location on the device and brings
 * the world pose of one of them back to the host. Execute checks the request, uploads the shapes,
 * the state and a result record, launches one kernel and downloads the record again. A refused
 * request, a device error and a placement the kernel rejected each end in a diagnostic of their
 * own, and success is set only past all three.
 */
#include "simulation/backends/cuda/CudaShapeWorldPose.h"

#include "engine/core/errors/NeverThrowing.h"
#include "simulation/backends/cuda/CudaTimelineDeviceBuffer.h"
#include "simulation/gpu_kernels/CarStaticContacts.h"

#include <string>

namespace vantorel::simulation {

namespace cuda_shape_world_pose_detail {

using cuda_timeline_detail::DeviceShapeWorldPoseResult;

CudaShapeWorldPoseExecution Execute(CudaTimelineDeviceApi& device, std::span<const CudaVehicleCollisionShape> shapes,
                                    const CudaCandidateState& state, u32 shapeIndex)
{
    CudaShapeWorldPoseExecution execution;
    // The shape count is bounded by the kernels' capacity, and the index has to fall inside the
    // span: with 4 shapes, 0 to 3 pass. An empty span is refused by the same test, as no index is
    // below 0.
    if (shapes.size() > gpu_kernels::CarShapeCapacity || shapeIndex >= shapes.size()) {
        execution.diagnostic = "invalid CUDA shape world pose certification request";
        return execution;
    }
    DeviceShapeWorldPoseResult result;
    // Declared outside the block, so the code outlives the three device buffers, whose scope ends
    // before it is examined.
    int failure = CudaTimelineDeviceApi::Success;
    {
        CudaTimelineDeviceBuffer shapeBuffer(device);
        CudaTimelineDeviceBuffer stateBuffer(device);
        CudaTimelineDeviceBuffer resultBuffer(device);
        int setup = shapeBuffer.Upload(shapes.data(), shapes.size_bytes());
        if (setup == CudaTimelineDeviceApi::Success) {
            setup = stateBuffer.Upload(&state, sizeof state);
        }
        if (setup == CudaTimelineDeviceApi::Success) {
            setup = resultBuffer.Upload(&result, sizeof result);
        }
        if (setup != CudaTimelineDeviceApi::Success) {
            execution.diagnostic = CudaTimelineErrorReport(device, "CUDA shape world pose setup", setup);
            return execution;
        }
        cuda_timeline_detail::PlaceShapeWorldPoseParameters parameters{
            shapeBuffer.As<const CudaVehicleCollisionShape>(), static_cast<u32>(shapes.size()),
            stateBuffer.As<const CudaCandidateState>(), shapeIndex, resultBuffer.As<DeviceShapeWorldPoseResult>()};
        failure = device.LaunchPlaceShapeWorldPose(parameters);
        if (failure == CudaTimelineDeviceApi::Success) {
            failure = resultBuffer.Download(&result, sizeof result);
        }
    }
    if (failure != CudaTimelineDeviceApi::Success) {
        execution.diagnostic = CudaTimelineErrorReport(device, "CUDA shape world pose execution", failure);
        return execution;
    }
    // The launch and the download worked, yet the kernel can still have turned the placement down;
    // the pose is copied out only when its own result says Success.
    if (result.placement != static_cast<u32>(gpu_kernels::CarShapePlacementResult::Success)) {
        execution.diagnostic =
            "CUDA shape world pose certification placement failed result=" + std::to_string(result.placement);
        return execution;
    }
    execution.success = true;
    execution.worldPose = result.worldPose;
    execution.diagnostic = "CUDA shape world pose certification kernel completed";
    return execution;
}

}  // namespace cuda_shape_world_pose_detail

CudaShapeWorldPoseExecution ExecuteCudaShapeWorldPoseOn(CudaTimelineDeviceApi& device,
                                                        std::span<const CudaVehicleCollisionShape> shapes,
                                                        const CudaCandidateState& state, u32 shapeIndex) noexcept
{
    // Only the diagnostic texts allocate.
    return NeverThrowing([&] { return cuda_shape_world_pose_detail::Execute(device, shapes, state, shapeIndex); });
}

}  // namespace vantorel::simulation
