#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/Binary32Narrowing.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/binary32/PortableRemainder.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmScalar.h"
#include "engine/vehicle/car/CarReferenceArithmetic.h"
#include "engine/vehicle/car/CarSteering.h"
#include "engine/vehicle/car/CarWheelSpin.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The car's wheels over a tick, over the candidate's wheel records: the
// suspension's travel and force, the wheel's spin from the car's speed and
// pedals, its spin angle and visual steering, in the reference's order of
// operations.
namespace vantorel::simulation::gpu_kernels {

// The tuning's wheel force modes.
inline constexpr u32 WheelForceDirectSpring = 0;
inline constexpr u32 WheelForceFollowAbsorb = 1;
inline constexpr u32 WheelForceFollowAbsorbWithImpulse = 2;

namespace wheel_constants = vehicle_constants;

namespace vehicle_wheels_detail {

namespace dynamics = wheel_constants;

VANTOREL_HOST_DEVICE inline bool IsFront(const CudaWheelState& wheel)
{
    return wheel.axle == static_cast<u32>(VehicleWheelAxle::Front);
}

// value wrapped into [minimum, maximum), as GmFunc::Mod wraps.
VANTOREL_HOST_DEVICE inline float WrapInto(float value, float minimum, float maximum)
{
    if (minimum < value && value < maximum) {
        return value;
    }
    const float period = maximum - minimum;
    float wrapped = binary32_portable::Fmod(value - minimum, period);
    if (wrapped < 0.0f) {
        wrapped = wrapped + period;
    }
    return wrapped + minimum;
}

}  // namespace vehicle_wheels_detail

// The suspension over dt: the contacts' push-out taken into the absorb, the
// wheel's surface back at rest, lowered by the new absorb. Another force mode
// leaves the absorb and the surface as they are.
VANTOREL_HOST_DEVICE inline void IntegrateSuspension(CudaWheelState& wheel, const CudaVehicleTuning& tuning, float dt)
{
    const ReplayVehicleTuningSuspension& suspension = tuning.suspension;
    CudaSimulationWheel::SRealTimeState& state = wheel.realTime;
    switch (tuning.wheelForceMode) {
    case WheelForceDirectSpring: {
        state.damperAbsorb = state.damperAbsorb - state.maxReplacementY;
        state.maxReplacementY = 0.0f;
        wheel.currentPose = wheel.restPose;
        const float acceleration = (suspension.wheelRestDamperAbsorb - state.damperAbsorb) * suspension.wheelSpringCoef -
                                   suspension.wheelDamperCoef * state.damperVelocity;
        state.damperVelocity = acceleration * dt + state.damperVelocity;
        state.damperAbsorb = dt * state.damperVelocity + state.damperAbsorb;
        wheel.currentPose.translation.y = wheel.currentPose.translation.y + -state.damperAbsorb;
        break;
    }
    case WheelForceFollowAbsorb:
    case WheelForceFollowAbsorbWithImpulse: {
        const float base = state.damperAbsorb - state.maxReplacementY;
        wheel.currentPose = wheel.restPose;
        const float target =
            ((suspension.wheelRestDamperAbsorb - base) * dt) * suspension.wheelAbsorbFollowCoef + base;
        // Measured from the absorb before this step, not from base.
        state.damperVelocity = (target - state.damperAbsorb) / dt;
        state.damperAbsorb = target;
        state.maxReplacementY = 0.0f;
        wheel.currentPose.translation.y = wheel.currentPose.translation.y + -target;
        break;
    }
    default:
        break;
    }
    // The wheel's collision shape follows its surface from now on.
    wheel.surfaceMovedByUpdate = 1;
}

// The suspension's vertical force on the car, at the wheel's force
// application point; false when the wheel has no contact or the mode has no
// spring force.
VANTOREL_HOST_DEVICE inline bool SuspensionForce(const CudaWheelState& wheel, const CudaVehicleTuning& tuning,
                                                 float& force)
{
    const ReplayVehicleTuningSuspension& suspension = tuning.suspension;
    const CudaSimulationWheel::SRealTimeState& state = wheel.realTime;
    if (!state.contactPresent) {
        return false;
    }
    switch (tuning.wheelForceMode) {
    case WheelForceDirectSpring:
        force = (suspension.wheelRestDamperAbsorb - state.damperAbsorb) *
                (suspension.wheelSpringCoef * suspension.wheelStaticSpringScale);
        return true;
    case WheelForceFollowAbsorb:
    case WheelForceFollowAbsorbWithImpulse:
        force = (suspension.wheelRestDamperAbsorb - state.damperAbsorb) * suspension.wheelSpringCoef -
                suspension.wheelDamperCoef * state.damperVelocity;
        return true;
    default:
        return false;
    }
}

// The wheel's angular speed, as the car's own step.
VANTOREL_HOST_DEVICE inline void UpdateWheelSpinSpeed(CudaWheelState& wheel, const scene_vehicle_car::SControls& controls,
                                                      const scene_vehicle_car::SGearedDriveState& geared,
                                                      const CudaVehicleTuning& tuning, float forward, float dt)
{
    scene_vehicle_car::UpdateWheelSpinSpeed<scene_vehicle_car::ReferenceArithmetic>(
        wheel.realTime, wheel.rollingRadius, controls, geared,
        [&] { return tuning.gearedDrive.burnout.wheelAngularSpeedOverride; }, forward, dt);
}

// The spin angle over dt, wrapped at the spin period.
VANTOREL_HOST_DEVICE inline void AdvanceWheelSpinAngle(CudaSimulationWheel::SRealTimeState& state, float dt)
{
    state.wheelSpinAngle = vehicle_wheels_detail::WrapInto(state.wheelAngularSpeed * dt + state.wheelSpinAngle, 0.0f,
                                                           wheel_constants::WheelSpinAnglePeriod);
}

// The contact normal the last collision response summed, at unit length,
// and the wheel's contact frame standing on it; a normal too short to give a
// direction leaves both.
VANTOREL_HOST_DEVICE inline void UpdateContactFrame(CudaSimulationWheel::SRealTimeState& state)
{
    const float normalSq = state.accumulatedContactNormal.LengthSquaredYXZ();
    if (normalSq > wheel_constants::VectorEpsilonSquared) {
        state.accumulatedContactNormal =
            GmMath::Scale(state.accumulatedContactNormal, 1.0f / binary32_portable::Sqrt(normalSq));
        const GmVec3& normal = state.accumulatedContactNormal;
        state.contactFrame.SetUpVandDOV(normal, {0.0f, -normal.z, normal.y});
    }
}

// The visual steer angle one radian per second towards its target, never past it.
VANTOREL_HOST_DEVICE inline void AdvanceVisualSteerAngle(CudaSimulationWheel::SRealTimeState& state, float dt)
{
    if (state.targetVisualSteerAngle > state.currentVisualSteerAngle) {
        const float next = state.currentVisualSteerAngle + dt;
        state.currentVisualSteerAngle = next > state.targetVisualSteerAngle ? state.targetVisualSteerAngle : next;
    } else {
        const float next = state.currentVisualSteerAngle - dt;
        state.currentVisualSteerAngle = next < state.targetVisualSteerAngle ? state.targetVisualSteerAngle : next;
    }
}

// The front wheels' visual steer target for the steering and the forward
// speed: the tuning's maximum steer angle at that speed, 30 degrees without
// a curve; 0 for the rear wheels.
VANTOREL_HOST_DEVICE inline float VisualSteerTarget(const CudaWheelState& wheel, const CudaVehicleTuning& tuning,
                                                    const CudaTuningCurveKey* keys, float steering, float forward)
{
    namespace dynamics = vehicle_wheels_detail::dynamics;
    if (!vehicle_wheels_detail::IsFront(wheel)) {
        return 0.0f;
    }
    float maxDegrees = dynamics::WheelVisualDefaultMaxSteerDegrees;
    const TuningCurveView curve = CurveOf(tuning, keys, CudaTuningCurveId::WheelVisualSteerAngleFromSpeed);
    if (curve.keyCount != 0) {
        u32 key = 0;
        maxDegrees = CurveValueOrArgument(
            curve, GmMath::Abs(forward) * dynamics::SpeedKilometersPerHourScale, key);
    }
    return -steering * ((maxDegrees * dynamics::Pi) / dynamics::DegreesToRadiansDivisor);
}

// The rotation turned about its Y axis, its X and Z rows mixed by the
// angle's sine and cosine (the engine's rotation, whose sine and cosine are
// the reference forms here).
VANTOREL_HOST_DEVICE inline GmMat3 RotatedAboutY(GmMat3 m, float angle)
{
    const float s = binary32_portable::Sin(angle);
    const float c = binary32_portable::Cos(angle);
    const GmVec3 rowX = m.Row(GmAxis::X);
    const GmVec3 rowZ = m.Row(GmAxis::Z);
    m.SetRow(GmAxis::X, GmMath::Add(GmMath::Scale(rowX, c), GmMath::Scale(rowZ, s)));
    m.SetRow(GmAxis::Z, GmMath::Add(GmMath::Scale(rowX, -s), GmMath::Scale(rowZ, c)));
    return m;
}

// One wheel's visual update of the car's integration: its visual rotation
// and steer target, its spin speed, then its spin angle, contact frame and
// visual steer angle over dt. denominator is the visual steer's speed term.
VANTOREL_HOST_DEVICE inline void UpdateWheelVisualState(CudaWheelState& wheel, const scene_vehicle_car::SControls& controls,
                                                        const scene_vehicle_car::SGearedDriveState& geared,
                                                        const CudaVehicleTuning& tuning, const CudaTuningCurveKey* keys,
                                                        float forward, float dt, float denominator)
{
    CudaSimulationWheel::SRealTimeState& state = wheel.realTime;
    state.visualRotation = wheel.restPose.rotation;
    if (vehicle_wheels_detail::IsFront(wheel)) {
        const float yaw = denominator < wheel_constants::ScalarEpsilon ? 0.0f : -controls.currentSteering / denominator;
        state.visualRotation = RotatedAboutY(state.visualRotation, yaw);
    }
    state.targetVisualSteerAngle = VisualSteerTarget(wheel, tuning, keys, controls.currentSteering, forward);
    UpdateWheelSpinSpeed(wheel, controls, geared, tuning, forward, dt);
    AdvanceWheelSpinAngle(state, dt);
    UpdateContactFrame(state);
    AdvanceVisualSteerAngle(state, dt);
}

// The steering after the tuning's slew limit over dt.
VANTOREL_HOST_DEVICE inline void UpdateCurrentSteering(scene_vehicle_car::SControls& controls,
                                                       const CudaVehicleTuning& tuning, float dt)
{
    scene_vehicle_car::UpdateCurrentSteering(controls, tuning.steering.slewRate, dt);
}

}  // namespace vantorel::simulation::gpu_kernels
