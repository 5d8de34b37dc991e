#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmBoxInertia.h"
#include "engine/game/vehicle_definition/ReplayDynaParameters.h"
#include "engine/game/vehicle_definition/VehicleWheelRestBounds.h"
#include "engine/physics/dynamics/CHmsDynaParams.h"

// The body's parameters from its wheels and its tuning's body response. The
// car, the vehicle definition, the vehicle simulation and the GPU candidates
// each hold the response in their own tuning record (the same field names),
// so this takes any of them; only with a wheel added to the bounds.
template <typename BodyAirResponse>
VANTOREL_HOST_DEVICE ReplayDynaParameters VehicleBodyDynaParameters(const VehicleWheelRestBounds& wheels,
                                                                    const BodyAirResponse& body)
{
    ReplayDynaParameters parameters;
    parameters.mass = body.solidPhysicalMass;
    parameters.linearDampingScale = 0.0f;
    parameters.angularDampingScale = 0.0f;
    parameters.maxStepDistance = body.solidPhysicalResponseCoefB;
    parameters.forceScale = body.groundedSolidFeedback1;
    parameters.localCenterOfMass = wheels.CenterOfMass(body.solidCenterZHalfExtentScale, body.solidCenterYOffset);
    parameters.inverseBodyInertia = GmBoxInverseInertia(body.solidInertiaMass, body.solidInertiaBoxSize);
    return parameters;
}

// The parameters as the body's dynamics keeps them.
VANTOREL_HOST_DEVICE inline void InstallVehicleDynaParameters(CHmsDynaParams& target,
                                                              const ReplayDynaParameters& parameters)
{
    target.mass = parameters.mass;
    target.bodyInertiaLike = parameters.inverseBodyInertia;
    target.linearDampingScale = parameters.linearDampingScale;
    target.angularDampingScale = parameters.angularDampingScale;
    target.maxStepDistance = parameters.maxStepDistance;
    target.forceScale = parameters.forceScale;
    target.localCenterOfMass = parameters.localCenterOfMass;
}
