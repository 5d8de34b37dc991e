#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmScalar.h"
#include "engine/core/math/GmVec3.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningSections.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/car/CSceneVehicleCarHandling.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "engine/vehicle/car/CSceneVehicleCarWheel.h"
#include "engine/vehicle/car/CarDynamicsConstants.h"
#include "engine/vehicle/car/CarReferenceArithmetic.h"
#include "engine/vehicle/car/CarScalarRules.h"

// The rules the older handling models share: the reverse choice, each
// wheel's side grip and yaw torque, the brake against the travel, the speed
// limits and the slip memory.
//
// The car is an adapter over the car or a candidate:
//   controls, engine, turbo, slipMemory      its records
//   reverseSpeedNorm            the tuning's reverse top speed norm
//   reverseGearSpeedThreshold, wheelLongitudinalSpan
//   WheelCount(), WheelState(w), IsFrontWheel(w)
//   WheelMaterial(w)            the material values under the wheel
//   ApplySuspension(w)          the suspension's force of a touching wheel
//   AddCentralForce(f), AddTorque(t)         in the car's frame
// The curves give the tuning's curves at a speed in m/s, or at an angle:
//   MaxSideFriction, RolloverLateral, RolloverLateralCoefficient, SteerDriveTorque.
// The tuning is the car's, in whichever of its records the caller holds.
namespace scene_vehicle_car {

namespace handling_rules_detail {

inline constexpr float HalfPi = vantorel::BitCast<float>(0x40490FDBu) * 0.5f;

// NaN and -0 count as non-negative.
VANTOREL_HOST_DEVICE inline float SignNonNegative(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

template <typename Arithmetic>
VANTOREL_HOST_DEVICE GmVec3 NormalizeOr(const GmVec3& v, const GmVec3& fallback, float minimumLengthSquared)
{
    return GmMath::NormalizeOr(v, fallback, minimumLengthSquared, [](float value) { return Arithmetic::Sqrt(value); });
}

}  // namespace handling_rules_detail

VANTOREL_HOST_DEVICE inline bool IsPedalPressed(float pedal)
{
    return pedal > SceneVehicleCarDynamics::LowSpeedGateThreshold;
}

// What the turbo adds to the drive, 0 without one.
VANTOREL_HOST_DEVICE inline float ActiveTurboScale(const STurbo& turbo)
{
    return turbo.type != ETurboType_Inactive ? turbo.impulseScale : 0.0f;
}

// What a free-wheeling car keeps of its drive: the turbo's share.
VANTOREL_HOST_DEVICE inline float FreeWheelingDrive(const STurbo& turbo, float accel)
{
    return turbo.type != ETurboType_Inactive ? accel * turbo.impulseScale : 0.0f;
}

// Below the reverse threshold the brake selects reverse; above it only the
// accelerator leaves it.
template <typename Arithmetic = ReferenceArithmetic>
VANTOREL_HOST_DEVICE void SelectReverseGear(const SControls& controls, SEngine& engine, float reverseGearSpeedThreshold,
                                            const GmVec3& linearSpeed)
{
    if (controls.forcedLowSpeedFriction) {
        return;
    }
    const float speed = Arithmetic::Sqrt(GmMath::LengthSquared(linearSpeed));
    if (!(speed < reverseGearSpeedThreshold)) {
        if (IsPedalPressed(controls.lowSpeedGateA)) {
            engine.useLowSpeedGateB = false;
        }
        return;
    }
    engine.useLowSpeedGateB = IsPedalPressed(controls.lowSpeedGateB);
}

// The turn of the front wheels' side axes by the visual steer angle: its
// cosine and negated sine, the same for every wheel of a force pass.
struct SteerTurn {
    float cosine = 0.0f;
    float sine = 0.0f;
};

template <typename Arithmetic = ReferenceArithmetic>
VANTOREL_HOST_DEVICE SteerTurn SteerTurnOf(float visualSteerYaw)
{
    const float c = Arithmetic::Cos(visualSteerYaw);
    return {c, -Arithmetic::Sin(visualSteerYaw)};
}

// Takes the turn anew at every wheel; a pass that keeps it gives its own.
template <typename Arithmetic>
struct EachWheelSteerTurn {
    VANTOREL_HOST_DEVICE SteerTurn operator()(float visualSteerYaw) const
    {
        return SteerTurnOf<Arithmetic>(visualSteerYaw);
    }
};

// The wheel's side direction on its contact normal, turned for a front wheel;
// turn(yaw) is asked only for a front wheel. Inline in the wheel loops: out
// of line, each wheel paid the call and spilled what the loop holds.
template <typename Arithmetic = ReferenceArithmetic, typename Turn = EachWheelSteerTurn<Arithmetic>>
VANTOREL_HOT_INLINE VANTOREL_HOST_DEVICE inline GmVec3 WheelContactSideAxis(const SSimulationWheel::SRealTimeState& state, bool front,
                                                 float visualSteerYaw, const Turn& turn = Turn{})
{
    const GmVec3& n = state.accumulatedContactNormal;
    GmVec3 lateral =
        handling_rules_detail::NormalizeOr<Arithmetic>({n.y, -n.x, 0.0f}, {1.0f, 0.0f, 0.0f}, VectorEpsilonSquared);
    if (front) {
        const SteerTurn t = turn(visualSteerYaw);
        lateral = {t.cosine * lateral.x, t.cosine * lateral.y, t.sine + t.cosine * lateral.z};
    }
    return lateral;
}

// The suspension of the wheel, then the side grip and roll of a touching
// one; a grip overshoot marks the wheel slipping and raises the slip flag.
template <typename Arithmetic = ReferenceArithmetic, typename Tuning, typename Curves, typename Car,
          typename Turn = EachWheelSteerTurn<Arithmetic>>
VANTOREL_HOST_DEVICE void ApplyWheelContactSideForce(Car& car, u32 w, const Tuning& tuning, const Curves& curves,
                                                     const LegacyForceRequest& request, int& slipFlag,
                                                     const Turn& turn = Turn{})
{
    namespace d = handling_rules_detail;
    car.ApplySuspension(w);
    const auto& geared = GearedDriveScalars(tuning.gearedDrive);
    SSimulationWheel::SRealTimeState& state = car.WheelState(w);
    if (!state.contactPresent || !(geared.lateralForceScale > 0.0f)) {
        return;
    }
    const float z = request.linearSpeed.z;
    const float grip = state.slipping ? geared.slippingSideFrictionScale : 1.0f;
    const float maxSide = car.WheelMaterial(w).w * request.slopeAdherenceA * curves.MaxSideFriction(z) * grip;

    const GmVec3 lateral = WheelContactSideAxis<Arithmetic>(state, car.IsFrontWheel(w), request.visualSteerYaw, turn);
    float side = -geared.lateralForceScale * 0.5f * GmMath::Dot(request.linearSpeed, lateral);
    if (!(maxSide < GmMath::Abs(side))) {
        state.slipping = false;
    } else {
        const float blend = geared.sideFrictionSlipBlend;
        side = (1.0f - blend) * (d::SignNonNegative(side) * maxSide) + blend * side;
        state.slipping = true;
        slipFlag = 1;
    }

    const GmVec3 force = GmMath::Scale(lateral, side);
    car.AddCentralForce(force);
    const float roll = -curves.RolloverLateral(z) * request.slopeAdherenceA
                       * curves.RolloverLateralCoefficient(GmMath::Abs(lateral.y));
    car.AddTorque({force.z * roll, 0.0f, -roll * force.x});
}

// What every wheel's yaw torque shares within one force pass: the
// steering's ramp up to the assist's full speed and the side grip limit.
struct SteeringTorqueFactors {
    float ramp = 0.0f;
    float maxSide = 0.0f;
};

template <typename Arithmetic = ReferenceArithmetic, typename Tuning, typename Curves>
VANTOREL_HOST_DEVICE SteeringTorqueFactors SteeringTorqueFactorsOf(const Tuning& tuning, const Curves& curves,
                                                                   const LegacyForceRequest& request)
{
    const GmVec3& v = request.linearSpeed;
    const float speed = Arithmetic::Sqrt(GmMath::LengthSquared(v));
    const float assistFullSpeed = tuning.steering.assistFullSpeed;
    SteeringTorqueFactors factors;
    factors.ramp = !(assistFullSpeed < speed)
                       ? Arithmetic::Sin((speed / assistFullSpeed) * handling_rules_detail::HalfPi)
                       : 1.0f;
    factors.maxSide = curves.MaxSideFriction(v.z) * request.materialVals.w;
    return factors;
}

// The yaw torque of one wheel's side force, and for a front wheel the
// steering's own, on the pass's factors.
template <typename Tuning, typename Curves, typename Car>
VANTOREL_HOST_DEVICE SteeringTorqueResult ApplyWheelSteeringTorque(Car& car, u32 w, const Tuning& tuning,
                                                                   const Curves& curves,
                                                                   const LegacyForceRequest& request,
                                                                   const SteeringTorqueFactors& factors)
{
    namespace d = handling_rules_detail;
    const auto& geared = GearedDriveScalars(tuning.gearedDrive);
    const GmVec3& v = request.linearSpeed;
    const bool front = car.IsFrontWheel(w);
    const float span = front ? car.wheelLongitudinalSpan : -car.wheelLongitudinalSpan;
    const float halfSpan = span * 0.5f;

    SteeringTorqueResult result;
    const float maxSide = factors.maxSide;
    float side = -geared.lateralForceScale * 0.5f * (v.x + request.angularSpeed.y * halfSpan);
    if (maxSide < GmMath::Abs(side)) {
        result.clipped = true;
        result.sideLimit = maxSide;
        result.sideRequested = GmMath::Abs(side);
        const float blend = geared.driveSideFrictionSlipBlend;
        side = d::SignNonNegative(side) * ((1.0f - blend) * maxSide + blend * GmMath::Abs(side));
    }

    float torque = geared.sideForceToDriveTorqueScale * side;
    if (front) {
        const float reverseSign = car.engine.useLowSpeedGateB ? -1.0f : 1.0f;
        const float slipScale = car.WheelState(w).slipping ? geared.slippingSteerTorqueScale : 1.0f;
        torque = torque
                 - reverseSign * factors.ramp * car.controls.currentSteering * curves.SteerDriveTorque(v.z) * slipScale;
    }
    car.AddTorque({0.0f, torque * halfSpan, 0.0f});
    return result;
}

// The same with the factors taken at this wheel.
template <typename Arithmetic = ReferenceArithmetic, typename Tuning, typename Curves, typename Car>
VANTOREL_HOST_DEVICE SteeringTorqueResult ApplyWheelSteeringTorque(Car& car, u32 w, const Tuning& tuning,
                                                                   const Curves& curves,
                                                                   const LegacyForceRequest& request)
{
    return ApplyWheelSteeringTorque(car, w, tuning, curves, request,
                                    SteeringTorqueFactorsOf<Arithmetic>(tuning, curves, request));
}

// The brake against forward travel, capped by the ground; rolling
// backwards only a free-wheeling car is braked, by the accelerator.
template <typename Tuning>
VANTOREL_HOST_DEVICE OpposingLongitudinalResult OpposingLongitudinalForce(const SControls& controls,
                                                                          const Tuning& tuning,
                                                                          const CSceneVehicleMaterial::SBlendableVals& material,
                                                                          float z, int slipFlag)
{
    const auto& geared = GearedDriveScalars(tuning.gearedDrive);
    const float cap = material.z * (slipFlag == 0 ? geared.forwardAccelCap : geared.forwardAccelCapWhenSlipping);
    const bool freeWheeling = controls.forcedLowSpeedFriction;
    OpposingLongitudinalResult result;
    if (z > 0.0f) {
        result.force = (geared.forwardAccelBase + geared.forwardAccelSpeedCoef * z) * controls.lowSpeedGateB;
        if (cap < result.force) {
            result.force = cap;
            result.slipped = true;
        }
    }
    if (z < 0.0f && freeWheeling) {
        result.force = (geared.forwardAccelBase - geared.forwardAccelSpeedCoef * z) * controls.lowSpeedGateA;
        if (cap < result.force) {
            result.force = cap;
            result.slipped = true;
        }
        result.force = -result.force;
    }
    if (freeWheeling && GmMath::Abs(z) < 1.0f) {
        result.force = result.force * GmMath::Abs(z);
    }
    return result;
}

// The net longitudinal force, replaced by the speed limiter's past the top
// speed either way.
template <typename Tuning>
VANTOREL_HOST_DEVICE float LimitLongitudinalForce(const Tuning& tuning, float reverseSpeedNorm,
                                                  const CSceneVehicleMaterial::SBlendableVals& material, float z,
                                                  float drive, float opposing)
{
    float net = drive - opposing;
    if (tuning.engineSpeedNorm * material.x < z) {
        net = -GearedDriveScalars(tuning.gearedDrive).speedLimitForce;
    }
    if (z < -(reverseSpeedNorm * material.x)) {
        net = GearedDriveScalars(tuning.gearedDrive).speedLimitForce;
    }
    return net;
}

// A slip seen at tick starts or extends the slip memory; whether the slip
// is active is the models' to say, at the end of their step.
VANTOREL_HOST_DEVICE inline void UpdateSlipMemory(SSlipMemoryState& memory, u32 tick, int slipSeen)
{
    if (slipSeen == 0) {
        return;
    }
    memory.lastTick = tick;
    if (!memory.active) {
        memory.startTick = tick;
    }
    memory.elapsedTicks = tick - memory.startTick;
}

// 1 is full grip acceleration, 0 full slipping acceleration.
VANTOREL_HOST_DEVICE inline float SlipAccelerationBlend(const SSlipMemoryState& memory, float slipRatioScale, u32 tick,
                                                        float limitTotal, float requestedTotal)
{
    if (tick != memory.lastTick || !(limitTotal > ScalarEpsilon)) {
        return 1.0f;
    }
    const float slip = ((requestedTotal - limitTotal) / limitTotal) / slipRatioScale;
    return 1.0f - ClampZeroOne(slip);
}

// The drive's pitch torque along the car.
template <typename Tuning, typename Car>
VANTOREL_HOST_DEVICE void ApplyLongitudinalPitchTorque(Car& car, const Tuning& tuning, float longitudinal)
{
    car.AddTorque({-longitudinal * tuning.slipResponse.longitudinalTorqueScale, 0.0f, 0.0f});
}

// Takes back the share of the body's force along the car that the ground
// carries.
template <typename Tuning, typename Car>
VANTOREL_HOST_DEVICE void ApplyGravityPitchCompensation(Car& car, const Tuning& tuning, const GmVec3& currentForce)
{
    car.AddCentralForce({0.0f, 0.0f,
                         (-GearedDriveScalars(tuning.gearedDrive).forceZScale * currentForce.z)
                             / tuning.bodyAirResponse.groundedSolidFeedback1});
}

}  // namespace scene_vehicle_car
