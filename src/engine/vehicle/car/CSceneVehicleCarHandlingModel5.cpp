#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <algorithm>
#include <cmath>

// Model 5 is CSceneVehicleCarHandlingModel_SlipResponse (4).
// Slip response: the drive blends from grip to slipping acceleration by how
// far the side forces overshoot the ground's limit, and the steering slows
// the car for a while after it was turned. Water lifts the car and takes its
// ground friction.

namespace dynamics = SceneVehicleCarDynamics;

void CSceneVehicleCar::ComputeForcesModel5(const LegacyForceRequest& request, int& outSlipFlag,
                                           float& outSurfaceFeedback)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    Model5ForceState state;
    state.waterActive = ApplyWaterForces(request.currentForce);
    state.wasSlipping = slipMemory_.active;
    controls_.noGroundFrictionGuard = state.waterActive != 0;
    ApplyModel5ContactForces(tuning, request, outSlipFlag);
    if (!request.hasGroundMaterial) {
        slipMemory_.active = false;
        return;
    }
    ApplyModel5SideTorques(tuning, request, state);
    ComputeModel5DriveForce(tuning, request, state);
    ApplyModel5LongitudinalForce(tuning, request, state, outSlipFlag, outSurfaceFeedback);
    slipMemory_.active = state.slipSeen != 0;
}

void CSceneVehicleCar::ApplyModel5ContactForces(const CSceneVehicleCarTuning& tuning,
                                                const LegacyForceRequest& request, int& outSlipFlag)
{
    for (SSimulationWheel& wheel : wheels_) {
        ApplyWheelContactSideForce(tuning, wheel, request, outSlipFlag);
    }
}

// Wheels 0 to 3 whatever the count: the model is made for four wheels, and a
// car with fewer reads only those it has.
void CSceneVehicleCar::ApplyModel5SideTorques(const CSceneVehicleCarTuning& tuning, const LegacyForceRequest& request,
                                              Model5ForceState& state)
{
    SelectReverseGear(request.linearSpeed);
    const u32 count = std::min<u32>(SimulationWheelCount, WheelGetCount());
    for (u32 i = 0; i < count; ++i) {
        const SteeringTorqueResult result = ApplyWheelSteeringTorque(tuning, wheels_[i], request);
        if (result.clipped) {
            state.sideForceLimitTotal = state.sideForceLimitTotal + result.sideLimit;
            state.requestedSideForceTotal = state.requestedSideForceTotal + result.sideRequested;
            state.slipSeen = 1;
        }
    }
}

void CSceneVehicleCar::ComputeModel5DriveForce(const CSceneVehicleCarTuning& tuning, const LegacyForceRequest& request,
                                               Model5ForceState& state)
{
    const CSceneVehicleCarSlipResponseTuning& slip = tuning.slipResponse;
    const CSceneVehicleMaterial::SBlendableVals& material = request.materialVals;
    const float z = request.linearSpeed.z;
    const u32 tick = EngineTick();
    state.tick = tick;
    // The slip memory is still the previous step's, so its active flag is wasSlipping.
    UpdateSlipMemory(tick, state.slipSeen);

    const float mix =
        ComputeSlipAccelerationBlend(tuning, tick, state.sideForceLimitTotal, state.requestedSideForceTotal);
    const float accelSlip = tuning.M5GetSlippingAccelFromSpeed(z);
    state.accelBase = tuning.M5GetAccelFromSpeed(z);
    const float accel = (1.0f - mix) * accelSlip + state.accelBase * mix;

    if (std::fabs(controls_.steeringControl) > dynamics::ScalarEpsilon) {
        slipMemory_.steeringMemoryTick = tick;
        slipMemory_.steeringMemorySlip = state.slipSeen != 0;
    }
    float gate = 0.0f;
    if (slipMemory_.steeringMemoryTick <= tick && tick - slipMemory_.steeringMemoryTick < slip.steeringMemoryTicks) {
        gate = !slipMemory_.steeringMemorySlip || slip.slipSlowdownEnabled == 0 ? 1.0f : 0.0f;
    }
    const u32 window = std::min(slipMemory_.elapsedTicks, slip.slipSlowdownTicks);
    if (slip.slipSlowdownEnabled != 0 && slipMemory_.lastTick <= tick && tick - slipMemory_.lastTick <= window) {
        gate = 0.0f;
    }

    const float reverse = engine_.useLowSpeedGateB ? -1.0f : 0.0f;
    const float slowDown = tuning.M5GetSteerSlowDownFromSpeed(z);
    state.driveForce =
        (material.y * controls_.lowSpeedGateA + material.y * reverse * controls_.lowSpeedGateB) * accel
        + state.accelBase * ActiveTurboScale() - tuning.steering.slowDownScale * gate * slowDown;
    if (controls_.forcedLowSpeedFriction) {
        state.driveForce = FreeWheelingDrive(state.accelBase);
    }
}

// In water the pitch torque is left out; out of it, it is capped.
void CSceneVehicleCar::ApplyModel5LongitudinalForce(const CSceneVehicleCarTuning& tuning,
                                                    const LegacyForceRequest& request, Model5ForceState& state,
                                                    int outSlipFlag, float& outSurfaceFeedback)
{
    const CSceneVehicleMaterial::SBlendableVals& material = request.materialVals;
    const float z = request.linearSpeed.z;
    const OpposingLongitudinalResult opposing = ComputeLegacyOpposingForce(tuning, material, z, outSlipFlag);
    if (opposing.slipped) {
        MarkAllWheelsSlipping();
        state.slipSeen = 1;
    }
    outSurfaceFeedback = opposing.force;
    const float net = LimitLongitudinalForce(tuning, material, z, state.driveForce, opposing.force);
    const float longitudinal = net * request.slopeAdherenceB;
    AddVehicleCentralForce({0.0f, 0.0f, longitudinal});
    if (state.waterActive == 0) {
        const float cap = tuning.slipResponse.rolloverTorqueCap;
        const float limited =
            cap < std::fabs(longitudinal) ? dynamics::SignNonNegative(longitudinal) * cap : longitudinal;
        ApplyLongitudinalPitchTorque(tuning, limited);
    }
    ApplyGravityPitchCompensation(tuning, request.currentForce);
}
