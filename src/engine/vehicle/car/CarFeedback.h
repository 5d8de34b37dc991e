#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmSpring.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CSceneVehicleCarEnums.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CarScalarRules.h"

// The bookkeeping around the car's force computation: the force and impulse
// accumulators handed over at its start, the impact states, the feedback
// springs, surface accumulator and ramps, and the per-tick contact scratch
// cleared for the next collision response.
namespace scene_vehicle_car {

// Raised only: to High past the high threshold, from None to Low past the low one.
VANTOREL_HOST_DEVICE inline CSceneVehicleCarImpactState ImpactSeverity(float bucket, float lowThreshold,
                                                                       float highThreshold,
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

// response is the tuning's contact response, in whichever of its records the
// caller holds.
template <typename ContactResponse>
VANTOREL_HOST_DEVICE void UpdateImpactStates(SContacts& c, const ContactResponse& response)
{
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

// The accumulators of the last step handed over, and cleared for this one.
VANTOREL_HOST_DEVICE inline void TakeAccumulatedFeedback(SForceAccumulators& accumulators, GmVec3& force,
                                                         GmVec3& impulse)
{
    force = accumulators.force;
    impulse = accumulators.impulse;
    accumulators.force = GmVec3{};
    accumulators.impulse = GmVec3{};
}

// The body's force in the car's frame over the tuning's divisor, as the
// feedback reports it.
VANTOREL_HOST_DEVICE inline void UpdateScaledCurrentForce(SGearedDriveState& gearedDrive, const GmVec3& force,
                                                          float forceDivisor)
{
    const float inverseDivisor = 1.0f / forceDivisor;
    gearedDrive.scaledCurrentForce = {force.x * inverseDivisor, force.y * inverseDivisor, force.z * inverseDivisor};
}

// One spring stepped, then kicked by the axis's share of the last step's
// force and impulse, within the feedback's limits.
VANTOREL_HOST_DEVICE inline void UpdateFeedbackSpringAxis(const SFeedback& feedback, GmSpring<float>& spring,
                                                          float dt, float savedForceAxis, float savedImpulseAxis,
                                                          bool invertDrive)
{
    spring.Integrate(dt);
    float drive = invertDrive ? (-savedForceAxis * dt) - savedImpulseAxis : (savedForceAxis * dt) + savedImpulseAxis;
    drive = ClampSymmetric(drive, feedback.springDriveLimit);
    const float delta = (drive / feedback.springDriveLimit) * feedback.springVelocityLimit;
    spring.value = ClampSymmetric(spring.value, feedback.springValueLimit);
    spring.velocity = ClampSymmetric(spring.velocity + delta, feedback.springVelocityLimit);
}

// The side and forward springs driven by the accumulators handed over at
// the start of the force computation; the forward one leans against the
// forward force.
VANTOREL_HOST_DEVICE inline void UpdateFeedbackSprings(SFeedback& feedback, float dt, const GmVec3& savedForce,
                                                       const GmVec3& savedImpulse)
{
    UpdateFeedbackSpringAxis(feedback, feedback.sideSpring, dt, savedForce.x, savedImpulse.x, false);
    UpdateFeedbackSpringAxis(feedback, feedback.forwardSpring, dt, savedForce.z, savedImpulse.z, true);
}

// The surface accumulator at the surface feedback of this step, and the two
// ramps at the forward speed z: up while every touching wheel is on the ramp
// material, down otherwise, each within [0, 1]. curves gives the surface
// rate (SurfaceRate, the tuning's curve without its base rate) and the two
// ramp rates (Ramp0, Ramp1) at a speed in kilometres per hour.
template <typename FeedbackCurves>
VANTOREL_HOST_DEVICE void UpdateFeedbackSurfaceAndRamps(SFeedback& feedback, const FeedbackCurves& curves,
                                                        float surfaceBaseRate, float dt, float z,
                                                        float surfaceFeedback, bool onRampMaterial)
{
    const float rate = curves.SurfaceRate(surfaceFeedback) + surfaceBaseRate;
    feedback.surfaceAccumulator = ClampZeroOne(rate * dt + feedback.surfaceAccumulator);

    const float direction = onRampMaterial ? 1.0f : -1.0f;
    const float x = GmMath::Abs(z * SpeedKilometersPerHourScale);
    const float ramp0Rate = curves.Ramp0(x);
    const float ramp1Rate = curves.Ramp1(x);
    feedback.ramp0 = ClampZeroOne(feedback.ramp0 + ramp0Rate * dt * direction);
    feedback.ramp1 = ClampZeroOne(feedback.ramp1 + ramp1Rate * dt * direction);
}

VANTOREL_HOST_DEVICE inline void ResetPerTickContactFeedback(SContacts& contacts, SAirControl& airControl)
{
    contacts.frontWheelImpactBucket = 0.0f;
    contacts.rearWheelImpactBucket = 0.0f;
    contacts.bodyImpactBucket = 0.0f;
    contacts.bodyContactPresent = false;
    airControl.refreshMemory = false;
    contacts.lateralSlowDownContactActive = false;
}

}  // namespace scene_vehicle_car
