#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"

#include <bit>
#include <cmath>

// The state sample taken after the collision response of every physics
// step: what presentation, the race and the debug output read of it.

namespace scene_vehicle_car_after_contacts_detail {

constexpr float SpeedSmoothingStep = 0.5f;
constexpr float IntensitySmoothingStep = 0.05f;
constexpr float IntensityTargetMax = 0.15f;
constexpr float HardImpactSpeed = 2.0f;
constexpr float HardImpactIntensity = 1.0f;
constexpr float ImpactSpeed = 4.0f;
constexpr float ImpactIntensity = std::bit_cast<float>(0x3F28F5C3u);

// The angle of a unit direction away from -axis, as a fraction of a half turn.
float HalfTurnFraction(float across, float along)
{
    return std::fabs(CIatan2(std::fabs(across), -along)) / SceneVehicleMath::Pi;
}

}  // namespace scene_vehicle_car_after_contacts_detail

void CSceneVehicleCar::AfterContacts()
{
    SVehicleCarState& sample = frameHistory_.physicsCurrent;
    frameHistory_.physicsPrevious.Set(sample);

    const CHmsItem* item = HmsItem();
    const GmVec3 speed = item != nullptr ? item->GetLinearSpeed() : GmVec3::Zero();
    sample.forwardSpeed = speed.z;
    sample.sideSpeed = speed.x;
    sample.engineInputMemory = engine_.engineInputMemory;
    sample.turboActive = turbo_.type != ETurboType_Inactive ? 1 : 0;
    sample.turboProgressRatio = turbo_.progressRatio;
    if (CHmsCorpus* corpus = VehicleCorpus()) {
        sample.corpusIso = corpus->LocationIso();
    }
    sample.vehicleEvent0Value = VehicleEventValue(EVehicleEvent_None);
    sample.waterSplashEventCounter = VehicleEventValue(EVehicleEvent_WaterSplash);
    sample.localLinearSpeed = SceneVehicleCarDynamics::TransformDirection(sample.corpusIso, speed);
    sample.wheelSpeedOverrideActive = gearedDrive_.wheelSpeedOverrideActive ? 1 : 0;
    sample.airControlRefreshMemory = airControl_.refreshMemory;
    sample.surfaceFeedbackAccumulator = feedback_.surfaceAccumulator;
    sample.steeringControl = controls_.steeringControl;
    sample.lowSpeedGateB = controls_.lowSpeedGateB;
    sample.lowSpeedGateA = controls_.lowSpeedGateA;
    sample.engineControlState = gearedDrive_.engineState;
    sample.shiftDirection = gearedDrive_.shiftDirection;
    sample.feedbackSideSpringValue = feedback_.sideSpring.value;
    sample.feedbackForwardSpringValue = feedback_.forwardSpring.value;
    sample.feedbackRamp1 = feedback_.ramp1;
    sample.feedbackRamp0 = feedback_.ramp0;

    UpdateBodyContactSnapshot();
    sample.hasWheelContact = contacts_.wheelContactCount != 0;
    sample.noGroundFrictionGuard = controls_.noGroundFrictionGuard;
    ResetContactAccumulators();
    for (SSimulationWheel& wheel : wheels_) {
        UpdateWheelSnapshot(wheel);
    }
    UpdateMaterialFeedback();
}

void CSceneVehicleCar::UpdateBodyContactSnapshot()
{
    namespace detail = scene_vehicle_car_after_contacts_detail;
    namespace dynamics = SceneVehicleCarDynamics;
    SVehicleCarState& sample = frameHistory_.physicsCurrent;
    if (contacts_.bodyContactCount == 0) {
        // The side of the last body contact is kept.
        sample.hasBodyContact = false;
        sample.bodyContactVerticalAngle = 0.0f;
        sample.bodyContactHorizontalAngle = 0.0f;
        return;
    }
    GmVec3 normalSum = contacts_.bodyContactNormalSum;
    const float normalSq = SceneVehicleMath::LengthSquared(normalSum);
    if (normalSq > dynamics::VectorEpsilonSquared) {
        normalSum = SceneVehicleMath::Scale(normalSum, 1.0f / CIsqrt(normalSq));
    }
    // From the car towards the obstacles.
    const GmVec3 n = SceneVehicleMath::Scale(normalSum, -1.0f);
    contacts_.bodyContactPointSum = SceneVehicleMath::Scale(
        contacts_.bodyContactPointSum, 1.0f / Binary32::FromUnsignedInteger(contacts_.bodyContactCount));

    GmVec3 horizontal{n.x, n.y, 0.0f};
    const float horizontalSq = horizontal.x * horizontal.x + horizontal.y * horizontal.y;
    if (horizontalSq > dynamics::VectorEpsilonSquared) {
        horizontal = SceneVehicleMath::Scale(horizontal, 1.0f / CIsqrt(horizontalSq));
    }
    sample.bodyContactHorizontalAngle = detail::HalfTurnFraction(horizontal.x, horizontal.y);

    GmVec3 vertical{0.0f, n.y, n.z};
    const float verticalSq = vertical.y * vertical.y + vertical.z * vertical.z;
    if (verticalSq > dynamics::VectorEpsilonSquared) {
        vertical = SceneVehicleMath::Scale(vertical, 1.0f / CIsqrt(verticalSq));
    }
    sample.bodyContactVerticalAngle = detail::HalfTurnFraction(vertical.z, vertical.y);
    sample.bodyContactZPositive = 0.0f < vertical.z;
    sample.hasBodyContact = true;
}

