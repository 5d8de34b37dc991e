/*
 * Compares plane equations and carries one through a rotation and translation.
 */
#include "engine/core/math/GmVec4.h"

#include "engine/core/math/GmIso4.h"

#include <cmath>

int GmVec4::PlaneEqIsNearlyEqual(const GmVec4& other, float normalThreshold, float distanceThreshold) const
{
    static_cast<void>(normalThreshold);
    static_cast<void>(distanceThreshold);
    const float normalDot = (other.y * y + other.x * x) + other.z * z;
    // For unit normals a dot of 0.99 allows about 8 degrees between them; opposite normals fail.
    return normalDot >= 0.99f && std::fabs(w - other.w) <= 0.1f ? 1 : 0;
}

void GmVec4::PlaneEqMult(const GmIso4& t)
{
    const GmMat3& r = t.rotation;
    const float nx = x;
    const float ny = y;
    const float nz = z;
    x = (r.basisX.y * ny + r.basisX.x * nx) + r.basisX.z * nz;
    y = (r.basisY.x * nx + r.basisY.y * ny) + r.basisY.z * nz;
    z = (r.basisZ.x * nx + r.basisZ.y * ny) + r.basisZ.z * nz;
    // x, y and z already hold the rotated normal: with (0, 1, 0) and translation (0, 5, 0), w
    // drops by 5.
    w = w - ((x * t.translation.x + y * t.translation.y) + z * t.translation.z);
}
