#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "simulation/search_arithmetic/ConditionValues.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_layouts/CudaSearchExecutorRecords.h"
#include "simulation/gpu_layouts/CudaStateLayout.h"

// What a condition reads of a candidate's state, as the reference car and
// the sandbox's view give it: the body's current frame, the car's presented
// frame and records, its wheels' contacts and the race's checkpoints.
namespace vantorel::simulation::gpu_kernels {

namespace candidate_condition_car_detail {

// The surface a wheel reports without a contact.
inline constexpr u16 NoContactMaterial = 0xFFFF;

VANTOREL_HOST_DEVICE inline ConditionFloats Floats(const GmVec3& v)
{
    return {v.x, v.y, v.z};
}

}  // namespace candidate_condition_car_detail

VANTOREL_HOST_DEVICE inline ConditionCar ConditionCarOf(const CudaCandidatePhysicsState& state)
{
    using namespace candidate_condition_car_detail;
    ConditionCar car;
    const auto& body = state.body.current;
    car.rotationX = body.rotationQuat.x;
    car.rotationY = body.rotationQuat.y;
    car.rotationZ = body.rotationQuat.z;
    car.rotationW = body.rotationQuat.w;
    car.position = Floats(body.position);
    car.linearSpeed = Floats(body.linearSpeed);
    car.angularSpeed = Floats(body.angularSpeed);

    const CudaVehicleState& vehicle = state.vehicle;
    car.localSpeed = Floats(vehicle.frameHistory.physicsCurrent.localLinearSpeed);
    car.freeWheeling = vehicle.controls.forcedLowSpeedFriction;
    car.lateralContact = vehicle.contacts.lateralSlowDownContactActive;
    car.gear = vehicle.engine.useLowSpeedGateB ? -1 : vehicle.engine.gearIndex;
    car.rpm = vehicle.frameHistory.physicsCurrent.engineInputMemory;
    car.turningRate = vehicle.radiusSteering.steerAngle;
    car.turboType = static_cast<u32>(vehicle.turbo.type);
    // The roulette's factor follows its phase; the others' is the impulse scale.
    car.turboBoostFactor = vehicle.turbo.type == scene_vehicle_car::ETurboType_Roulette
                               ? Binary32::NarrowDouble(static_cast<double>(vehicle.turbo.type2Phase) +
                                              vehicle_constants::TurboRouletteBoostBase)
                               : vehicle.turbo.impulseScale;
    const u32 reported = vehicle.wheels.count < 4 ? vehicle.wheels.count : 4;
    for (u32 i = 0; i < reported; ++i) {
        const auto& wheel = vehicle.wheels.values[i].realTime;
        car.wheelContact[i] = wheel.contactPresent;
        car.wheelSliding[i] = wheel.contactPresent && wheel.slipping;
        car.wheelSurface[i] = wheel.contactPresent ? static_cast<u16>(wheel.contactMaterial) : NoContactMaterial;
        car.sliding = car.sliding || car.wheelSliding[i];
    }
    car.checkpointCount = state.race.progress.checkpointCount;
    return car;
}

// Whether a condition program lets a candidate's tick through, the tick
// before it being `previous`.
VANTOREL_HOST_DEVICE inline bool CandidateConditionHolds(const CudaSearchConditionInstruction* program, u32 count,
                                                         const ConditionCar& previous, const ConditionCar& current,
                                                         const ConditionSearchValues& search)
{
    return RunConditionProgram(program, count, ConditionCarValues{&previous, &current, search});
}

}  // namespace vantorel::simulation::gpu_kernels
