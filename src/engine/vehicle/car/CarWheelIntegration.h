#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmMat3.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"
#include "engine/vehicle/car/CSceneVehicleCarWheel.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"
#include "engine/vehicle/car/CarReferenceArithmetic.h"
#include "engine/vehicle/car/CarScalarRules.h"

namespace scene_vehicle_car {

// The spin angle over dt, wrapped at the spin period.
VANTOREL_HOST_DEVICE inline void IntegrateWheelSpinAngle(SSimulationWheel::SRealTimeState& state, float dt)
{
    namespace dynamics = SceneVehicleCarDynamics;
    state.wheelSpinAngle =
        GmMath::WrapInto(state.wheelAngularSpeed * dt + state.wheelSpinAngle, 0.0f, dynamics::WheelSpinAnglePeriod);
}

// The contact normal the last collision response summed, brought to unit
// length with the contact frame standing on it; a normal too short to give
// a direction leaves both.
template <typename Arithmetic = ReferenceArithmetic>
VANTOREL_HOST_DEVICE inline void StandWheelContactFrameOnNormal(SSimulationWheel::SRealTimeState& state)
{
    namespace dynamics = SceneVehicleCarDynamics;
    const float normalSq = state.accumulatedContactNormal.LengthSquaredYXZ();
    if (normalSq > dynamics::VectorEpsilonSquared) {
        state.accumulatedContactNormal =
            GmMath::Scale(state.accumulatedContactNormal, 1.0f / Arithmetic::Sqrt(normalSq));
        const GmVec3& normal = state.accumulatedContactNormal;
        state.contactFrame.SetUpVandDOV(normal, {0.0f, -normal.z, normal.y},
                                        [](float value) { return Arithmetic::Sqrt(value); });
    }
}

// The visual steer angle over dt, one radian per second towards its
// target, never past it.
VANTOREL_HOST_DEVICE inline void StepWheelVisualSteerAngle(SSimulationWheel::SRealTimeState& state, float dt)
{
    if (state.targetVisualSteerAngle > state.currentVisualSteerAngle) {
        const float next = state.currentVisualSteerAngle + dt;
        state.currentVisualSteerAngle = next > state.targetVisualSteerAngle ? state.targetVisualSteerAngle : next;
    } else {
        const float next = state.currentVisualSteerAngle - dt;
        state.currentVisualSteerAngle = next < state.targetVisualSteerAngle ? state.targetVisualSteerAngle : next;
    }
}

// The wheel's real-time state over dt: spin angle, contact frame, visual
// steer angle. The three touch separate fields.
template <typename Arithmetic = ReferenceArithmetic>
VANTOREL_HOST_DEVICE inline void IntegrateWheelRealTimeState(SSimulationWheel::SRealTimeState& state, float dt)
{
    IntegrateWheelSpinAngle(state, dt);
    StandWheelContactFrameOnNormal<Arithmetic>(state);
    StepWheelVisualSteerAngle(state, dt);
}

// The wheel's visual rotation and steer target for the car's steering. A
// front wheel is its rest rotation turned about Y by the steering over the
// visual speed term (not turned while that term is below epsilon) and aims
// at the maximum steer angle at the forward speed: maxSteerDegrees(km/h)
// when hasSteerCurve() says the tuning has a curve for it, 30 degrees
// otherwise. A rear wheel keeps its rest rotation and aims straight.
// turn gives Sine and Cosine of the yaw; a pass may keep them for both
// front wheels, which share the yaw.
template <typename Arithmetic>
struct EachWheelVisualTurn {
    VANTOREL_HOST_DEVICE float Sine(float yaw) const { return Arithmetic::Sin(yaw); }
    VANTOREL_HOST_DEVICE float Cosine(float yaw) const { return Arithmetic::Cos(yaw); }
};

template <typename Arithmetic = ReferenceArithmetic, typename HasSteerCurve, typename MaxSteerDegrees,
          typename Turn = EachWheelVisualTurn<Arithmetic>>
VANTOREL_HOST_DEVICE inline void AimWheelVisual(SSimulationWheel::SRealTimeState& state, const GmMat3& restRotation,
                                                bool front, float steering, float forward, float speedTerm,
                                                const HasSteerCurve& hasSteerCurve,
                                                const MaxSteerDegrees& maxSteerDegrees, const Turn& turn = Turn{})
{
    namespace dynamics = SceneVehicleCarDynamics;
    state.visualRotation = restRotation;
    float target = 0.0f;
    if (front) {
        const float yaw = speedTerm < dynamics::ScalarEpsilon ? 0.0f : -steering / speedTerm;
        state.visualRotation.RotateY(
            yaw, [&turn](float value) { return turn.Sine(value); }, [&turn](float value) { return turn.Cosine(value); });
        float maxDegrees = dynamics::WheelVisualDefaultMaxSteerDegrees;
        if (hasSteerCurve()) {
            maxDegrees = maxSteerDegrees(Arithmetic::Abs(forward) * SpeedKilometersPerHourScale);
        }
        target = -steering * ((maxDegrees * dynamics::Pi) / dynamics::DegreesToRadiansDivisor);
    }
    state.targetVisualSteerAngle = target;
}

}  // namespace scene_vehicle_car
