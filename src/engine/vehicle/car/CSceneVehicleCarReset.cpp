#include "engine/physics/world/CHmsItem.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarResetSteps.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// What a reset leaves alone is listed with the fields it touches: the limits,
// integration switches, feedback springs, the turbo's roulette and timing,
// the geared drive's burnout geometry, the engine's input limits and the
// bindings all survive it.
void CSceneVehicleCar::VehicleReset()
{
    namespace car = scene_vehicle_car;
    car::ResetControlInputs(controls_, contacts_);

    CSceneVehicle::VehicleReset();

    frameHistory_.asyncCurrent.Reset();
    frameHistory_.asyncPrevious.Reset();
    frameHistory_.physicsPrevious.Reset();
    frameHistory_.physicsCurrent.Reset();
    for (SVehicleCarState* physics : {&frameHistory_.physicsCurrent, &frameHistory_.physicsPrevious}) {
        physics->vehicleEvent0Value = VehicleEventValue(EVehicleEvent_None);
        physics->waterSplashEventCounter = VehicleEventValue(EVehicleEvent_WaterSplash);
    }

    car::ResetTurbo(turbo_);
    car::ResetAirControlMemory(airControl_);
    car::ResetRadiusSteering(radiusSteering_);
    car::ResetSlipMemory(slipMemory_);
    car::ResetGearedDrive(gearedDrive_);
    car::ResetContacts(contacts_);
    controls_.noGroundFrictionGuard = false;
    lastComputeForcesTick_ = 0;
    car::ResetForceAccumulators(forceAccumulators_);
    feedback_.surfaceAccumulator = 0.0f;

    for (SSimulationWheel& wheel : wheels_) {
        WheelReset(wheel);
    }

    engine_.Reset();

    for (SDynaPart& part : dynaParts_) {
        part.Reset();
    }

    const CHmsItem* item = HmsItem();
    CPlugSolid* solid = item != nullptr ? item->Solid() : nullptr;
    const CSceneVehicleCarTuning* tuning = ActiveTuning();
    if (solid != nullptr && tuning != nullptr) {
        car::ResetPhysicalParameters(solid->Physical().Parameters(), *tuning);
    }
}

// Without a tuning the rest absorb is the tuning default, 0.
void CSceneVehicleCar::WheelReset(SSimulationWheel& wheel)
{
    const CSceneVehicleCarTuning* tuning = ActiveTuning();
    SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    scene_vehicle_car::ResetWheelRealTimeState(state, tuning != nullptr ? tuning->suspension.wheelRestDamperAbsorb
                                                                        : 0.0f);
    wheel.surfaceHandler.PlaceAtRestOffsetY(-state.damperAbsorb);
    wheel.previousPhysicsState.Reset();
    wheel.currentPhysicsState.Reset();
    wheel.previousAsyncState.Reset();
    wheel.asyncState.Reset();
}
