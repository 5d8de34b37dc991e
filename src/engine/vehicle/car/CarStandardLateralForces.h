#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningSections.h"
#include "engine/vehicle/car/CSceneVehicleCarHandling.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CarHandlingRules.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuningModes.h"

// The forces of the standard handling (suspension only) and of its lateral
// variant, which adds side grip, steering torques, drive and braking; the
// standard body also takes every handling value no other model claims.
//
// tuning is the car's tuning in whichever of its records the caller holds.
// curves reads the tuning's curves at the forward speed:
//   Accel(z), MaxSideFriction(z), SteerSlowDown(z)
// car is an adapter over the car or a candidate for the rules the older
// models share:
//   controls, engine                   the car's SControls and SEngine
//   WheelCount()
//   AddSuspensionForce(w)              the wheel's suspension on the body
//   ApplyWheelContactSideForce(w, request, slipFlag)
//                                      the suspension, then a touching wheel's side grip and roll
//   SelectReverseGear(linearSpeed)
//   ApplyWheelSteeringTorque(w, request)
//   ActiveTurboScale(), FreeWheelingDrive(accel)
//   OpposingForce(material, z, slipFlag)           {force, slipped}
//   MarkAllWheelsSlipping()
//   LimitLongitudinalForce(material, z, drive, opposing)
//   AddCentralForce(force), AddTorque(torque)      in the car's frame
namespace scene_vehicle_car {

template <typename Car>
VANTOREL_HOST_DEVICE void ApplyStandardLateralContactForces(Car& car, bool lateral, const LegacyForceRequest& request,
                                                            int& slipFlag)
{
    for (u32 w = 0; w < car.WheelCount(); ++w) {
        if (lateral) {
            car.ApplyWheelContactSideForce(w, request, slipFlag);
        } else {
            car.AddSuspensionForce(w);
        }
    }
}

template <typename Car>
VANTOREL_HOST_DEVICE void ApplyLateralSteeringTorques(Car& car, const LegacyForceRequest& request)
{
    for (u32 w = 0; w < car.WheelCount(); ++w) {
        car.ApplyWheelSteeringTorque(w, request);
    }
}

// The drive, slowed by the steering in proportion to the side force, and
// the brake along the car with their pitch; returns the brake's force as
// the surface feedback.
template <typename Tuning, typename Curves, typename Car>
VANTOREL_HOST_DEVICE float ApplyLateralDriveForces(Car& car, const Tuning& tuning, const Curves& curves,
                                                   const LegacyForceRequest& request, int& slipFlag)
{
    const CSceneVehicleMaterial::SBlendableVals& material = request.materialVals;
    const SControls& controls = car.controls;
    const float z = request.linearSpeed.z;

    // Every curve is read even when free-wheeling replaces the drive: some
    // reads switch their curve's interpolation for good.
    const float accel = curves.Accel(z);
    float sideInput = GmMath::Abs(GearedDriveScalars(tuning.gearedDrive).lateralForceScale * 0.5f * request.linearSpeed.x);
    const float sideLimit = curves.MaxSideFriction(z) * material.w;
    if (sideInput > sideLimit) {
        sideInput = sideLimit;
    }
    const float reverse = car.engine.useLowSpeedGateB ? -1.0f : 0.0f;
    const float scale =
        material.y * controls.lowSpeedGateA + reverse * material.y * controls.lowSpeedGateB + car.ActiveTurboScale();
    const float slowDown = curves.SteerSlowDown(z);
    float drive =
        (accel - tuning.steering.slowDownScale * sideInput * GmMath::Abs(controls.currentSteering) * slowDown) * scale;
    if (controls.forcedLowSpeedFriction) {
        drive = car.FreeWheelingDrive(accel);
    }

    const auto opposing = car.OpposingForce(material, z, slipFlag);
    if (opposing.slipped) {
        car.MarkAllWheelsSlipping();
    }
    const float net = car.LimitLongitudinalForce(material, z, drive, opposing.force);
    const float longitudinal = net * request.slopeAdherenceB;
    car.AddCentralForce({0.0f, 0.0f, longitudinal});
    ApplyLongitudinalPitchTorque(car, tuning, longitudinal);
    ApplyGravityPitchCompensation(car, tuning, request.currentForce);
    return opposing.force;
}

// The whole force pass of the standard and lateral handlings; surfaceFeedback
// is set only where the lateral car drives on a ground.
template <typename Tuning, typename Curves, typename Car>
VANTOREL_HOST_DEVICE void ComputeStandardLateralForces(Car& car, const Tuning& tuning, const Curves& curves,
                                                       const LegacyForceRequest& request, int& slipFlag,
                                                       float& surfaceFeedback)
{
    const bool lateral = static_cast<u32>(tuning.handlingModel) == CSceneVehicleCarHandlingModel_Lateral;
    ApplyStandardLateralContactForces(car, lateral, request, slipFlag);
    if (!request.hasGroundMaterial || !lateral) {
        return;
    }
    car.SelectReverseGear(request.linearSpeed);
    ApplyLateralSteeringTorques(car, request);
    surfaceFeedback = ApplyLateralDriveForces(car, tuning, curves, request, slipFlag);
}

}  // namespace scene_vehicle_car
