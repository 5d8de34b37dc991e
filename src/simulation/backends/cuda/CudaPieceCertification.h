#pragma once

#include "simulation/gpu_layouts/CudaCertificationRecords.h"
#include "simulation/gpu_layouts/CudaSceneRecords.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

#include <span>

// Single pieces of the step run alone on the process's device, for proving
// the device code against the CPU. None throws; each says in its record
// whether the device work ran and passed its own checks.
namespace vantorel::simulation {

// The contacts in the order the collision response takes them; an empty
// list or more than cuda::collision::CollisionCapacity is refused.
CudaCollisionOrderingExecution ExecuteCudaCollisionOrderingForCertification(
    std::span<const cuda::collision::CudaCollision> collisions) noexcept;

// The world pose of one of the car's shapes (in traversal order, as the
// packed configuration holds them) at the state's body location; a shape
// index past the shapes is refused.
CudaShapeWorldPoseExecution ExecuteCudaShapeWorldPoseForCertification(std::span<const CudaVehicleCollisionShape> shapes,
                                                                      const CudaCandidateState& state,
                                                                      u32 shapeIndex) noexcept;

// The state after the race rules have taken one contact with the actor.
CudaRaceContactExecution ExecuteCudaRaceContactForCertification(const CudaCandidateState& state,
                                                                const CudaSceneActor& actor) noexcept;

// The body's step before collision over fixed sample bodies, compared with
// the same step on the CPU.
CudaDynamicsCertificationResult CertifyCudaPreCollisionDynamics() noexcept;

}  // namespace vantorel::simulation
