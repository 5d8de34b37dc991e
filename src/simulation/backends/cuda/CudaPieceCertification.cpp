/*
 * Binds the certification entry points to the process's device. Each function fetches the device
 * from CudaRuntimeTimelineDeviceApi and returns the record of the matching On function unchanged.
 * Nothing is checked or kept here, so refusals, failures and diagnostics all come from the
 * function called.
 */
#include "simulation/backends/cuda/CudaPieceCertification.h"

#include "simulation/backends/cuda/CudaCollisionOrdering.h"
#include "simulation/backends/cuda/CudaPreCollisionDynamics.h"
#include "simulation/backends/cuda/CudaRaceContact.h"
#include "simulation/backends/cuda/CudaShapeWorldPose.h"

namespace vantorel::simulation {

CudaCollisionOrderingExecution ExecuteCudaCollisionOrderingForCertification(
    std::span<const cuda::collision::CudaCollision> collisions) noexcept
{
    return ExecuteCudaCollisionOrderingOn(CudaRuntimeTimelineDeviceApi(), collisions);
}

CudaShapeWorldPoseExecution ExecuteCudaShapeWorldPoseForCertification(std::span<const CudaVehicleCollisionShape> shapes,
                                                                      const CudaCandidateState& state,
                                                                      u32 shapeIndex) noexcept
{
    // The index is passed on without a range check, so refusing one past the shapes is left to the
    // function called.
    return ExecuteCudaShapeWorldPoseOn(CudaRuntimeTimelineDeviceApi(), shapes, state, shapeIndex);
}

CudaRaceContactExecution ExecuteCudaRaceContactForCertification(const CudaCandidateState& state,
                                                                const CudaSceneActor& actor) noexcept
{
    return ExecuteCudaRaceContactOn(CudaRuntimeTimelineDeviceApi(), state, actor);
}

CudaDynamicsCertificationResult CertifyCudaPreCollisionDynamics() noexcept
{
    // Takes no input because the bodies and steps come from the fixed samples.
    return CertifyCudaPreCollisionDynamicsOn(CudaRuntimeTimelineDeviceApi());
}

}  // namespace vantorel::simulation
