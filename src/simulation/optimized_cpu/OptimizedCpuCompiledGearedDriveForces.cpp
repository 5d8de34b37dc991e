#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledModel6Tuning.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledVehicleForceApplication.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

#include <cmath>

// The geared drive's forces on the compiled curves and native kernels, step
// for step as the reference model. The circular drift and the dirt slide
// are rare and left to the reference's own steps, called where the
// reference calls them, so a car that enters either mid-step stays exact.

namespace compiled_geared_drive_forces_detail {

namespace dynamics = SceneVehicleCarDynamics;
namespace math = vantorel::simulation::native_vehicle_math;
using Curve = vantorel::simulation::OptimizedCpuCompiledTuningCurve;

constexpr float SteerAssistMinSpeed = 0.7f;
static_assert(std::bit_cast<u32>(SteerAssistMinSpeed) == 0x3F333333u);

inline bool IsPedalPressed(float pedal)
{
    return pedal > dynamics::LowSpeedGateThreshold;
}

// The curve at a speed in metres per second.
inline float AtSpeed(const Curve& curve, float speed)
{
    return curve.Evaluate(Curve::ConvertSpeedToKmh(speed));
}

// CSceneVehicleCarTuning::GearedSteerAssistRamp on the native kernels.
inline float SteerAssistRamp(const CSceneVehicleCarTuning& tuning, const GmVec3& linearSpeed)
{
    const float speed = math::VehicleSqrt<true>(SceneVehicleMath::LengthSquared(linearSpeed));
    if (speed < SteerAssistMinSpeed) {
        return 0.0f;
    }
    if (speed > tuning.steering.assistFullSpeed) {
        return 1.0f;
    }
    return math::VehicleSin<true>((speed / tuning.steering.assistFullSpeed) * SceneVehicleMath::HalfPi);
}

}  // namespace compiled_geared_drive_forces_detail