void CSceneVehicleCar::ResetContactAccumulators()
{
    contacts_.wheelContactCount = 0;
    contacts_.bodyContactCount = 0;
    contacts_.bodyContactPointSum = GmVec3::Zero();
    contacts_.bodyContactNormalSum = GmVec3::Zero();
}

void CSceneVehicleCar::UpdateWheelSnapshot(SSimulationWheel& wheel)
{
    wheel.previousPhysicsState = wheel.currentPhysicsState;
    const SSimulationWheel::SRealTimeState& state = wheel.realTimeState;
    SSimulationWheel::SState& snapshot = wheel.currentPhysicsState;
    snapshot.damperAbsorb = state.damperAbsorb;
    snapshot.wheelSpinAngle = state.wheelSpinAngle;
    snapshot.currentVisualSteerAngle = state.currentVisualSteerAngle;
    snapshot.contactMaterial = state.contactMaterial;
    snapshot.contactPresent = state.contactPresent;
    snapshot.slipping = state.slipping;
    snapshot.visualRotation = state.visualRotation;
    snapshot.rejectedNormalContact = state.rejectedNormalContact;
    snapshot.rejectedNormalContactPoint = state.rejectedNormalContactPoint;
    GmVec3 localPoint = wheel.surfaceHandler.CurrentPoint();
    localPoint.y = localPoint.y - wheel.rollingRadius;
    snapshot.localSurfacePoint = localPoint;
    snapshot.worldSurfacePoint = SceneVehicleCarDynamics::TransformPoint(frameHistory_.physicsCurrent.corpusIso, localPoint);
}

void CSceneVehicleCar::UpdateMaterialFeedback()
{
    namespace detail = scene_vehicle_car_after_contacts_detail;
    const CSceneVehicleMaterialContainer* container = MaterialContainer();
    const CSceneVehicleMaterial* material =
        container != nullptr ? container->MaterialAt(MaterialRemapAt(contacts_.lastWheelContactMaterial)) : nullptr;
    if (material == nullptr) {
        return;
    }
    SVehicleCarState& sample = frameHistory_.physicsCurrent;
    const float speed = std::fabs(sample.forwardSpeed);
    float depth = 0.0f;
    if (airControl_.refreshMemory) {
        const float byspeed = material->fakeContactSpeedScale * speed;
        depth = material->fakeContactDepthMax < byspeed ? material->fakeContactDepthMax : byspeed;
    }
    const float scaledDepth = material->feedbackScale * depth;
    const float intensityTarget = scaledDepth < detail::IntensityTargetMax ? scaledDepth : detail::IntensityTargetMax;
    float& feedbackSpeed = sample.materialFeedbackSpeed;
    float& intensity = sample.materialFeedbackIntensity;
    feedbackSpeed = SmoothValue(feedbackSpeed, speed / material->feedbackSpeedDivisor, detail::SpeedSmoothingStep);
    intensity = SmoothValue(intensity, intensityTarget, detail::IntensitySmoothingStep);

    const auto atLeast = [](float& value, float minimum) {
        if (!(value >= minimum)) {
            value = minimum;
        }
    };
    const bool bodyHigh = contacts_.bodyImpactState >= CSceneVehicleCarImpactState_High;
    const bool frontHigh = contacts_.frontWheelImpactState >= CSceneVehicleCarImpactState_High;
    if (bodyHigh || (frontHigh && contacts_.rearWheelImpactState != CSceneVehicleCarImpactState_None)) {
        atLeast(feedbackSpeed, detail::HardImpactSpeed);
        atLeast(intensity, detail::HardImpactIntensity);
        return;
    }
    if (contacts_.bodyImpactState == CSceneVehicleCarImpactState_None
        && (contacts_.frontWheelImpactState == CSceneVehicleCarImpactState_None
            || contacts_.rearWheelImpactState == CSceneVehicleCarImpactState_None)) {
        return;
    }
    atLeast(feedbackSpeed, detail::ImpactSpeed);
    atLeast(intensity, detail::ImpactIntensity);
}
