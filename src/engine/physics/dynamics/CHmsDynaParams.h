#pragma once

#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"

// The mass properties of one rigid body. All zero by default; the owner (or
// the item's solid, through the corpus) fills them in.
struct CHmsDynaParams {
    // The integration and impulses use its reciprocal.
    float mass = 0.0f;
    // Inverse inertia in body axes (the solid's impulseInertia, the vehicle's
    // inverseBodyInertia).
    GmMat3 bodyInertiaLike;
    // Factors on the zone's linear and angular damping.
    float linearDampingScale = 0.0f;
    float angularDampingScale = 0.0f;
    // Divisor of the substep count of a tick.
    float maxStepDistance = 0.0f;
    // Factor on force-field values.
    float forceScale = 0.0f;
    GmVec3 localCenterOfMass;
};
