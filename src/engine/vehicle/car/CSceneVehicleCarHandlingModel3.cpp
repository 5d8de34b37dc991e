#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// Model 3 is CSceneVehicleCarHandlingModel_Standard (0) and _Lateral (1),
// and the default for any value no other model takes.
// The standard model: suspension only. Its lateral variant adds side grip,
// steering torques, drive and braking.

void CSceneVehicleCar::ComputeForcesModel3(const LegacyForceRequest& request, int& outSlipFlag,
                                           float& outSurfaceFeedback)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    ApplyModel3ContactForces(tuning, request, outSlipFlag);
    if (!request.hasGroundMaterial || tuning.handlingModel != CSceneVehicleCarHandlingModel_Lateral) {
        return;
    }
    SelectReverseGear(request.linearSpeed);
    ApplyModel3SteeringTorques(tuning, request);
    ApplyModel3DriveForces(tuning, request, outSlipFlag, outSurfaceFeedback);
}

void CSceneVehicleCar::ApplyModel3ContactForces(const CSceneVehicleCarTuning& tuning,
                                                const LegacyForceRequest& request, int& outSlipFlag)
{
    const bool lateral = tuning.handlingModel == CSceneVehicleCarHandlingModel_Lateral;
    for (SSimulationWheel& wheel : wheels_) {
        if (lateral) {
            ApplyWheelContactSideForce(tuning, wheel, request, outSlipFlag);
        } else {
            WheelAddForceToVehicle(wheel);
        }
    }
}

void CSceneVehicleCar::ApplyModel3SteeringTorques(const CSceneVehicleCarTuning& tuning,
                                                  const LegacyForceRequest& request)
{
    for (const SSimulationWheel& wheel : wheels_) {
        ApplyWheelSteeringTorque(tuning, wheel, request);
    }
}

void CSceneVehicleCar::ApplyModel3DriveForces(const CSceneVehicleCarTuning& tuning, const LegacyForceRequest& request,
                                              int& outSlipFlag, float& outSurfaceFeedback)
{
    const CSceneVehicleMaterial::SBlendableVals& material = request.materialVals;
    const float z = request.linearSpeed.z;

    // Every curve is read even when free-wheeling replaces the drive: some
    // reads switch their curve's interpolation for good.
    const float accel = tuning.GetAccelFromSpeed(z);
    float sideInput = std::fabs(tuning.gearedDrive.lateralForceScale * 0.5f * request.linearSpeed.x);
    const float sideLimit = tuning.GetMaxSideFrictionFromSpeed(z) * material.w;
    if (sideInput > sideLimit) {
        sideInput = sideLimit;
    }
    const float reverse = engine_.useLowSpeedGateB ? -1.0f : 0.0f;
    const float scale =
        material.y * controls_.lowSpeedGateA + reverse * material.y * controls_.lowSpeedGateB + ActiveTurboScale();
    const float slowDown = tuning.GetSteerSlowDownFromSpeed(z);
    float drive =
        (accel - tuning.steering.slowDownScale * sideInput * std::fabs(controls_.currentSteering) * slowDown) * scale;
    if (controls_.forcedLowSpeedFriction) {
        drive = FreeWheelingDrive(accel);
    }

    const OpposingLongitudinalResult opposing = ComputeLegacyOpposingForce(tuning, material, z, outSlipFlag);
    if (opposing.slipped) {
        MarkAllWheelsSlipping();
    }
    outSurfaceFeedback = opposing.force;
    const float net = LimitLongitudinalForce(tuning, material, z, drive, opposing.force);
    const float longitudinal = net * request.slopeAdherenceB;
    AddVehicleCentralForce({0.0f, 0.0f, longitudinal});
    ApplyLongitudinalPitchTorque(tuning, longitudinal);
    ApplyGravityPitchCompensation(tuning, request.currentForce);
}
