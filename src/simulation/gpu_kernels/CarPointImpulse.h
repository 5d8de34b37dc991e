#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/SDynaMath.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// The impulses the car gives itself at a point of its own frame when it
// answers a contact: computed against its solid's mass and inertia, then
// written into the body's speeds in place, so that a push that would make
// the body too fast stops it instead.
namespace vantorel::simulation::gpu_kernels {

namespace car_point_impulse_detail {

VANTOREL_HOST_DEVICE inline float LengthSquaredYXZ(const GmVec3& v)
{
    return (v.y * v.y + v.x * v.x) + v.z * v.z;
}

}  // namespace car_point_impulse_detail

// The impulse in the car's frame at its point, on the body's speeds, and in
// the car's impulse accumulator.
VANTOREL_HOST_DEVICE inline void AddCarPointImpulse(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                    const ReplayVehicleTuningContactResponse& response,
                                                    const GmVec3& impulseLocal, const GmVec3& pointLocal)
{
    namespace d = car_point_impulse_detail;
    CHmsDyna::CHmsStateDyna state = body.current;
    GmVec3 j;
    j.SetMult(impulseLocal, state.rotation);
    GmIso4 pose;
    pose.Set(state.rotation, state.position);
    GmVec3 worldPoint;
    worldPoint.SetMult(pointLocal, pose);
    GmVec3 worldCom;
    worldCom.SetMult(body.parameters.localCenterOfMass, pose);

    const float inverseMass = 1.0f / body.parameters.mass;
    GmVec3 candidate{state.linearSpeed.x + j.x * inverseMass, state.linearSpeed.y + j.y * inverseMass,
                     state.linearSpeed.z + j.z * inverseMass};
    const float speedSq = d::LengthSquaredYXZ(state.linearSpeed);
    const float candidateSq = d::LengthSquaredYXZ(candidate);
    if (speedSq < candidateSq && response.pointImpulseLinearSpeedGrowthLimitSq < candidateSq - speedSq) {
        candidate = {};
    }
    state.linearSpeed = candidate;

    const GmVec3 r{worldPoint.x - worldCom.x, worldPoint.y - worldCom.y, worldPoint.z - worldCom.z};
    GmVec3 delta{r.y * j.z - r.z * j.y, r.z * j.x - j.z * r.x, j.y * r.x - r.y * j.x};
    delta.Mult(state.inverseInertiaWorld);
    const float scale = response.pointImpulseAngularScale;
    delta = {scale * delta.x, scale * delta.y, scale * delta.z};
    delta.y = response.pointImpulseAngularYScale * delta.y;
    state.angularSpeed = {state.angularSpeed.x + delta.x, state.angularSpeed.y + delta.y, state.angularSpeed.z + delta.z};

    const float maximum = response.pointImpulseAngularSpeedMax;
    const float angularSq = d::LengthSquaredYXZ(state.angularSpeed);
    if (angularSq > maximum * maximum) {
        const float limit =
            Binary32::NarrowDouble(static_cast<double>(maximum) / static_cast<double>(GmMath::Sqrt(angularSq)));
        state.angularSpeed = {state.angularSpeed.x * limit, state.angularSpeed.y * limit, state.angularSpeed.z * limit};
    }
    body.current.linearSpeed = state.linearSpeed;
    body.current.angularSpeed = state.angularSpeed;
    car.forceAccumulators.impulse = GmMath::Add(car.forceAccumulators.impulse, impulseLocal);
}

// The contact impulse along normal that gives speed the restitution, at a
// point of the car's frame.
VANTOREL_HOST_DEVICE inline void ApplyCarContactImpulse(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                        const CudaVehicleTuning& tuning, float restitution,
                                                        const GmVec3& speed, const GmVec3& normal, const GmVec3& point)
{
    const CPlugPhysicalParameters& solid = body.physicalParameters;
    GmVec3 impulse;
    SDynaMath::ComputeImpulse(solid.mass, solid.impulseInertia, restitution, speed, normal,
                              GmMath::Subtract(point, solid.localCenterOfMass), impulse);
    AddCarPointImpulse(car, body, tuning.contactResponse, impulse, point);
}

}  // namespace vantorel::simulation::gpu_kernels