void OptimizedCpuVehicleForceAccess::ComputeModel6Compiled(
    CSceneVehicleCar& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning,
    const vantorel::simulation::OptimizedCpuCompiledModel6Tuning& model6,
    const CSceneVehicleCar::LegacyForceRequest& request, int& outSlipFlag, float& outSurfaceFeedback)
{
    namespace detail = compiled_geared_drive_forces_detail;
    namespace dynamics = detail::dynamics;
    namespace math = detail::math;
    using detail::AtSpeed;
    using detail::IsPedalPressed;
    using Wheel = CSceneVehicleCar::SSimulationWheel;

    const CSceneVehicleCarGearedDriveTuning& geared = tuning.gearedDrive;
    CSceneVehicleCar::SGearedDriveState& drive = car.gearedDrive_;
    const CSceneVehicleCar::SControls& controls = car.controls_;
    const GmVec3& v = request.linearSpeed;

    car.CaptureBurnoutReferenceFrame();
    CSceneVehicleCar::Model6ForceState state;
    state.frameY = drive.frameIso.rotation.basisY.y;
    state.waterActive = car.ApplyWaterForces(request.currentForce);
    car.controls_.noGroundFrictionGuard = state.waterActive != 0;
    state.dirtSlideSurface = car.AllWheelsContactMaterial(dynamics::DirtSlideMaterial) != 0;
    if (drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_CircularDrift) {
        car.HandleModel6CircularBurnout(tuning, request, state.waterActive);
        return;
    }
    state.tick = CSceneVehicleCar::EngineTick();
    state.slipSeen = car.AdvanceBurnoutPhases(tuning, state.tick);

    // Contact forces. What does not change from wheel to wheel is computed
    // at the first wheel in contact, once.
    const GmVec3 bodyCenter = car.BodyCenterOfMass();
    state.wheelCount = static_cast<u32>(car.wheels_.size());
    bool contactTermsComputed = false;
    bool steerComputed = false;
    float cosine = 0.0f;
    float sine = 0.0f;
    GmVec3 feedbackForce;
    float sideFade = 0.0f;
    float maxSideFriction = 0.0f;
    for (Wheel& wheel : car.wheels_) {
        car.WheelAddForceToVehicle(wheel);
        Wheel::SRealTimeState& wheelState = wheel.realTimeState;
        if (!wheelState.contactPresent || !(geared.lateralForceScale >= 0.0f)) {
            continue;
        }
        const CSceneVehicleMaterial::SBlendableVals material = car.WheelMaterialVals(wheel);
        const GmVec3 lever = SceneVehicleMath::Subtract(wheelState.latestContactPoint, bodyCenter);
        if (wheel.IsFront() && !steerComputed) {
            cosine = math::VehicleCos<true>(request.visualSteerYaw);
            sine = -math::VehicleSin<true>(request.visualSteerYaw);
            steerComputed = true;
        }
        const GmVec3 sideAxis = WheelContactSideAxis(wheel, cosine, sine);
        if (!contactTermsComputed) {
            // The previous step's total force, as the feedback tail stored it divided.
            feedbackForce = SceneVehicleMath::Scale(drive.scaledCurrentForce, -tuning.feedback.forceDivisor);
            if (math::VehicleSqrt<true>(SceneVehicleMath::LengthSquared(feedbackForce)) < geared.currentForceTorqueMin) {
                feedbackForce = SceneVehicleMath::Zero();
            }
            sideFade = car.BurnoutSideForceFade(tuning, state.tick);
            maxSideFriction = AtSpeed(model6.maxSideFriction, v.z);
            contactTermsComputed = true;
        }
        GmVec3 torque = SceneVehicleMath::Scale(SceneVehicleMath::Cross(lever, feedbackForce), -1.0f);
        torque.x = torque.x * geared.currentTorqueXScale;
        torque.y = 0.0f;
        torque.z = torque.z * geared.currentTorqueZScale;
        AddVehicleTorque(dyna, torque);
        if (drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_TimedSpin) {
            AddVehicleTorque(dyna, {AtSpeed(model6.burnoutRollover, v.z), 0.0f, 0.0f});
        }

        const float minimumAbsorb = tuning.suspension.damperModulationMinAbsorb;
        const float maximumAbsorb = tuning.suspension.damperModulationMaxAbsorb;
        const float normalised = minimumAbsorb == maximumAbsorb
                                     ? 0.0f
                                     : (wheelState.damperAbsorb - minimumAbsorb) / (maximumAbsorb - minimumAbsorb);
        const float modulation = model6.damperModulation.Evaluate(normalised);
        const float grip = wheelState.slipping ? geared.slippingSideFrictionScale : 1.0f;
        const float brakeGrip =
            wheelState.slipping && IsPedalPressed(controls.lowSpeedGateB) ? geared.lowSpeedBSlippingGripScale : 1.0f;
        const float maxStatic =
            material.w * request.slopeAdherenceA * maxSideFriction * grip * brakeGrip * modulation;

        float requested = -geared.lateralForceScale * 0.5f * SceneVehicleMath::Dot(v, sideAxis) * sideFade;
        if (!(maxStatic < std::fabs(requested))) {
            wheelState.slipping = false;
        } else {
            const float blend = geared.sideFrictionSlipBlend;
            requested = (1.0f - blend) * (dynamics::SignNonNegative(requested) * maxStatic) + blend * requested;
            wheelState.slipping = true;
            outSlipFlag = 1;
        }
        if (state.dirtSlideSurface) {
            car.ApplyModel6DirtSlide(tuning, request, state);
        }
        AddVehicleCentralForce(car, dyna, SceneVehicleMath::Scale(sideAxis, requested));
    }

    if (!request.hasGroundMaterial) {
        if (drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_TimedSpin) {
            drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_ExitFade;
            drive.burnoutExitStartTick = state.tick;
        }
        car.slipMemory_.active = state.slipSeen != 0;
        drive.localSpeed = v;
        return;
    }

    // Ground forces.
    const u32 tick = state.tick;
    if (!controls.forcedLowSpeedFriction && IsPedalPressed(controls.lowSpeedGateB)
        && controls.lowSpeedGateA < dynamics::LowSpeedGateThreshold
        && drive.burnoutPhase == CSceneVehicleCarBurnoutPhase_TimedSpin) {
        drive.burnoutPhase = CSceneVehicleCarBurnoutPhase_ExitFade;
        drive.burnoutExitStartTick = tick;
    }
    car.TryEnterForwardBurnout(tuning, v, request.visualSteerYaw, state.frameY, tick, request.hasGroundMaterial);
    car.UpdateGearDirection(v);

    const float rollRatio = (v.x * v.x) / (std::fabs(v.z) + 1.0f);
    AddVehicleTorque(dyna, {0.0f, 0.0f,
                            -dynamics::SignNonNegative(v.x) * AtSpeed(model6.rolloverLateralFromSpeedRatio, rollRatio)});

    const float ramp = detail::SteerAssistRamp(tuning, v);
    bool wheelTermsComputed = false;
    float maxStatic = 0.0f;
    bool frontComputed = false;
    float steerTorque = 0.0f;
    for (u32 i = 0; i < state.wheelCount; ++i) {
        const Wheel& wheel = car.wheels_[i];
        const float span = drive.wheelLongitudinalSpan;
        const float halfSpan = (wheel.IsFront() ? span : -span) * 0.5f;
        const float wheelSideSpeed = v.x + request.angularSpeed.y * halfSpan;
        if (!wheelTermsComputed) {
            maxStatic = AtSpeed(model6.maxSideFriction, v.z) * request.materialVals.w;
            wheelTermsComputed = true;
        }
        float requested = -geared.lateralForceScale * 0.5f * wheelSideSpeed;

        CSceneVehicleCar::GearedWheelSideForceResult side;
        if (std::fabs(requested) > maxStatic) {
            const float blend = geared.driveSideFrictionSlipBlend;
            const float clipped = (1.0f - blend) * maxStatic + blend * std::fabs(requested);
            side.sideLimit = maxStatic;
            side.sideRequested = std::fabs(requested);
            requested = dynamics::SignNonNegative(requested) * clipped;
            side.slipped = true;
        }
        float torque = geared.sideForceToDriveTorqueScale * requested;
        if (wheel.IsFront()) {
            if (!frontComputed) {
                steerTorque = AtSpeed(model6.steerDriveTorque, v.z);
                frontComputed = true;
            }
            float assist = ramp * controls.currentSteering * steerTorque;
            if (car.engine_.useLowSpeedGateB) {
                assist = -assist;
            }
            if (wheel.realTimeState.slipping) {
                assist = assist * geared.slippingSteerTorqueScale;
            }
            torque = torque - assist;
        }
        AddVehicleTorque(dyna, {0.0f, torque * halfSpan, 0.0f});
        side.force = requested;
        state.sideForceLimitTotal = state.sideForceLimitTotal + side.sideLimit;
        state.requestedSideForceTotal = state.requestedSideForceTotal + side.sideRequested;
        state.slipSeen |= side.slipped ? 1 : 0;
    }

    car.UpdateSlipMemory(tick, state.slipSeen);
    const float mix =
        car.ComputeSlipAccelerationBlend(tuning, tick, state.sideForceLimitTotal, state.requestedSideForceTotal);

    // The drive. The accel curve is read in the mode it is installed in, as
    // the reference reads it.
    const float z = v.z;
    const bool reverse = car.engine_.useLowSpeedGateB;
    const float slipAccel = tuning.slipResponse.slippingAccelScale * AtSpeed(model6.slippingAcceleration, z);
    const float gearAccel = reverse ? AtSpeed(model6.rearGearAcceleration, z) : AtSpeed(model6.acceleration, z);
    const float blended = drive.engineState == CSceneVehicleCarEngineControlState_GearShift
                              ? 0.0f
                              : (1.0f - mix) * slipAccel + gearAccel * mix;
    const float turbo = car.IsTurboActive() ? gearAccel * car.turbo_.impulseScale : 0.0f;
    const float rearSign = reverse ? -1.0f : 0.0f;
    const float steerSlowdown = tuning.steering.slowDownScale * std::fabs(controls.currentSteering)
                                * AtSpeed(model6.steerSlowdown, z) * (reverse ? -1.0f : 1.0f);
    const float exitAcceleration = car.BurnoutExitAcceleration(tuning, tick);
    const float driveFade = car.BurnoutDriveFade(tuning, tick);
    const float pedals =
        controls.lowSpeedGateA * request.materialVals.y + rearSign * request.materialVals.y * controls.lowSpeedGateB;
    float driveForce = (exitAcceleration + driveFade * (turbo + pedals * blended)) - steerSlowdown;
    if (state.waterActive != 0) {
        driveForce = driveForce * 0.5f;
    }
    if (controls.forcedLowSpeedFriction) {
        driveForce = car.FreeWheelingDrive(gearAccel);
    }

    const CSceneVehicleCar::OpposingLongitudinalResult opposing = car.ComputeOpposingLongitudinalForce(
        tuning, request.materialVals, v, driveForce, state.frameY, tick, outSlipFlag);
    state.slipSeen |= opposing.slipped ? 1 : 0;
    outSurfaceFeedback = opposing.force;

    float net = driveForce - dynamics::SignNonNegative(z) * opposing.force;
    if (z > tuning.engineSpeedNorm * request.materialVals.x) {
        net = !(net < 0.0f) ? -geared.speedLimitForce : net - geared.speedLimitForce;
    }
    if (z < -geared.transmission.reverseSpeedNorm * request.materialVals.x) {
        net = !(net > 0.0f) ? geared.speedLimitForce : net + geared.speedLimitForce;
    }
    AddVehicleCentralForce(car, dyna, {0.0f, 0.0f, net * request.slopeAdherenceB});
    AddVehicleCentralForce(car, dyna,
                           {0.0f, 0.0f,
                            (-geared.forceZScale * request.currentForce.z)
                                / tuning.bodyAirResponse.groundedSolidFeedback1});
    car.slipMemory_.active = state.slipSeen != 0;
    drive.localSpeed = v;
}
