/*
 * Advances the car's wheels, engine and steering by one time step, with flags in integration_
 * switching the wheel visuals, wheel integration and engine on or off. The engine path ticks the
 * shift cooldown, works out whether shifting is blocked, runs the legacy or the geared step and
 * then clamps the engine speed. Steering and the collision tree are updated on every call,
 * whatever the flags say.
 */
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarLegacyEngine.h"
#include "engine/vehicle/car/CarRecordSteps.h"
#include "engine/vehicle/car/CarSteering.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

namespace dynamics = SceneVehicleCarDynamics;

void CSceneVehicleCar::IntegrateVehicle(float dt)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    const CHmsItem* item = HmsItem();
    // A car without an item counts as standing still, so the wheel visuals still update, with a
    // forward speed of 0.
    const float forward = item != nullptr ? item->GetLinearSpeed().z : 0.0f;

    if (integration_.updateWheelVisuals) {
        // Worked out once because it is the same for each wheel. The absolute value makes it equal
        // for 20 forwards and 20 backwards, and the base term contributes even at standstill.
        const float denominator = std::fabs(forward) * tuning.visual.wheelSpeedScale + tuning.visual.wheelSpeedBase;
        for (SSimulationWheel& wheel : wheels_) {
            UpdateWheelVisualState(wheel, tuning, forward, dt, denominator);
        }
    }
    if (integration_.integrateWheels) {
        for (SSimulationWheel& wheel : wheels_) {
            WheelIntegrate(wheel, dt);
        }
    }
    if (integration_.integrateEngine) {
        if (!controls_.forcedLowSpeedFriction) {
            // The engine listens to one pedal at a time: gate B while useLowSpeedGateB is set,
            // otherwise gate A.
            EngineIntegrate(engine_.useLowSpeedGateB ? controls_.lowSpeedGateB : controls_.lowSpeedGateA, dt);
        } else {
            // Free-wheeling skips the engine step entirely, so the engine speed drops to 0 at once
            // and the shift cooldown does not run down meanwhile.
            engine_.engineInputMemory = 0.0f;
        }
    }
    UpdateCurrentSteering(tuning, dt);
    RefreshCollisionTree();
}

void CSceneVehicleCar::UpdateWheelVisualState(SSimulationWheel& wheel, const CSceneVehicleCarTuning& tuning,
                                              float vehicleForwardSpeed, float dt, float visualSpeedDenominator)
{
    scene_vehicle_car::UpdateWheelVisualState(wheel, controls_, gearedDrive_, tuning, vehicleForwardSpeed, dt,
                                              visualSpeedDenominator);
}

void CSceneVehicleCar::UpdateCurrentSteering(const CSceneVehicleCarTuning& tuning, float dt)
{
    scene_vehicle_car::UpdateCurrentSteering(controls_, tuning.steering.slewRate, dt);
}

void CSceneVehicleCar::EngineIntegrate(float input, float dt)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    const bool inputActive = input > dynamics::EngineInputActiveThreshold;
    const bool allAirborne = AreAllWheelsAirborne() != 0;
    // With a cooldown of 0.015 and a step of 0.01, this tick leaves 0.005 and stays blocked; the
    // next leaves -0.005 and is free. The test keeps it from falling further after that.
    if (engine_.shiftCooldown > 0.0f) {
        engine_.shiftCooldown = engine_.shiftCooldown - dt;
    }
    const bool blocked = allAirborne || engine_.shiftCooldown > 0.0f;
    // The legacy step takes the raw input, while the geared step takes just whether it passed the
    // threshold and reads the controls from its records.
    if (tuning.handlingModel != CSceneVehicleCarHandlingModel_GearedDrive) {
        IntegrateLegacyEngine(tuning, input, dt, blocked);
    } else {
        IntegrateGearedEngine(tuning, dt, inputActive, blocked);
    }
    // Runs after either step, so both engines leave the same range behind.
    ClampEngineInput();
}

void CSceneVehicleCar::ClampEngineInput()
{
    float& memory = engine_.engineInputMemory;
    // Limits the engine speed to 0 up to the maximum: -5 becomes 0, and 11500 becomes 11000 with
    // the default maximum. The negated comparison below also catches NaN, which fails both tests
    // and so ends at the maximum.
    if (memory <= 0.0f) {
        memory = 0.0f;
    } else if (!(engine_.engineInputMax > memory)) {
        memory = engine_.engineInputMax;
    }
}

float CSceneVehicleCar::TransmissionWeightedSpeed() const
{
    return scene_vehicle_car::TransmissionWeightedSpeed(gearedDrive_.localSpeed);
}

void CSceneVehicleCar::IntegrateLegacyEngine(const CSceneVehicleCarTuning& tuning, float input, float dt, bool blocked)
{
    // Uses gearedDrive_.localSpeed even though another model is selected, so that record must be
    // kept current for the legacy engine as well.
    scene_vehicle_car::IntegrateLegacyEngine(engine_, gearedDrive_.localSpeed, tuning.engineSpeedNorm, tuning, input,
                                             dt, blocked);
}
