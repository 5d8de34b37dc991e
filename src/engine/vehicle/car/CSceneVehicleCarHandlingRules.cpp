/*
 * Picks the handling model named by the tuning and gives the car's methods access to shared rules
 * for gear choice, wheel side force, steering torque, braking, force limits and pitch. The rules
 * themselves are free functions; these methods supply the car's records, or a HandlingSteps built
 * for the one call. The local adapters of models 3 and 4 come back through several of these
 * methods, so a change here can alter more than one model.
 */
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarHandlingSteps.h"
#include "engine/vehicle/car/CarHandlingRules.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// The model selection and the rules the older handling models share.

void CSceneVehicleCar::ComputeSelectedHandlingForces(const CSceneVehicleCarTuning& tuning,
                                                     const LegacyForceRequest& request, int& outSlipFlag,
                                                     float& outSurfaceFeedback)
{
    // Chooses by the tuning passed in, but each model fetches GetVehicleTuning() again. The caller
    // must pass that same tuning, or the choice and the values used could come from different
    // settings.
    switch (tuning.handlingModel) {
    case CSceneVehicleCarHandlingModel_RadiusSteering:
        ComputeForcesModel4(request, outSlipFlag, outSurfaceFeedback);
        break;
    case CSceneVehicleCarHandlingModel_SlipResponse:
        ComputeForcesModel5(request, outSlipFlag, outSurfaceFeedback);
        break;
    case CSceneVehicleCarHandlingModel_GearedDrive:
        ComputeForcesModel6(request, outSlipFlag, outSurfaceFeedback);
        break;
    // A new model needs its own case above; without one it would run model 3 with no error.
    default:
        ComputeForcesModel3(request, outSlipFlag, outSurfaceFeedback);
        break;
    }
}

void CSceneVehicleCar::SelectReverseGear(const GmVec3& linearSpeed)
{
    // The namespace is needed because the member of the same name would otherwise be found first.
    // The same holds for the other forwarding calls below.
    scene_vehicle_car::SelectReverseGear(controls_, engine_, reverseGearSpeedThreshold_, linearSpeed);
}

// The wheel is one of the car's own: the steps address wheels by index.
void CSceneVehicleCar::ApplyWheelContactSideForce(const CSceneVehicleCarTuning& tuning, SSimulationWheel& wheel,
                                                  const LegacyForceRequest& request, int& outSlipFlag)
{
    HandlingSteps steps(*this, tuning);
    // Pointer subtraction recovers the index: a reference to wheels_[2] gives 2. A copy of a wheel
    // lies outside the array and would give no valid index.
    scene_vehicle_car::ApplyWheelContactSideForce(steps, static_cast<u32>(&wheel - wheels_.data()), tuning, HandlingSteps::Curves{tuning},
                                                  request, outSlipFlag);
}

CSceneVehicleCar::SteeringTorqueResult CSceneVehicleCar::ApplyWheelSteeringTorque(const CSceneVehicleCarTuning& tuning,
                                                                const SSimulationWheel& wheel,
                                                                const LegacyForceRequest& request)
{
    HandlingSteps steps(*this, tuning);
    // Same index recovery as for the side force, so the wheel must be an element of wheels_. The
    // result reports clipping to a caller that wants it; the torque itself goes in through steps.
    return scene_vehicle_car::ApplyWheelSteeringTorque(steps, static_cast<u32>(&wheel - wheels_.data()), tuning,
                                                       HandlingSteps::Curves{tuning}, request);
}

CSceneVehicleCar::OpposingLongitudinalResult CSceneVehicleCar::ComputeLegacyOpposingForce(
    const CSceneVehicleCarTuning& tuning, const CSceneVehicleMaterial::SBlendableVals& materialVals, float forwardSpeed,
    int slipFlag) const
{
    // Reads the controls and returns a magnitude with a slip flag; applying the force and marking
    // the wheels is left to the caller.
    return scene_vehicle_car::OpposingLongitudinalForce(controls_, tuning, materialVals, forwardSpeed, slipFlag);
}

float CSceneVehicleCar::LimitLongitudinalForce(const CSceneVehicleCarTuning& tuning,
                                               const CSceneVehicleMaterial::SBlendableVals& materialVals,
                                               float forwardSpeed, float drive, float opposing)
{
    // Static, so it works from the tuning and arguments alone. The reverse speed norm comes from
    // the geared-drive transmission settings even when an older model is selected.
    return scene_vehicle_car::LimitLongitudinalForce(tuning, tuning.gearedDrive.transmission.reverseSpeedNorm,
                                                     materialVals, forwardSpeed, drive, opposing);
}

void CSceneVehicleCar::ApplyGravityPitchCompensation(const CSceneVehicleCarTuning& tuning, const GmVec3& currentForce)
{
    // HandlingSteps takes the car as non-const, which is why this method and the next cannot be
    // const.
    HandlingSteps steps(*this, tuning);
    scene_vehicle_car::ApplyGravityPitchCompensation(steps, tuning, currentForce);
}

void CSceneVehicleCar::ApplyLongitudinalPitchTorque(const CSceneVehicleCarTuning& tuning, float longitudinal)
{
    HandlingSteps steps(*this, tuning);
    scene_vehicle_car::ApplyLongitudinalPitchTorque(steps, tuning, longitudinal);
}
