/*
 * Resets a wheel's simulation data and blends two snapshots of its state. SetBlend interpolates
 * damper, spin and steering, and first passes the two spin angles to OrderWindowedValues so that
 * the blend takes the short way round the period. The resets differ in reach: SState::Reset keeps
 * the contact material, while the wheel's own reset replaces its four snapshots with defaults.
 */
#include "engine/scene/vehicle/car/CSceneVehicleCarWheel.h"

#include "engine/scene/vehicle/SceneVehicleMath.h"

namespace scene_vehicle_car {

void OrderWindowedValues(float& first, float& second, float period)
{
    const bool secondIsLower = second < first;
    float& lower = secondIsLower ? second : first;
    const float upper = secondIsLower ? first : second;
    // Expects both values within one period. With a period of 10, the values 1 and 9 are 8 apart
    // directly but 2 apart when 1 becomes 11, so their midpoint is 10 instead of 5. A gap of
    // exactly half a period is moved too.
    if ((lower + period) - upper <= upper - lower) {
        lower = lower + period;
    }
}

void SSimulationWheel::SState::Reset()
{
    const EPlugSurfaceMaterialId keptMaterial = contactMaterial;
    *this = SState{};
    contactMaterial = keptMaterial;
    visualRotation.SetIdentity();
}

void SSimulationWheel::SState::SetBlend(const SState& from, const SState& to, float blend)
{
    *this = from;
    // Blend 0 gives from and 1 gives to, without clamping. Fields not set below keep from's values
    // even at 1, and to must not be this object, which has just been overwritten.
    const float fromFactor = 1.0f - blend;
    const auto lerp = [fromFactor, blend](float a, float b) { return a * fromFactor + b * blend; };
    damperAbsorb = lerp(from.damperAbsorb, to.damperAbsorb);
    float fromSpin = from.wheelSpinAngle;
    float toSpin = to.wheelSpinAngle;
    OrderWindowedValues(fromSpin, toSpin, SceneVehicleMath::WheelSpinAnglePeriod);
    // The result is not wrapped back, so it can lie beyond the period.
    wheelSpinAngle = lerp(fromSpin, toSpin);
    currentVisualSteerAngle = lerp(from.currentVisualSteerAngle, to.currentVisualSteerAngle);
    // A flag holds during the blend just when it is set at both ends.
    contactPresent = from.contactPresent && to.contactPresent;
    slipping = from.slipping && to.slipping;
}

void SSimulationWheel::SRealTimeState::ResetSimulationState()
{
    *this = SRealTimeState{};
    visualRotation.SetIdentity();
    contactFrame.SetIdentity();
}

void SSimulationWheel::ResetSimulationState()
{
    killsLateralSpeedOnContact = false;
    axle = VehicleWheelAxle::Rear;
    padding0[0] = 0;
    padding0[1] = 0;
    rollingRadius = 1.0f;
    surfaceHandler = scene_vehicle::SSurfaceHandler{};
    forceApplicationPoint = GmVec3::Zero();
    realTimeState.ResetSimulationState();
    previousPhysicsState = SState{};
    currentPhysicsState = SState{};
    previousAsyncState = SState{};
    asyncState = SState{};
}

}  // namespace scene_vehicle_car
