#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"

// The pose at position whose orientation is current turned by rotation in its
// own axes (rotation applied first, then current), re-orthonormalised.
inline GmIso4 TurnedPose(const GmMat3& rotation, const GmMat3& current, const GmVec3& position)
{
    GmMat3 turned;
    turned.SetMult(rotation, current);
    turned.OrthoNormalize();
    GmIso4 pose;
    pose.Set(turned, position);
    return pose;
}
