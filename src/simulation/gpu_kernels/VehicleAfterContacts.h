#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmMath.h"
#include "engine/game/vehicle/VehicleMaterialDefinition.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_kernels/VehicleGround.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The car's state sample taken after the collision response of every
// physics step: the frame the presentation, the race and the scores read,
// the body contacts' summary, each wheel's snapshot and the material
// feedback. Over the candidate's vehicle record and its body.
namespace vantorel::simulation::gpu_kernels {

namespace vehicle_after_contacts_detail {

inline constexpr float SpeedSmoothingStep = 0.5f;
inline constexpr float IntensitySmoothingStep = 0.05f;
inline constexpr float IntensityTargetMax = 0.15f;
inline constexpr float HardImpactSpeed = 2.0f;
inline constexpr float HardImpactIntensity = 1.0f;
inline constexpr float ImpactSpeed = 4.0f;
inline constexpr float ImpactIntensity = vantorel::BitCast<float>(0x3F28F5C3u);

// The angle of a unit direction away from -axis, as a fraction of a half turn.
VANTOREL_HOST_DEVICE inline float HalfTurnFraction(float across, float along)
{
    return GmMath::Abs(binary32_portable::Atan2(GmMath::Abs(across), -along)) / vehicle_constants::Pi;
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
    return GmMath::Scale(v, 1.0f / binary32_portable::Sqrt(lengthSquared));
}

// The side of the last body contact is kept when there is none.
VANTOREL_HOST_DEVICE inline void UpdateBodyContactSnapshot(CudaVehicleState& car)
{
    namespace c = vehicle_constants;
    CudaVehicleCarFrameState& sample = car.frameHistory.physicsCurrent;
    scene_vehicle_car::SContacts& contacts = car.contacts;
    if (contacts.bodyContactCount == 0) {
        sample.hasBodyContact = 0;
        sample.bodyContactVerticalAngle = 0.0f;
        sample.bodyContactHorizontalAngle = 0.0f;
        return;
    }
    GmVec3 normalSum = contacts.bodyContactNormalSum;
    const float normalSq = GmMath::LengthSquared(normalSum);
    if (normalSq > c::VectorEpsilonSquared) {
        normalSum = ScaledToUnit(normalSum, normalSq);
    }
    // From the car towards the obstacles.
    const GmVec3 n = GmMath::Scale(normalSum, -1.0f);
    contacts.bodyContactPointSum =
        GmMath::Scale(contacts.bodyContactPointSum,
                      1.0f / Binary32::NarrowDouble(static_cast<double>(contacts.bodyContactCount)));

    GmVec3 horizontal{n.x, n.y, 0.0f};
    const float horizontalSq = horizontal.x * horizontal.x + horizontal.y * horizontal.y;
    if (horizontalSq > c::VectorEpsilonSquared) {
        horizontal = ScaledToUnit(horizontal, horizontalSq);
    }
    sample.bodyContactHorizontalAngle = HalfTurnFraction(horizontal.x, horizontal.y);

    GmVec3 vertical{0.0f, n.y, n.z};
    const float verticalSq = vertical.y * vertical.y + vertical.z * vertical.z;
    if (verticalSq > c::VectorEpsilonSquared) {
        vertical = ScaledToUnit(vertical, verticalSq);
    }
    sample.bodyContactVerticalAngle = HalfTurnFraction(vertical.z, vertical.y);
    sample.bodyContactZPositive = 0.0f < vertical.z ? 1 : 0;
    sample.hasBodyContact = 1;
}

VANTOREL_HOST_DEVICE inline void UpdateWheelSnapshot(CudaWheelState& wheel, const GmIso4& corpusIso)
{
    wheel.previousPhysics = wheel.currentPhysics;
    const CudaSimulationWheel::SRealTimeState& state = wheel.realTime;
    CudaSimulationWheel::SState& snapshot = wheel.currentPhysics;
    snapshot.damperAbsorb = state.damperAbsorb;
    snapshot.wheelSpinAngle = state.wheelSpinAngle;
    snapshot.currentVisualSteerAngle = state.currentVisualSteerAngle;
    snapshot.contactMaterial = state.contactMaterial;
    snapshot.contactPresent = state.contactPresent;
    snapshot.slipping = state.slipping;
    snapshot.visualRotation = state.visualRotation;
    snapshot.rejectedNormalContact = state.rejectedNormalContact;
    snapshot.rejectedNormalContactPoint = state.rejectedNormalContactPoint;
    GmVec3 localPoint = wheel.currentPose.translation;
    localPoint.y = localPoint.y - wheel.rollingRadius;
    snapshot.localSurfacePoint = localPoint;
    snapshot.worldSurfacePoint = GmMath::TransformPoint(corpusIso, localPoint);
}

// The ground's rumble from the last wheel contact's material, raised by the
// impacts; nothing without such a material.
VANTOREL_HOST_DEVICE inline void UpdateMaterialFeedback(CudaVehicleState& car, const VehicleMaterialTables& materials)
{
    const scene_vehicle_car::SContacts& contacts = car.contacts;
    const VehicleMaterialDefinition* found =
        MaterialFor(materials, static_cast<u32>(contacts.lastWheelContactMaterial));
    if (found == nullptr) {
        return;
    }
    const VehicleMaterialDefinition& material = *found;
    CudaVehicleCarFrameState& sample = car.frameHistory.physicsCurrent;
    const float speed = GmMath::Abs(sample.forwardSpeed);
    float depth = 0.0f;
    if (car.airControl.refreshMemory) {
        const float bySpeed = material.fakeContactSpeedScale * speed;
        depth = material.fakeContactDepthMax < bySpeed ? material.fakeContactDepthMax : bySpeed;
    }
    const float scaledDepth = material.feedbackScale * depth;
    const float intensityTarget = scaledDepth < IntensityTargetMax ? scaledDepth : IntensityTargetMax;
    float& feedbackSpeed = sample.materialFeedbackSpeed;
    float& intensity = sample.materialFeedbackIntensity;
    feedbackSpeed = SmoothValue(feedbackSpeed, speed / material.feedbackSpeedDivisor, SpeedSmoothingStep);
    intensity = SmoothValue(intensity, intensityTarget, IntensitySmoothingStep);

    const bool bodyHigh = contacts.bodyImpactState >= CSceneVehicleCarImpactState_High;
    const bool frontHigh = contacts.frontWheelImpactState >= CSceneVehicleCarImpactState_High;
    if (bodyHigh || (frontHigh && contacts.rearWheelImpactState != CSceneVehicleCarImpactState_None)) {
        AtLeast(feedbackSpeed, HardImpactSpeed);
        AtLeast(intensity, HardImpactIntensity);
        return;
    }
    if (contacts.bodyImpactState == CSceneVehicleCarImpactState_None &&
        (contacts.frontWheelImpactState == CSceneVehicleCarImpactState_None ||
         contacts.rearWheelImpactState == CSceneVehicleCarImpactState_None)) {
        return;
    }
    AtLeast(feedbackSpeed, ImpactSpeed);
    AtLeast(intensity, ImpactIntensity);
}

}  // namespace vehicle_after_contacts_detail

// The car's after-contacts callback: the current physics frame becomes the
// previous one and is sampled anew, the body contacts summarised and their
// sums cleared, each wheel's snapshot taken, the material feedback updated.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline void CarAfterContacts(CudaVehicleState& car, const CudaDynamicBodyState& body,
                                                  const VehicleMaterialTables& materials)
{
    namespace d = vehicle_after_contacts_detail;
    CudaVehicleCarFrameState& sample = car.frameHistory.physicsCurrent;
    car.frameHistory.physicsPrevious = sample;

    const GmVec3 speed = GmMath::TransformDirectionTranspose(body.current.rotation, body.current.linearSpeed);
    sample.forwardSpeed = speed.z;
    sample.sideSpeed = speed.x;
    sample.engineInputMemory = car.engine.engineInputMemory;
    sample.turboActive = car.turbo.type != scene_vehicle_car::ETurboType_Inactive ? 1 : 0;
    sample.turboProgressRatio = car.turbo.progressRatio;
    sample.corpusIso = BodyPose(body);
    sample.vehicleEvent0Value = car.vehicleEvents[CSceneVehicle::EVehicleEvent_None].value;
    sample.waterSplashEventCounter = car.vehicleEvents[CSceneVehicle::EVehicleEvent_WaterSplash].value;
    sample.localLinearSpeed = GmMath::TransformDirection(sample.corpusIso.rotation, speed);
    sample.wheelSpeedOverrideActive = car.gearedDrive.wheelSpeedOverrideActive ? 1 : 0;
    sample.airControlRefreshMemory = car.airControl.refreshMemory ? 1 : 0;
    sample.surfaceFeedbackAccumulator = car.feedback.surfaceAccumulator;
    sample.steeringControl = car.controls.steeringControl;
    sample.lowSpeedGateB = car.controls.lowSpeedGateB;
    sample.lowSpeedGateA = car.controls.lowSpeedGateA;
    sample.engineControlState = static_cast<u32>(car.gearedDrive.engineState);
    sample.shiftDirection = static_cast<u32>(car.gearedDrive.shiftDirection);
    sample.feedbackSideSpringValue = car.feedback.sideSpring.value;
    sample.feedbackForwardSpringValue = car.feedback.forwardSpring.value;
    sample.feedbackRamp1 = car.feedback.ramp1;
    sample.feedbackRamp0 = car.feedback.ramp0;

    d::UpdateBodyContactSnapshot(car);
    sample.hasWheelContact = car.contacts.wheelContactCount != 0 ? 1 : 0;
    sample.noGroundFrictionGuard = car.controls.noGroundFrictionGuard ? 1 : 0;
    car.contacts.wheelContactCount = 0;
    car.contacts.bodyContactCount = 0;
    car.contacts.bodyContactPointSum = {};
    car.contacts.bodyContactNormalSum = {};
    for (u32 w = 0; w < car.wheels.count; ++w) {
        d::UpdateWheelSnapshot(car.wheels.values[w], sample.corpusIso);
    }
    d::UpdateMaterialFeedback(car, materials);
}

}  // namespace vantorel::simulation::gpu_kernels
