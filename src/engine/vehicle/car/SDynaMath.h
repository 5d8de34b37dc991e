#pragma once

#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"

// The contact impulse of a rigid body, in its local frame.
struct SDynaMath {
    // The impulse along normal that gives the body's speed at the lever's
    // point the restitution along it. Zero when the effective-mass
    // denominator is below 1e-5 in magnitude.
    static void ComputeImpulse(float mass, const GmMat3& inertia, float restitution, const GmVec3& speed,
                               const GmVec3& normal, const GmVec3& lever, GmVec3& out);
};
