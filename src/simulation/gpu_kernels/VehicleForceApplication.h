#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec3.h"
#include "engine/physics/dynamics/DynaParamsFromSolid.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The car's forces and torques reach its body only through these, in the
// car's frame: turned into the world by the body's rotation and added to the
// body's force and torque, a force at a point also turning the body about
// its centre of mass. The force accumulator sees every force, as the
// feedback reads it.
namespace vantorel::simulation::gpu_kernels {

VANTOREL_HOST_DEVICE inline GmIso4 BodyPose(const CudaDynamicBodyState& body)
{
    return {body.current.rotation, body.current.position};
}

VANTOREL_HOST_DEVICE inline void AddVehicleCentralForce(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                        const GmVec3& localForce)
{
    CHmsDyna::CHmsStateDyna& state = body.current;
    state.force = GmMath::Add(state.force, GmMath::TransformDirection(state.rotation, localForce));
    car.forceAccumulators.force = GmMath::Add(car.forceAccumulators.force, localForce);
}

VANTOREL_HOST_DEVICE inline void AddVehicleForce(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                 const GmVec3& localForce, const GmVec3& localPoint)
{
    CHmsDyna::CHmsStateDyna& state = body.current;
    const GmIso4 pose = BodyPose(body);
    const GmVec3 force = GmMath::TransformDirection(state.rotation, localForce);
    const GmVec3 point = GmMath::TransformPoint(pose, localPoint);
    state.force = GmMath::Add(state.force, force);
    const GmVec3 arm = GmMath::Subtract(point, GmMath::TransformPoint(pose, body.parameters.localCenterOfMass));
    state.torque = GmMath::Add(state.torque, GmMath::Cross(arm, force));
    car.forceAccumulators.force = GmMath::Add(car.forceAccumulators.force, localForce);
}

VANTOREL_HOST_DEVICE inline void AddVehicleTorque(CudaDynamicBodyState& body, const GmVec3& localTorque)
{
    CHmsDyna::CHmsStateDyna& state = body.current;
    state.torque = GmMath::Add(state.torque, GmMath::TransformDirection(state.rotation, localTorque));
}

// An impulse at the centre of mass: a frozen body ignores it, another one
// wakes and takes the speed change; the impulse accumulator sees it either way.
VANTOREL_HOST_DEVICE inline void AddVehicleImpulse(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                   const GmVec3& localImpulse)
{
    CHmsDyna::CHmsStateDyna& state = body.current;
    if (body.dynamicType != CHmsDyna::EDynamicType_Frozen) {
        body.dynamicActive = 1;
        const GmVec3 impulse = GmMath::TransformDirection(state.rotation, localImpulse);
        state.linearSpeed = GmMath::Add(state.linearSpeed, GmMath::Scale(impulse, 1.0f / body.parameters.mass));
    }
    car.forceAccumulators.impulse = GmMath::Add(car.forceAccumulators.impulse, localImpulse);
}

// The body's dynamics parameters taken again from its physical parameters,
// after the car changed those.
VANTOREL_HOST_DEVICE inline void RefreshBodyParameters(CudaDynamicBodyState& body)
{
    SetDynaParamsFromSolid(body.parameters, body.physicalParameters);
}

// The body's force in the car's frame.
VANTOREL_HOST_DEVICE inline GmVec3 LocalBodyForce(const CudaDynamicBodyState& body)
{
    return GmMath::TransformDirectionTranspose(body.current.rotation, body.current.force);
}

}  // namespace vantorel::simulation::gpu_kernels
