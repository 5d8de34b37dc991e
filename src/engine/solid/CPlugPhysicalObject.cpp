/*
 * Works out a solid's centre of mass and inverse inertia, from a given shape or from the bounding
 * box of the bound tree, and stores them in parameters_. The box path uses the mass passed in and
 * does not store it; the sphere path divides by the stored mass, which must not be zero.
 */
#include "engine/solid/CPlugPhysicalObject.h"

#include "engine/core/math/GmBoxInertia.h"
#include "engine/rendering/tree/CPlugTree.h"

#include <bit>

namespace plug_physical_detail {

inline constexpr float Pi = 3.1415927f;
// Stops the build if the literal does not round to exactly this float, as the sphere result
// depends on it.
static_assert(std::bit_cast<u32>(Pi) == 0x40490FDBu);

}  // namespace plug_physical_detail

CPlugPhysicalObject::CPlugPhysicalObject()
{
    SetInertiaMatrixSphere(1.0f);
}

void CPlugPhysicalObject::CopyFrom(const CPlugPhysicalObject& source)
{
    parameters_ = source.parameters_;
    // Both objects now point to the same tree, so a copy with a tree of its own must be bound
    // again.
    boundsTree_ = source.boundsTree_;
}

void CPlugPhysicalObject::SetInertiaMatrixSphere(float radius)
{
    // This is 3 / (4 * Pi * radius^3), so radius must not be zero. Radius 1 and mass 1 put about
    // 0.2387 on the diagonal; mass 2 halves that.
    const float k = 3.0f / (radius * (((4.0f * plug_physical_detail::Pi) * radius) * radius));
    GmMat3& inertia = parameters_.impulseInertia;
    inertia.SetIdentity();
    inertia.Mult(k);
    inertia.Mult(1.0f / parameters_.mass);
}

void CPlugPhysicalObject::SetInertiaMatrixBox(float mass, const GmVec3& halfExtents)
{
    parameters_.impulseInertia = GmBoxInverseInertia(mass, halfExtents);
}

void CPlugPhysicalObject::ComputeComPos(int includeChildren)
{
    if (boundsTree_ == nullptr) {
        parameters_.localCenterOfMass = {};
        return;
    }
    boundsTree_->UpdateBoundingBox(includeChildren);
    parameters_.localCenterOfMass = boundsTree_->Box().center;
}

void CPlugPhysicalObject::ComputeInertiaMatrix(float mass, int includeChildren)
{
    // The mass argument has no effect here, because the sphere uses the stored one.
    if (boundsTree_ == nullptr) {
        SetInertiaMatrixSphere(1.0f);
        return;
    }
    boundsTree_->UpdateBoundingBox(includeChildren);
    SetInertiaMatrixBox(mass, boundsTree_->Box().halfExtents);
}

void CPlugPhysicalObject::ComputeComPosAndInertiaMatrix(float mass, int includeChildren)
{
    ComputeComPos(includeChildren);
    ComputeInertiaMatrix(mass, includeChildren);
}

void CPlugPhysicalObject::SetComPosAndInertiaMatrixFromTreeBoundingBox()
{
    ComputeComPosAndInertiaMatrix(parameters_.mass, 1);
}
