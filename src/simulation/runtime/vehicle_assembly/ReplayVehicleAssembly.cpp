/*
 * Copies a vehicle definition's limits, water box and wheels into a car and its vehicle struct.
 * The car's wheels receive geometry and a full resting state, while the struct's wheels receive
 * the surface id and the two properties both sides share. Wheels are paired by index, so both
 * counts must be set before the loop fills them.
 */
#include "simulation/runtime/vehicle_assembly/ReplayVehicleAssembly.h"

#include "engine/game/vehicle_definition/VehicleInitialParameters.h"
#include "engine/game/vehicle_definition/VehicleWheelSetDefinition.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

namespace replay_vehicle_assembly_detail {

using Wheel = CSceneVehicleCar::SSimulationWheel;

GmMat3 IdentityRotation()
{
    GmMat3 identity;
    identity.SetIdentity();
    return identity;
}

Wheel::SState RestingState()
{
    Wheel::SState state;
    state.visualRotation = IdentityRotation();
    return state;
}

// Puts one wheel at rest. The reset comes first so that it cannot undo the values written after
// it, and the real-time state is rebuilt from defaults before its absorb and contact frame are
// set.
void InstallWheel(const VehicleWheelDefinition& definition, float restDamperAbsorb, Wheel& wheel)
{
    wheel.ResetSimulationState();
    wheel.killsLateralSpeedOnContact = definition.killsLateralSpeedOnContact;
    wheel.axle = definition.axle;
    wheel.rollingRadius = definition.rollingRadius;
    const GmMat3& restRotation = definition.restSurfacePose.rotation;
    const GmVec3& restPoint = definition.restSurfacePose.translation;
    GmVec3 currentPoint = restPoint;
    // Only the height differs between the two poses: a rest point at y 0.30 with an absorb of 0.05
    // gives a current point at y 0.25. The same absorb goes into the real-time state below, so
    // pose and damper agree.
    currentPoint.y = restPoint.y - restDamperAbsorb;
    wheel.surfaceHandler.SetRestPose(restRotation, restPoint);
    wheel.surfaceHandler.SetCurrentPose(restRotation, currentPoint);
    wheel.forceApplicationPoint = definition.forceApplicationPoint;
    wheel.realTimeState = Wheel::SRealTimeState{};
    wheel.realTimeState.damperAbsorb = restDamperAbsorb;
    wheel.realTimeState.contactFrame = IdentityRotation();
    // Previous and current states, physics and async alike, start out equal, so no difference
    // between them remains from an earlier setup.
    wheel.previousPhysicsState = RestingState();
    wheel.currentPhysicsState = RestingState();
    wheel.previousAsyncState = RestingState();
    wheel.asyncState = RestingState();
}

}  // namespace replay_vehicle_assembly_detail

void InstallReplayVehicleInitialParameters(const VehicleInitialParameters& parameters, CSceneVehicleCar& car)
{
    car.ConfigureSimulationLimits(parameters.linearSpeedCap, parameters.reverseGearSpeedThreshold);
    car.SetWaterBoxLocal(parameters.waterBoxLocal);
}

void InstallReplayVehicleWheels(const VehicleWheelSetDefinition& definition, CSceneVehicleCar& car,
                                CSceneVehicleStruct& vehicleStruct)
{
    constexpr u32 WheelCount = VehicleWheelSetDefinition::OfficialWheelCount;
    // The struct's count drops to zero before the car's wheels are resized and rises again only
    // afterwards, so it counts no wheels while the car's set is changing.
    vehicleStruct.SetSimulationWheelCount(0);
    car.SetWheelCount(WheelCount);
    vehicleStruct.SetSimulationWheelCount(WheelCount);
    for (u32 i = 0; i < WheelCount; ++i) {
        const VehicleWheelDefinition& wheel = definition.wheels[i];
        replay_vehicle_assembly_detail::InstallWheel(wheel, definition.restDamperAbsorb, car.WheelAt(i));
        CSceneVehicleStruct::SSimulationWheel& structWheel = vehicleStruct.SimulationWheelAt(i);
        structWheel.Reset();
        structWheel.surfaceId = wheel.surfaceId;
        structWheel.killsLateralSpeedOnContact = wheel.killsLateralSpeedOnContact;
        structWheel.axle = wheel.axle;
    }
}
