#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CSceneVehicleCarEnums.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CSceneVehicleCarWheel.h"
#include "engine/vehicle/car/CarScalarRules.h"

// The car's state sample taken after the collision response of every physics
// step: what presentation, the race and the scores read of it. The sample is
// the car's or a candidate's frame record; both have the same fields.
namespace scene_vehicle_car {

namespace after_contacts_detail {

inline constexpr float SpeedSmoothingStep = 0.5f;
inline constexpr float IntensitySmoothingStep = 0.05f;
inline constexpr float IntensityTargetMax = 0.15f;
inline constexpr float HardImpactSpeed = 2.0f;
inline constexpr float HardImpactIntensity = 1.0f;
inline constexpr float ImpactSpeed = 4.0f;
inline constexpr float ImpactIntensity = vantorel::BitCast<float>(0x3F28F5C3u);
inline constexpr float Pi = vantorel::BitCast<float>(0x40490FDBu);

// The angle of a unit direction away from -axis, as a fraction of a half turn.
VANTOREL_HOST_DEVICE inline float HalfTurnFraction(float across, float along)
{
    return GmMath::Abs(binary32_portable::Atan2(GmMath::Abs(across), -along)) / Pi;
}

// current towards target by at most maxStep.
VANTOREL_HOST_DEVICE inline float SmoothValue(float current, float target, float maxStep)
{
    if (target + maxStep < current) {
        return current - maxStep;
    }
    if (target - maxStep > current) {
        return current + maxStep;
    }
    return target;
}

VANTOREL_HOST_DEVICE inline void AtLeast(float& value, float minimum)
{
    if (!(value >= minimum)) {
        value = minimum;
    }
}

VANTOREL_HOST_DEVICE inline GmVec3 ScaledToUnit(const GmVec3& v, float lengthSquared)
{
    return GmMath::Scale(v, 1.0f / GmMath::Sqrt(lengthSquared));
}

}  // namespace after_contacts_detail

// The car's records copied into the sample. speed is the body's linear speed
// in the car's frame; corpusIso the body's pose, null where the car has no
// corpus (the sample keeps the last one).
struct SAfterContactsBody {
    GmVec3 speed;
    const GmIso4* corpusIso = nullptr;
    u32 vehicleEvent0Value = 0;
    u32 waterSplashEventCounter = 0;
};

template <typename Sample>
VANTOREL_HOST_DEVICE void SampleCarRecords(Sample& sample, const SAfterContactsBody& body, const SEngine& engine,
                                           const STurbo& turbo, const SGearedDriveState& gearedDrive,
                                           const SAirControl& airControl, const SFeedback& feedback,
                                           const SControls& controls)
{
    sample.forwardSpeed = body.speed.z;
    sample.sideSpeed = body.speed.x;
    sample.engineInputMemory = engine.engineInputMemory;
    sample.turboActive = turbo.type != ETurboType_Inactive ? 1 : 0;
    sample.turboProgressRatio = turbo.progressRatio;
    if (body.corpusIso != nullptr) {
        sample.corpusIso = *body.corpusIso;
    }
    sample.vehicleEvent0Value = body.vehicleEvent0Value;
    sample.waterSplashEventCounter = body.waterSplashEventCounter;
    sample.localLinearSpeed = GmMath::TransformDirection(sample.corpusIso.rotation, body.speed);
    sample.wheelSpeedOverrideActive = gearedDrive.wheelSpeedOverrideActive ? 1 : 0;
    sample.airControlRefreshMemory = airControl.refreshMemory;
    sample.surfaceFeedbackAccumulator = feedback.surfaceAccumulator;
    sample.steeringControl = controls.steeringControl;
    sample.lowSpeedGateB = controls.lowSpeedGateB;
    sample.lowSpeedGateA = controls.lowSpeedGateA;
    sample.engineControlState = gearedDrive.engineState;
    sample.shiftDirection = gearedDrive.shiftDirection;
    sample.feedbackSideSpringValue = feedback.sideSpring.value;
    sample.feedbackForwardSpringValue = feedback.forwardSpring.value;
    sample.feedbackRamp1 = feedback.ramp1;
    sample.feedbackRamp0 = feedback.ramp0;
}

// The side of the last body contact is kept when there is none.
template <typename Sample>
VANTOREL_HOST_DEVICE void UpdateBodyContactSnapshot(SContacts& contacts, Sample& sample)
{
    namespace d = after_contacts_detail;
    if (contacts.bodyContactCount == 0) {
        sample.hasBodyContact = false;
        sample.bodyContactVerticalAngle = 0.0f;
        sample.bodyContactHorizontalAngle = 0.0f;
        return;
    }
    GmVec3 normalSum = contacts.bodyContactNormalSum;
    const float normalSq = GmMath::LengthSquared(normalSum);
    if (normalSq > VectorEpsilonSquared) {
        normalSum = d::ScaledToUnit(normalSum, normalSq);
    }
    // From the car towards the obstacles.
    const GmVec3 n = GmMath::Scale(normalSum, -1.0f);
    contacts.bodyContactPointSum = GmMath::Scale(
        contacts.bodyContactPointSum, 1.0f / Binary32::NarrowDouble(static_cast<double>(contacts.bodyContactCount)));

    GmVec3 horizontal{n.x, n.y, 0.0f};
    const float horizontalSq = horizontal.x * horizontal.x + horizontal.y * horizontal.y;
    if (horizontalSq > VectorEpsilonSquared) {
        horizontal = d::ScaledToUnit(horizontal, horizontalSq);
    }
    sample.bodyContactHorizontalAngle = d::HalfTurnFraction(horizontal.x, horizontal.y);

    GmVec3 vertical{0.0f, n.y, n.z};
    const float verticalSq = vertical.y * vertical.y + vertical.z * vertical.z;
    if (verticalSq > VectorEpsilonSquared) {
        vertical = d::ScaledToUnit(vertical, verticalSq);
    }
    sample.bodyContactVerticalAngle = d::HalfTurnFraction(vertical.z, vertical.y);
    sample.bodyContactZPositive = 0.0f < vertical.z;
    sample.hasBodyContact = true;
}

VANTOREL_HOST_DEVICE inline void ResetContactAccumulators(SContacts& contacts)
{
    contacts.wheelContactCount = 0;
    contacts.bodyContactCount = 0;
    contacts.bodyContactPointSum = GmVec3{};
    contacts.bodyContactNormalSum = GmVec3{};
}

// A wheel's physics snapshot: the current one becomes the previous one and is
// taken anew from the real-time state. surfacePoint is the wheel's surface
// point in the car's frame.
VANTOREL_HOST_DEVICE inline void UpdateWheelSnapshot(SSimulationWheel::SState& previous,
                                                     SSimulationWheel::SState& snapshot,
                                                     const SSimulationWheel::SRealTimeState& state,
                                                     const GmVec3& surfacePoint, float rollingRadius,
                                                     const GmIso4& corpusIso)
{
    previous = snapshot;
    snapshot.damperAbsorb = state.damperAbsorb;
    snapshot.wheelSpinAngle = state.wheelSpinAngle;
    snapshot.currentVisualSteerAngle = state.currentVisualSteerAngle;
    snapshot.contactMaterial = state.contactMaterial;
    snapshot.contactPresent = state.contactPresent;
    snapshot.slipping = state.slipping;
    snapshot.visualRotation = state.visualRotation;
    snapshot.rejectedNormalContact = state.rejectedNormalContact;
    snapshot.rejectedNormalContactPoint = state.rejectedNormalContactPoint;
    GmVec3 localPoint = surfacePoint;
    localPoint.y = localPoint.y - rollingRadius;
    snapshot.localSurfacePoint = localPoint;
    snapshot.worldSurfacePoint = GmMath::TransformPoint(corpusIso, localPoint);
}

// The ground's rumble from the last wheel contact's material, raised by the
// impacts. material is the car's or the candidate's material record.
template <typename Sample, typename Material>
VANTOREL_HOST_DEVICE void UpdateMaterialFeedback(const SContacts& contacts, const SAirControl& airControl,
                                                 const Material& material, Sample& sample)
{
    namespace d = after_contacts_detail;
    const float speed = GmMath::Abs(sample.forwardSpeed);
    float depth = 0.0f;
    if (airControl.refreshMemory) {
        const float bySpeed = material.fakeContactSpeedScale * speed;
        depth = material.fakeContactDepthMax < bySpeed ? material.fakeContactDepthMax : bySpeed;
    }
    const float scaledDepth = material.feedbackScale * depth;
    const float intensityTarget = scaledDepth < d::IntensityTargetMax ? scaledDepth : d::IntensityTargetMax;
    float& feedbackSpeed = sample.materialFeedbackSpeed;
    float& intensity = sample.materialFeedbackIntensity;
    feedbackSpeed = d::SmoothValue(feedbackSpeed, speed / material.feedbackSpeedDivisor, d::SpeedSmoothingStep);
    intensity = d::SmoothValue(intensity, intensityTarget, d::IntensitySmoothingStep);

    const bool bodyHigh = contacts.bodyImpactState >= CSceneVehicleCarImpactState_High;
    const bool frontHigh = contacts.frontWheelImpactState >= CSceneVehicleCarImpactState_High;
    if (bodyHigh || (frontHigh && contacts.rearWheelImpactState != CSceneVehicleCarImpactState_None)) {
        d::AtLeast(feedbackSpeed, d::HardImpactSpeed);
        d::AtLeast(intensity, d::HardImpactIntensity);
        return;
    }
    if (contacts.bodyImpactState == CSceneVehicleCarImpactState_None
        && (contacts.frontWheelImpactState == CSceneVehicleCarImpactState_None
            || contacts.rearWheelImpactState == CSceneVehicleCarImpactState_None)) {
        return;
    }
    d::AtLeast(feedbackSpeed, d::ImpactSpeed);
    d::AtLeast(intensity, d::ImpactIntensity);
}

// The contacts' summary after the records are sampled: the body contacts,
// the wheel contact flag, the sums cleared.
template <typename Sample>
VANTOREL_HOST_DEVICE void SummariseContacts(SContacts& contacts, const SControls& controls, Sample& sample)
{
    UpdateBodyContactSnapshot(contacts, sample);
    sample.hasWheelContact = contacts.wheelContactCount != 0;
    sample.noGroundFrictionGuard = controls.noGroundFrictionGuard;
    ResetContactAccumulators(contacts);
}

}  // namespace scene_vehicle_car
