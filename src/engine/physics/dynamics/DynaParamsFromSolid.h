#pragma once

#include "engine/core/HostDevice.h"
#include "engine/physics/dynamics/CHmsDynaParams.h"
#include "engine/solid/CPlugPhysicalParameters.h"

// A body's dynamics parameters taken from its solid's physical parameters;
// the physics and the GPU kernels both refresh a body through it.
VANTOREL_HOST_DEVICE inline void SetDynaParamsFromSolid(CHmsDynaParams& params, const CPlugPhysicalParameters& physical)
{
    params.mass = physical.mass;
    params.bodyInertiaLike = physical.impulseInertia;
    params.linearDampingScale = physical.linearFluidFriction;
    params.angularDampingScale = physical.physicalResponseCoefA;
    params.maxStepDistance = physical.physicalResponseCoefB;
    params.forceScale = physical.vehicleContactFeedbackScale;
    params.localCenterOfMass = physical.localCenterOfMass;
}
