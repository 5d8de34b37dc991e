#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"

// The inverse inertia, in body axes, of a uniform box of that mass and half
// extents: a diagonal matrix with exact zeros elsewhere. Solids, the vehicle
// body and the GPU kernels all take their box inertia from here, so that
// every path to a body's parameters gives the same bits.
VANTOREL_HOST_DEVICE inline GmMat3 GmBoxInverseInertia(float mass, const GmVec3& halfExtents)
{
    const float width = halfExtents.x * 2.0f;
    const float height = halfExtents.y * 2.0f;
    const float length = 2.0f * halfExtents.z;
    const float k = (1.0f / mass) * 12.0f;
    GmMat3 inertia;
    inertia.basisX.x = k / (height * height + length * length);
    inertia.basisY.y = k / (length * length + width * width);
    inertia.basisZ.z = k / (width * width + height * height);
    return inertia;
}
