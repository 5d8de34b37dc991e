#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarSteering.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

namespace dynamics = SceneVehicleCarDynamics;

void CSceneVehicleCar::IntegrateVehicle(float dt)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    const CHmsItem* item = HmsItem();
    const float forward = item != nullptr ? item->GetLinearSpeed().z : 0.0f;

    if (integration_.updateWheelVisuals) {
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
            EngineIntegrate(engine_.useLowSpeedGateB ? controls_.lowSpeedGateB : controls_.lowSpeedGateA, dt);
        } else {
            engine_.engineInputMemory = 0.0f;
        }
    }
    UpdateCurrentSteering(tuning, dt);
    RefreshCollisionTree();
}

void CSceneVehicleCar::UpdateWheelVisualState(SSimulationWheel& wheel, const CSceneVehicleCarTuning& tuning,
                                              float vehicleForwardSpeed, float dt, float visualSpeedDenominator)
{
    SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    state.visualRotation = wheel.surfaceHandler.RestRotation();
    float target = 0.0f;
    if (wheel.IsFront()) {
        const float yaw =
            visualSpeedDenominator < dynamics::ScalarEpsilon ? 0.0f : -controls_.currentSteering / visualSpeedDenominator;
        state.visualRotation.RotateY(yaw);
        float maxDegrees = dynamics::WheelVisualDefaultMaxSteerDegrees;
        const CSceneVehicleTuningCurve& curve = tuning.visual.wheelSteerAngleFromSpeedCurve;
        if (curve.IsBound()) {
            u32 keyIndex = 0;
            curve.Value().GetValue(std::fabs(vehicleForwardSpeed) * SceneVehicleMath::SpeedKilometersPerHourScale,
                                   maxDegrees, keyIndex);
        }
        target = -controls_.currentSteering * ((maxDegrees * SceneVehicleMath::Pi) / dynamics::DegreesToRadiansDivisor);
    }
    state.targetVisualSteerAngle = target;
    WheelUpdateSpeedFromVehicleSpeed(wheel, vehicleForwardSpeed, dt);
    state.Integrate(dt);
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
    if (engine_.shiftCooldown > 0.0f) {
        engine_.shiftCooldown = engine_.shiftCooldown - dt;
    }
    const bool blocked = allAirborne || engine_.shiftCooldown > 0.0f;
    if (tuning.handlingModel != CSceneVehicleCarHandlingModel_GearedDrive) {
        IntegrateLegacyEngine(tuning, input, dt, blocked);
    } else {
        IntegrateGearedEngine(tuning, dt, inputActive, blocked);
    }
    ClampEngineInput();
}

void CSceneVehicleCar::ClampEngineInput()
{
    float& memory = engine_.engineInputMemory;
    if (memory <= 0.0f) {
        memory = 0.0f;
    } else if (!(engine_.engineInputMax > memory)) {
        memory = engine_.engineInputMax;
    }
}

float CSceneVehicleCar::TransmissionWeightedSpeed() const
{
    const GmVec3& speed = gearedDrive_.localSpeed;
    return CIsqrt((speed.z * speed.z + (dynamics::LegacyEngineWeightedSpeedXScale * speed.x) * speed.x)
                  + (dynamics::LegacyEngineWeightedSpeedYScale * speed.y) * speed.y);
}

// On the ground the engine speed follows what the wheels impose, in the air
// it follows the pedal.
void CSceneVehicleCar::IntegrateLegacyEngine(const CSceneVehicleCarTuning& tuning, float input, float dt, bool blocked)
{
    input = std::fabs(input);
    const bool groundReady = !blocked && !(engine_.shiftCooldown > 0.0f);
    const s32 storedGear = engine_.gearIndex;
    const s32 ratioIndex = storedGear == 0 || storedGear == 1 ? 0 : storedGear - 1;
    const float target = (TransmissionWeightedSpeed() / (tuning.engineSpeedNorm * dynamics::LegacyEngineSpeedNormScale))
                         * tuning.GearRatio(ratioIndex);

    if (groundReady) {
        input = target;
        s32 gear = storedGear;
        if (!engine_.useLowSpeedGateB) {
            if (storedGear == 0) {
                gear = 1;
            } else if (tuning.UpshiftThreshold(ratioIndex) < target && storedGear < 5) {
                gear = storedGear + 1;
            } else if (target < tuning.DownshiftThreshold(ratioIndex) && storedGear > 1) {
                gear = storedGear - 1;
            }
        } else if (storedGear != 0) {
            gear = 0;
        }
        if (gear != storedGear) {
            engine_.gearIndex = gear;
            engine_.shiftCooldown = dynamics::LegacyEngineGearChangeCooldown;
        }
    }

    float& memory = engine_.engineInputMemory;
    const float maximum = engine_.engineInputMax;
    if (!groundReady && !(engine_.shiftCooldown < 0.0f) && !(dt + dt < engine_.shiftCooldown)) {
        memory = memory - (maximum * dt) * dynamics::LegacyEngineCooldownDecayScale;
    }
    const float rate = groundReady ? dynamics::LegacyEngineGroundInputRate : dynamics::LegacyEngineAirborneInputRate;
    memory = memory + (((maximum * input) - memory) * dt) * rate;
}
