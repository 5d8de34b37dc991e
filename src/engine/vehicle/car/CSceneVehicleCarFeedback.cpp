#include "engine/physics/world/CHmsItem.h"
#include "engine/vehicle/CSceneVehicleStruct.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// The end of every force computation: impact states, the feedback springs,
// ramps and surface accumulator, then the per-tick contact scratch cleared
// for the next collision response.

namespace scene_vehicle_car_feedback_detail {

// Raised only: to High past the high threshold, from None to Low past the low one.
CSceneVehicleCarImpactState ImpactSeverity(float bucket, float lowThreshold, float highThreshold,
                                           CSceneVehicleCarImpactState current)
{
    if (!(lowThreshold < bucket)) {
        return current;
    }
    if (highThreshold < bucket) {
        return CSceneVehicleCarImpactState_High;
    }
    return current == CSceneVehicleCarImpactState_None ? CSceneVehicleCarImpactState_Low : current;
}

}  // namespace scene_vehicle_car_feedback_detail

void CSceneVehicleCar::UpdateImpactStates(const CSceneVehicleCarTuning& tuning)
{
    using scene_vehicle_car_feedback_detail::ImpactSeverity;
    const CSceneVehicleCarTuningContactResponse& response = tuning.contactResponse;
    SContacts& c = contacts_;
    c.frontWheelImpactState = ImpactSeverity(c.frontWheelImpactBucket, response.wheelImpactFeedbackLowThreshold,
                                             response.wheelImpactFeedbackHighThreshold, c.frontWheelImpactState);
    c.rearWheelImpactState = ImpactSeverity(c.rearWheelImpactBucket, response.wheelImpactFeedbackLowThreshold,
                                            response.wheelImpactFeedbackHighThreshold, c.rearWheelImpactState);
    c.bodyImpactState = ImpactSeverity(c.bodyImpactBucket, response.bodyImpactFeedbackLowThreshold,
                                       response.bodyImpactFeedbackHighThreshold, c.bodyImpactState);
    if (c.rearWheelImpactState > c.peakRearWheelImpactState) {
        c.peakRearWheelImpactState = c.rearWheelImpactState;
        c.peakWheelImpactMaterial = c.lastWheelContactMaterial;
    }
    if (c.frontWheelImpactState > c.peakFrontWheelImpactState) {
        c.peakFrontWheelImpactState = c.frontWheelImpactState;
        c.peakWheelImpactMaterial = c.lastWheelContactMaterial;
    }
    if (c.bodyImpactState > c.peakBodyImpactState) {
        c.peakBodyImpactState = c.bodyImpactState;
        c.peakBodyImpactMaterial = c.lastBodyContactMaterial;
    }
}

void CSceneVehicleCar::SaveAndClearAccumulatedFeedback(GmVec3& savedForce, GmVec3& savedImpulse)
{
    savedForce = forceAccumulators_.force;
    savedImpulse = forceAccumulators_.impulse;
    forceAccumulators_.force = GmVec3::Zero();
    forceAccumulators_.impulse = GmVec3::Zero();
}

void CSceneVehicleCar::UpdateFeedbackSpringAxis(GmSpring<float>& spring, float dt, float savedForceAxis,
                                                float savedImpulseAxis, bool invertDrive)
{
    using SceneVehicleCarDynamics::ClampSymmetric;
    spring.Integrate(dt);
    float drive = invertDrive ? (-savedForceAxis * dt) - savedImpulseAxis : (savedForceAxis * dt) + savedImpulseAxis;
    drive = ClampSymmetric(drive, feedback_.springDriveLimit);
    const float delta = (drive / feedback_.springDriveLimit) * feedback_.springVelocityLimit;
    spring.value = ClampSymmetric(spring.value, feedback_.springValueLimit);
    spring.velocity = ClampSymmetric(spring.velocity + delta, feedback_.springVelocityLimit);
}

void CSceneVehicleCar::UpdateFeedbackTail(const CSceneVehicleCarTuning& tuning, float dt, const GmVec3& linearSpeed,
                                          const GmVec3& savedForce, const GmVec3& savedImpulse, float surfaceFeedback)
{
    using SceneVehicleCarDynamics::ClampZeroOne;
    const CHmsItem* item = HmsItem();
    const GmVec3 force = item != nullptr ? item->GetForce() : GmVec3::Zero();
    const float inverseDivisor = 1.0f / tuning.feedback.forceDivisor;
    gearedDrive_.scaledCurrentForce = {force.x * inverseDivisor, force.y * inverseDivisor, force.z * inverseDivisor};

    const float rate = tuning.feedback.surfaceCurve.ValueAt(surfaceFeedback) + tuning.feedback.surfaceBaseRate;
    feedback_.surfaceAccumulator = ClampZeroOne(rate * dt + feedback_.surfaceAccumulator);

    // The forward spring leans against the forward force.
    UpdateFeedbackSpringAxis(feedback_.sideSpring, dt, savedForce.x, savedImpulse.x, false);
    UpdateFeedbackSpringAxis(feedback_.forwardSpring, dt, savedForce.z, savedImpulse.z, true);

    // The ramps rise while every contacting wheel is on dirt, else fall.
    const float direction = IsAllWheelGroundContactId(SceneVehicleCarDynamics::FeedbackRampContactId) != 0 ? 1.0f : -1.0f;
    const float x = std::fabs(linearSpeed.z * SceneVehicleMath::SpeedKilometersPerHourScale);
    const float ramp0Rate = vehicleStruct_ != nullptr ? vehicleStruct_->FeedbackRamp0At(x) : 0.0f;
    const float ramp1Rate = vehicleStruct_ != nullptr ? vehicleStruct_->FeedbackRamp1At(x) : 0.0f;
    feedback_.ramp0 = ClampZeroOne(feedback_.ramp0 + ramp0Rate * dt * direction);
    feedback_.ramp1 = ClampZeroOne(feedback_.ramp1 + ramp1Rate * dt * direction);
}

void CSceneVehicleCar::ClearWheelContactScratch()
{
    for (SSimulationWheel& wheel : wheels_) {
        SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
        state.contactPresent = false;
        state.contactNormalSampleCount = 0;
        state.latestContactPoint = GmVec3::Zero();
        state.accumulatedContactNormal = GmVec3::Zero();
        wheel.ClearContactCarryStamp();
        state.rejectedNormalContact = false;
    }
}

void CSceneVehicleCar::ResetPerTickContactFeedback()
{
    contacts_.frontWheelImpactBucket = 0.0f;
    contacts_.rearWheelImpactBucket = 0.0f;
    contacts_.bodyImpactBucket = 0.0f;
    contacts_.bodyContactPresent = false;
    airControl_.refreshMemory = false;
    contacts_.lateralSlowDownContactActive = false;
}
