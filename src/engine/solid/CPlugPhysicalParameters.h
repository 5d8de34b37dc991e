#pragma once

#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"

// The mass properties of a solid. A corpus copies them into its dynamics
// (the right-hand names are the dynamics' fields).
struct CPlugPhysicalParameters {
    float mass = 1.0f;
    // bodyInertiaLike: the inverse inertia in body axes; set by the physical
    // object's constructor.
    GmMat3 impulseInertia;
    // linearDampingScale.
    float linearFluidFriction = 0.1f;
    // angularDampingScale.
    float physicalResponseCoefA = 0.3f;
    // maxStepDistance.
    float physicalResponseCoefB = 0.3f;
    // forceScale.
    float vehicleContactFeedbackScale = 1.0f;
    GmVec3 localCenterOfMass;
};
