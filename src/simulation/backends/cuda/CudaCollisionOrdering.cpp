/*
 * Runs the collision ordering kernel on a given list and brings the ordered list back to the host.
 * The data is uploaded, ordered on the device in the same buffer and downloaded, and each stage
 * runs only if the one before succeeded.
 */
#include "simulation/backends/cuda/CudaCollisionOrdering.h"

#include "engine/core/errors/NeverThrowing.h"
#include "simulation/backends/cuda/CudaTimelineDeviceBuffer.h"

#include <vector>

namespace vantorel::simulation {

namespace cuda_collision_ordering_detail {

using cuda::collision::CudaCollision;

CudaCollisionOrderingExecution Execute(CudaTimelineDeviceApi& device, std::span<const CudaCollision> collisions)
{
    CudaCollisionOrderingExecution execution;
    // An empty list is refused too, not answered as an ordered empty one.
    if (collisions.empty() || collisions.size() > cuda::collision::CollisionCapacity) {
        execution.diagnostic = "invalid CUDA collision ordering certification request";
        return execution;
    }
    // Allocated before any device work, so running out of memory here leaves nothing launched.
    std::vector<CudaCollision> ordered(collisions.size());
    int failure = CudaTimelineDeviceApi::Success;
    {
        CudaTimelineDeviceBuffer buffer(device);
        const int setup = buffer.Upload(collisions.data(), collisions.size_bytes());
        if (setup != CudaTimelineDeviceApi::Success) {
            execution.diagnostic = CudaTimelineErrorReport(device, "CUDA collision ordering setup", setup);
            return execution;
        }
        cuda_timeline_detail::OrderCollisionsParameters parameters{buffer.As<CudaCollision>(),
                                                                   static_cast<u32>(collisions.size())};
        failure = device.LaunchOrderCollisions(parameters);
        // A failed launch skips the download and keeps its own error code for the report below.
        if (failure == CudaTimelineDeviceApi::Success) {
            failure = buffer.Download(ordered.data(), collisions.size_bytes());
        }
    }
    if (failure != CudaTimelineDeviceApi::Success) {
        execution.diagnostic = CudaTimelineErrorReport(device, "CUDA collision ordering execution", failure);
        return execution;
    }
    // Set only here, so the failing paths return a diagnostic without a list.
    execution.success = true;
    execution.collisions = std::move(ordered);
    execution.diagnostic = "CUDA collision ordering certification kernel completed";
    return execution;
}

}  // namespace cuda_collision_ordering_detail

// Being noexcept, this function would end the program if an exception escaped, so Execute runs
// inside NeverThrowing.
CudaCollisionOrderingExecution ExecuteCudaCollisionOrderingOn(
    CudaTimelineDeviceApi& device, std::span<const cuda::collision::CudaCollision> collisions) noexcept
{
    // Only the list and the diagnostic texts allocate.
    return NeverThrowing([&] { return cuda_collision_ordering_detail::Execute(device, collisions); });
}

}  // namespace vantorel::simulation
