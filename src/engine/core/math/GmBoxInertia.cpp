/*
 * Inverts the solid-box inertia directly, with each diagonal entry using the other two edges.
 */
#include "engine/core/math/GmBoxInertia.h"

GmMat3 GmBoxInverseInertia(float mass, const GmVec3& halfExtents)
{
    const float width = halfExtents.x * 2.0f;
    const float height = halfExtents.y * 2.0f;
    const float length = 2.0f * halfExtents.z;
    // Mass 2 and half extents 0.5 give k = 6 and entries of 3.
    const float k = (1.0f / mass) * 12.0f;
    GmMat3 inertia;
    inertia.basisX.x = k / (height * height + length * length);
    inertia.basisY.y = k / (length * length + width * width);
    inertia.basisZ.z = k / (width * width + height * height);
    return inertia;
}
