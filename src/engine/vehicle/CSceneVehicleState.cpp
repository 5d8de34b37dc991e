/*
 * Resets a vehicle state and mixes two of them into the one that is presented. Continuous values
 * are interpolated, while flags and event counters are copied from the later state because a
 * fraction of them has no meaning. The blend lists its fields by hand, so a field added to the
 * record keeps its old value in the target until it is handled here too.
 */
#include "engine/vehicle/CSceneVehicleState.h"

namespace scene_vehicle {

void SVehicleState::VehicleStateReset()
{
    *this = SVehicleState{};
    // Needed after the assignment, which leaves the pose all zero.
    corpusIso.SetIdentity();
}

void SVehicleState::VehicleStateSetBlend(const SVehicleState& from, const SVehicleState& to, float blend)
{
    // With from 10, to 20 and blend 0.25 this gives 10 * 0.75 + 20 * 0.25 = 12.5. The factor is
    // not clamped here, so one outside [0, 1] extrapolates.
    forwardSpeed = BlendVehicleStateValue(from.forwardSpeed, to.forwardSpeed, blend);
    sideSpeed = BlendVehicleStateValue(from.sideSpeed, to.sideSpeed, blend);
    steeringControl = BlendVehicleStateValue(from.steeringControl, to.steeringControl, blend);
    lowSpeedGateA = BlendVehicleStateValue(from.lowSpeedGateA, to.lowSpeedGateA, blend);
    lowSpeedGateB = BlendVehicleStateValue(from.lowSpeedGateB, to.lowSpeedGateB, blend);
    // Switches at once, even at blend 0, while the ratio below still starts from the earlier
    // state.
    turboActive = to.turboActive;
    turboProgressRatio = BlendVehicleStateValue(from.turboProgressRatio, to.turboProgressRatio, blend);
    wheelSpeedOverrideActive = to.wheelSpeedOverrideActive;
    surfaceFeedbackAccumulator =
        BlendVehicleStateValue(from.surfaceFeedbackAccumulator, to.surfaceFeedbackAccumulator, blend);
    feedbackSideSpringValue = BlendVehicleStateValue(from.feedbackSideSpringValue, to.feedbackSideSpringValue, blend);
    feedbackForwardSpringValue =
        BlendVehicleStateValue(from.feedbackForwardSpringValue, to.feedbackForwardSpringValue, blend);
    feedbackRamp1 = BlendVehicleStateValue(from.feedbackRamp1, to.feedbackRamp1, blend);
    feedbackRamp0 = BlendVehicleStateValue(from.feedbackRamp0, to.feedbackRamp0, blend);
    corpusIso.SetBlend(from.corpusIso, to.corpusIso, blend);
    vehicleEvent0Value = to.vehicleEvent0Value;
    waterSplashEventCounter = to.waterSplashEventCounter;
    localLinearSpeed.x = BlendVehicleStateValue(from.localLinearSpeed.x, to.localLinearSpeed.x, blend);
    localLinearSpeed.y = BlendVehicleStateValue(from.localLinearSpeed.y, to.localLinearSpeed.y, blend);
    localLinearSpeed.z = BlendVehicleStateValue(from.localLinearSpeed.z, to.localLinearSpeed.z, blend);
    materialFeedbackSpeed = BlendVehicleStateValue(from.materialFeedbackSpeed, to.materialFeedbackSpeed, blend);
    materialFeedbackIntensity =
        BlendVehicleStateValue(from.materialFeedbackIntensity, to.materialFeedbackIntensity, blend);
}

}  // namespace scene_vehicle
