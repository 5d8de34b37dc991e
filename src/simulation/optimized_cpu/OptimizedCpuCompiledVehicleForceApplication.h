#pragma once

#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarHandlingRules.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "simulation/optimized_cpu/OptimizedCpuNativeVehicleMath.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

// What the lateral and the geared-drive bodies share, expanded into both.

// ---- force application: one corpus, so straight into its dynamics ----

inline void OptimizedCpuVehicleForceAccess::AddVehicleCentralForce(Steps& car, CHmsDyna& dyna,
                                                                   const GmVec3& localForce)
{
    dyna.AddLocalForce(localForce);
    SceneVehicleMath::Accumulate(car.forceAccumulators.force, localForce);
}

inline void OptimizedCpuVehicleForceAccess::AddVehicleTorque(CHmsDyna& dyna, const GmVec3& localTorque)
{
    dyna.AddLocalTorque(localTorque);
}

// The front wheels' steer turn on the native leaves, taken at the first
// front wheel and kept for the rest of the force pass.
struct OptimizedCpuVehicleForceAccess::KeptSteerTurn {
    mutable bool known = false;
    mutable scene_vehicle_car::SteerTurn turn;

    scene_vehicle_car::SteerTurn operator()(float visualSteerYaw) const
    {
        if (!known) {
            turn = scene_vehicle_car::SteerTurnOf<vantorel::simulation::native_vehicle_math::NativeArithmetic>(
                visualSteerYaw);
            known = true;
        }
        return turn;
    }
};
