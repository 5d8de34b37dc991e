#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CarImpulseSpeeds.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

// The impulses the car gives itself at a point of its own frame when it
// answers a contact, over the candidate's vehicle record and body.
namespace vantorel::simulation::gpu_kernels {

// The impulse in the car's frame at its point, on the body's speeds, and in
// the car's impulse accumulator.
VANTOREL_HOST_DEVICE inline void AddCarPointImpulse(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                    const ReplayVehicleTuningContactResponse& response,
                                                    const GmVec3& impulseLocal, const GmVec3& pointLocal)
{
    scene_vehicle_car::PointImpulseSpeeds(body.current, body.parameters, response, impulseLocal, pointLocal,
                                          body.current.linearSpeed, body.current.angularSpeed);
    car.forceAccumulators.impulse = GmMath::Add(car.forceAccumulators.impulse, impulseLocal);
}

// The contact impulse along normal that gives speed the restitution, at a
// point of the car's frame.
VANTOREL_HOST_DEVICE inline void ApplyCarContactImpulse(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                        const CudaVehicleTuning& tuning, float restitution,
                                                        const GmVec3& speed, const GmVec3& normal, const GmVec3& point)
{
    AddCarPointImpulse(car, body, tuning.contactResponse,
                       scene_vehicle_car::ContactImpulse(body.physicalParameters, restitution, speed, normal, point),
                       point);
}

}  // namespace vantorel::simulation::gpu_kernels
