#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmSpring.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The bookkeeping around the car's force computation: the force and impulse
// accumulators handed over at its start, the impact states, the feedback
// surface accumulator and ramps, and the per-tick contact scratch cleared
// for the next collision response.
namespace vantorel::simulation::gpu_kernels {

namespace vehicle_feedback_detail {

using namespace vehicle_constants;

VANTOREL_HOST_DEVICE inline float ClampZeroOne(float v)
{
    if (v <= 0.0f) {
        return 0.0f;
    }
    return v >= 1.0f ? 1.0f : v;
}

// Raised only: to high past the high threshold, from none to low past the low one.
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

// A NaN passes through.
VANTOREL_HOST_DEVICE inline float ClampSymmetric(float v, float m)
{
    if (v != v) {
        return v;
    }
    if (!(-m < v)) {
        return -m;
    }
    if (!(v < m)) {
        return m;
    }
    return v;
}

// One spring stepped, then kicked by the axis's share of the last step's
// force and impulse, within the feedback's limits.
VANTOREL_HOST_DEVICE inline void UpdateFeedbackSpringAxis(const scene_vehicle_car::SFeedback& feedback,
                                                          GmSpring<float>& spring, float dt, float savedForceAxis,
                                                          float savedImpulseAxis, bool invertDrive)
{
    spring.Integrate(dt);
    float drive = invertDrive ? (-savedForceAxis * dt) - savedImpulseAxis : (savedForceAxis * dt) + savedImpulseAxis;
    drive = ClampSymmetric(drive, feedback.springDriveLimit);
    const float delta = (drive / feedback.springDriveLimit) * feedback.springVelocityLimit;
    spring.value = ClampSymmetric(spring.value, feedback.springValueLimit);
    spring.velocity = ClampSymmetric(spring.velocity + delta, feedback.springVelocityLimit);
}

// 1 when every touching wheel is on the material and one touches at all.
VANTOREL_HOST_DEVICE inline bool AllTouchingWheelsOn(const CudaVehicleState& car, u32 materialId)
{
    bool touching = false;
    for (u32 w = 0; w < car.wheels.count; ++w) {
        const CudaSimulationWheel::SRealTimeState& state = car.wheels.values[w].realTime;
        if (!state.contactPresent) {
            continue;
        }
        if (static_cast<u32>(state.contactMaterial) != materialId) {
            return false;
        }
        touching = true;
    }
    return touching;
}

}  // namespace vehicle_feedback_detail

// The accumulators of the last step handed over, and cleared for this one.
VANTOREL_HOST_DEVICE inline void TakeAccumulatedFeedback(CudaVehicleState& car, GmVec3& force, GmVec3& impulse)
{
    force = car.forceAccumulators.force;
    impulse = car.forceAccumulators.impulse;
    car.forceAccumulators.force = {};
    car.forceAccumulators.impulse = {};
}

VANTOREL_HOST_DEVICE inline void UpdateImpactStates(CudaVehicleState& car, const CudaVehicleTuning& tuning)
{
    using vehicle_feedback_detail::ImpactSeverity;
    const ReplayVehicleTuningContactResponse& response = tuning.contactResponse;
    scene_vehicle_car::SContacts& c = car.contacts;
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

// The surface accumulator at the surface feedback of this step, and the two
// ramps at the forward speed z: up on dirt, down elsewhere, each within [0, 1].
VANTOREL_HOST_DEVICE inline void UpdateFeedbackSurfaceAndRamps(CudaVehicleState& car, const CudaVehicleTuning& tuning,
                                                               const CudaTuningCurveKey* keys, float dt, float z,
                                                               float surfaceFeedback)
{
    namespace d = vehicle_feedback_detail;
    scene_vehicle_car::SFeedback& feedback = car.feedback;
    const float rate = CurveValue(CurveOf(tuning, keys, CudaTuningCurveId::SurfaceFeedback), surfaceFeedback) +
                       tuning.feedback.surfaceBaseRate;
    feedback.surfaceAccumulator = d::ClampZeroOne(rate * dt + feedback.surfaceAccumulator);

    const float direction = d::AllTouchingWheelsOn(car, d::FeedbackRampContactId) ? 1.0f : -1.0f;
    const float x = GmMath::Abs(z * d::SpeedKilometersPerHourScale);
    const float ramp0Rate = CurveValue(CurveOf(tuning, keys, CudaTuningCurveId::VehicleFeedbackRamp0), x);
    const float ramp1Rate = CurveValue(CurveOf(tuning, keys, CudaTuningCurveId::VehicleFeedbackRamp1), x);
    feedback.ramp0 = d::ClampZeroOne(feedback.ramp0 + ramp0Rate * dt * direction);
    feedback.ramp1 = d::ClampZeroOne(feedback.ramp1 + ramp1Rate * dt * direction);
}

// The side and forward springs driven by the accumulators handed over at
// the start of the force computation; the forward one leans against the
// forward force.
VANTOREL_HOST_DEVICE inline void UpdateFeedbackSprings(CudaVehicleState& car, float dt, const GmVec3& savedForce,
                                                       const GmVec3& savedImpulse)
{
    namespace d = vehicle_feedback_detail;
    scene_vehicle_car::SFeedback& feedback = car.feedback;
    d::UpdateFeedbackSpringAxis(feedback, feedback.sideSpring, dt, savedForce.x, savedImpulse.x, false);
    d::UpdateFeedbackSpringAxis(feedback, feedback.forwardSpring, dt, savedForce.z, savedImpulse.z, true);
}

// The body's force in the car's frame over the tuning's divisor, as the
// feedback reports it.
VANTOREL_HOST_DEVICE inline void UpdateScaledCurrentForce(CudaVehicleState& car, const CudaDynamicBodyState& body,
                                                          const CudaVehicleTuning& tuning)
{
    const GmVec3 force = LocalBodyForce(body);
    const float inverseDivisor = 1.0f / tuning.feedback.forceDivisor;
    car.gearedDrive.scaledCurrentForce = {force.x * inverseDivisor, force.y * inverseDivisor, force.z * inverseDivisor};
}

// The wheels' contacts of the last collision response dropped.
VANTOREL_HOST_DEVICE inline void ClearWheelContactScratch(CudaVehicleState& car)
{
    for (u32 w = 0; w < car.wheels.count; ++w) {
        CudaSimulationWheel::SRealTimeState& state = car.wheels.values[w].realTime;
        state.contactPresent = false;
        state.contactNormalSampleCount = 0;
        state.latestContactPoint = {};
        state.accumulatedContactNormal = {};
        state.contactMaterial = EPlugSurfaceMaterialId_Concrete;
        state.rejectedNormalContact = false;
    }
}

VANTOREL_HOST_DEVICE inline void ResetPerTickContactFeedback(CudaVehicleState& car)
{
    car.contacts.frontWheelImpactBucket = 0.0f;
    car.contacts.rearWheelImpactBucket = 0.0f;
    car.contacts.bodyImpactBucket = 0.0f;
    car.contacts.bodyContactPresent = false;
    car.airControl.refreshMemory = false;
    car.contacts.lateralSlowDownContactActive = false;
}

}  // namespace vantorel::simulation::gpu_kernels
