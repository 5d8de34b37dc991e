#pragma once

#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmVec3.h"

#include <cstddef>

// The seven dynamics parameters of the car's body, kept alike in its dynamics
// and in its solid's physical parameters; copied byte for byte to the GPU.
struct ReplayDynaParameters {
    float mass = 0.0f;
    GmMat3 inverseBodyInertia;
    float linearDampingScale = 0.0f;
    float angularDampingScale = 0.0f;
    float maxStepDistance = 0.0f;
    float forceScale = 0.0f;
    GmVec3 localCenterOfMass;
};

static_assert(sizeof(ReplayDynaParameters) == 68);
static_assert(offsetof(ReplayDynaParameters, inverseBodyInertia) == 4);
static_assert(offsetof(ReplayDynaParameters, linearDampingScale) == 40);
static_assert(offsetof(ReplayDynaParameters, forceScale) == 52);
static_assert(offsetof(ReplayDynaParameters, localCenterOfMass) == 56);
