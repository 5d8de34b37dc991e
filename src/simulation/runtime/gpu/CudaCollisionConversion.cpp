/*
 * Copies one CPU contact field by field into the device's record; materials become plain indices
 * and the merge flag 1 or 0, while members not assigned here keep what the record's own
 * initialisation gives them.
 */
#include "simulation/runtime/gpu/CudaCollisionConversion.h"

namespace vantorel::simulation {

cuda::collision::CudaCollision CudaCollisionOf(const GmCollision& contact) noexcept
{
    cuda::collision::CudaCollision collision;
    collision.separation = contact.separation;
    collision.impulseNormal = contact.impulseNormal;
    collision.contactPoint = contact.contactPoint;
    collision.materialA = contact.localMaterialA.Index();
    collision.materialB = contact.localMaterialB.Index();
    collision.sphereMergePrimary = contact.sphereMergePrimary ? 1 : 0;
    collision.extraNegated = contact.extraNegated;
    return collision;
}

}  // namespace vantorel::simulation
