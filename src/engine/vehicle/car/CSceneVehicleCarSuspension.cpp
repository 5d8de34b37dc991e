#include "engine/core/binary32/Binary32.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarWheelSpin.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

void CSceneVehicleCar::WheelAddForceToVehicle(SSimulationWheel& wheel)
{
    const SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    if (!state.contactPresent) {
        return;
    }
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    const CSceneVehicleCarTuningSuspension& suspension = tuning.suspension;
    GmVec3 force;
    switch (tuning.wheelForceMode) {
    case CSceneVehicleCarWheelForceMode_DirectSpring:
        force.y = SceneVehicleMath::DirectSpringForce(suspension.wheelRestDamperAbsorb, state.damperAbsorb,
                                                      suspension.wheelSpringCoef, suspension.wheelStaticSpringScale);
        break;
    case CSceneVehicleCarWheelForceMode_FollowAbsorb:
    case CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse:
        force.y = SceneVehicleMath::FollowAbsorbForce(suspension.wheelRestDamperAbsorb, state.damperAbsorb,
                                                      suspension.wheelSpringCoef, suspension.wheelDamperCoef,
                                                      state.damperVelocity);
        break;
    default:
        return;
    }
    AddVehicleForce(force, wheel.forceApplicationPoint);
}

void CSceneVehicleCar::WheelIntegrate(SSimulationWheel& wheel, float dt)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    const CSceneVehicleCarTuningSuspension& suspension = tuning.suspension;
    SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    switch (tuning.wheelForceMode) {
    case CSceneVehicleCarWheelForceMode_DirectSpring: {
        // The push-out the contacts took into the suspension compresses it first.
        state.damperAbsorb = state.damperAbsorb - state.maxReplacementY;
        state.maxReplacementY = 0.0f;
        wheel.CopyRestSurfaceIso();
        const float acceleration = (suspension.wheelRestDamperAbsorb - state.damperAbsorb) * suspension.wheelSpringCoef
                                   - suspension.wheelDamperCoef * state.damperVelocity;
        state.damperVelocity = acceleration * dt + state.damperVelocity;
        state.damperAbsorb = dt * state.damperVelocity + state.damperAbsorb;
        wheel.OffsetCurrentSurfaceY(-state.damperAbsorb);
        break;
    }
    case CSceneVehicleCarWheelForceMode_FollowAbsorb:
    case CSceneVehicleCarWheelForceMode_FollowAbsorbWithImpulse: {
        const float base = state.damperAbsorb - state.maxReplacementY;
        wheel.CopyRestSurfaceIso();
        const float target = SceneVehicleMath::FollowAbsorbTarget(suspension.wheelRestDamperAbsorb, base, dt,
                                                                  suspension.wheelAbsorbFollowCoef);
        // Measured from the absorb value before this step, not from base.
        state.damperVelocity = (target - state.damperAbsorb) / dt;
        state.damperAbsorb = target;
        state.maxReplacementY = 0.0f;
        wheel.OffsetCurrentSurfaceY(-target);
        break;
    }
    default:
        break;
    }
    wheel.surfaceHandler.UpdateSurface();
    if (wheelSurfaceObserver_ != nullptr) {
        wheelSurfaceObserver_->OnWheelSurfaceUpdated(*this, wheel);
    }
}

// The processor's narrowing where a native scope allows it: the same bits.
struct WheelSpinNarrowing {
    static float FromDouble(double value) { return Binary32::FromDouble(value); }
};

void CSceneVehicleCar::WheelUpdateSpeedFromVehicleSpeed(SSimulationWheel& wheel, float vehicleForwardSpeed, float dt)
{
    scene_vehicle_car::UpdateWheelSpinSpeed<WheelSpinNarrowing>(
        wheel.realTimeState, wheel.rollingRadius, controls_, gearedDrive_,
        [this] { return GetVehicleTuning().gearedDrive.burnout.wheelAngularSpeedOverride; }, vehicleForwardSpeed, dt);
}
