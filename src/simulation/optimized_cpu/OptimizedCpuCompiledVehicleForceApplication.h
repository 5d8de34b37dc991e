#pragma once

#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "simulation/optimized_cpu/OptimizedCpuNativeVehicleMath.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

// What the lateral and the geared-drive bodies share, expanded into both.

// ---- force application: one corpus, so straight into its dynamics ----

inline void OptimizedCpuVehicleForceAccess::AddVehicleCentralForce(CSceneVehicleCar& car, CHmsDyna& dyna,
                                                                   const GmVec3& localForce)
{
    dyna.AddLocalForce(localForce);
    SceneVehicleMath::Accumulate(car.forceAccumulators_.force, localForce);
}

inline void OptimizedCpuVehicleForceAccess::AddVehicleTorque(CHmsDyna& dyna, const GmVec3& localTorque)
{
    dyna.AddLocalTorque(localTorque);
}

// The wheel's side direction on its contact normal, turned by the steer
// angle's cosine and negated sine for a front wheel.
inline GmVec3 OptimizedCpuVehicleForceAccess::WheelContactSideAxis(const CSceneVehicleCar::SSimulationWheel& wheel,
                                                                   float cosine, float sine)
{
    const GmVec3& n = wheel.realTimeState.accumulatedContactNormal;
    GmVec3 lateral =
        vantorel::simulation::native_vehicle_math::VehicleNormalizeOr<true>({n.y, -n.x, 0.0f}, {1.0f, 0.0f, 0.0f}, SceneVehicleCarDynamics::VectorEpsilonSquared);
    if (wheel.IsFront()) {
        lateral = {cosine * lateral.x, cosine * lateral.y, sine + cosine * lateral.z};
    }
    return lateral;
}

