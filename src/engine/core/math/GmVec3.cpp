/*
 * Takes the arc cosine of a slightly shrunk dot product, so identical unit vectors give about
 * 0.0045 radians, not zero.
 */
#include "engine/core/math/GmVec3.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"

float GmVec3::GetAngle(const GmVec3& a, const GmVec3& b)
{
    const float dot = a.Dot(b);
    return CIacos(Binary32::FromDouble(static_cast<double>(dot) * (1.0 - 1.0e-5)));
}
