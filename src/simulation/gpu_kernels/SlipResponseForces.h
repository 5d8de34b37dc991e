#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/binary32/PortableElementaryFunctions.h"
#include "engine/core/math/GmMath.h"
#include "engine/core/math/GmScalar.h"
#include "engine/vehicle/car/CSceneVehicleCarHandling.h"
#include "simulation/gpu_kernels/SlipResponseDrive.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleConstants.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_kernels/VehicleGround.h"
#include "simulation/gpu_kernels/VehicleWheels.h"

// The slip-response handling's forces on the body for one force computation:
// each wheel's suspension and side grip with its roll, the side torques with
// the reverse choice, then the drive and brake along the car with its pitch
// torque. In the reference's order, over the candidate's vehicle and body.
namespace vantorel::simulation::gpu_kernels {

using VehicleForceRequest = scene_vehicle_car::LegacyForceRequest;

// What the kernels read of the session for the car's forces.
struct VehicleForceFacts {
    const CudaVehicleTuning* tuning = nullptr;
    const CudaTuningCurveKey* curveKeys = nullptr;
    VehicleMaterialTables materials;
};

namespace slip_response_forces_detail {

using namespace vehicle_constants;

// NaN and -0 count as non-negative.
VANTOREL_HOST_DEVICE inline float SignNonNegative(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

VANTOREL_HOST_DEVICE inline bool IsFront(const CudaWheelState& wheel)
{
    return wheel.axle == static_cast<u32>(VehicleWheelAxle::Front);
}

VANTOREL_HOST_DEVICE inline float SpeedCurve(const VehicleForceFacts& facts, CudaTuningCurveId id, float speed)
{
    return SpeedCurveValue(CurveOf(*facts.tuning, facts.curveKeys, id), speed);
}

}  // namespace slip_response_forces_detail

// The suspension's force at the wheel's force point, for a touching wheel.
VANTOREL_HOST_DEVICE inline void ApplySuspensionForce(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                      const CudaWheelState& wheel, const CudaVehicleTuning& tuning)
{
    float force = 0.0f;
    if (SuspensionForce(wheel, tuning, force)) {
        AddVehicleForce(car, body, {0.0f, force, 0.0f}, wheel.forceApplicationPoint);
    }
}

// The wheel's side direction on its contact normal, turned by the steer
// angle for a front wheel.
VANTOREL_HOST_DEVICE inline GmVec3 WheelContactSideAxis(const CudaWheelState& wheel, float visualSteerYaw)
{
    const GmVec3& n = wheel.realTime.accumulatedContactNormal;
    GmVec3 lateral = GmMath::NormalizeOr({n.y, -n.x, 0.0f}, {1.0f, 0.0f, 0.0f},
                                         slip_response_forces_detail::VectorEpsilonSquared);
    if (slip_response_forces_detail::IsFront(wheel)) {
        const float c = binary32_portable::Cos(visualSteerYaw);
        const float s = -binary32_portable::Sin(visualSteerYaw);
        lateral = {c * lateral.x, c * lateral.y, s + c * lateral.z};
    }
    return lateral;
}

// The suspension of every wheel, then the side grip and roll of a touching
// one; a grip overshoot marks the wheel slipping and raises the slip flag.
VANTOREL_HOST_DEVICE inline void ApplyWheelContactSideForce(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                            CudaWheelState& wheel, const VehicleForceFacts& facts,
                                                            const VehicleForceRequest& request, int& slipFlag)
{
    namespace d = slip_response_forces_detail;
    const CudaVehicleTuning& tuning = *facts.tuning;
    ApplySuspensionForce(car, body, wheel, tuning);
    const CudaVehicleGearedDriveTuning& geared = tuning.gearedDrive;
    CudaSimulationWheel::SRealTimeState& state = wheel.realTime;
    if (!state.contactPresent || !(geared.lateralForceScale > 0.0f)) {
        return;
    }
    const float z = request.linearSpeed.z;
    const float grip = state.slipping ? geared.slippingSideFrictionScale : 1.0f;
    const float maxSide = MaterialValuesFor(facts.materials, state.contactMaterial).w * request.slopeAdherenceA *
                          d::SpeedCurve(facts, CudaTuningCurveId::MaxSideFrictionFromSpeed, z) * grip;

    const GmVec3 lateral = WheelContactSideAxis(wheel, request.visualSteerYaw);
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
    AddVehicleCentralForce(car, body, force);
    const float roll =
        -d::SpeedCurve(facts, CudaTuningCurveId::RolloverLateralFromSpeed, z) * request.slopeAdherenceA *
        CurveValue(CurveOf(tuning, facts.curveKeys, CudaTuningCurveId::RolloverLateralCoefficientFromAngle),
                   GmMath::Abs(lateral.y));
    AddVehicleTorque(body, {force.z * roll, 0.0f, -roll * force.x});
}

// Below the reverse threshold the brake selects reverse; above it only the
// accelerator leaves it.
VANTOREL_HOST_DEVICE inline void SelectReverseGear(CudaVehicleState& car, const GmVec3& linearSpeed)
{
    namespace d = slip_response_forces_detail;
    if (car.controls.forcedLowSpeedFriction) {
        return;
    }
    const float speed = binary32_portable::Sqrt(GmMath::LengthSquared(linearSpeed));
    if (!(speed < car.reverseGearSpeedThreshold)) {
        if (car.controls.lowSpeedGateA > d::LowSpeedGateThreshold) {
            car.engine.useLowSpeedGateB = false;
        }
        return;
    }
    car.engine.useLowSpeedGateB = car.controls.lowSpeedGateB > d::LowSpeedGateThreshold;
}

struct SteeringTorque {
    bool clipped = false;
    float sideLimit = 0.0f;
    float sideRequested = 0.0f;
};

// The yaw torque of one wheel's side force, and for a front wheel the
// steering's own, ramped in up to the assist's full speed.
VANTOREL_HOST_DEVICE inline SteeringTorque ApplyWheelSteeringTorque(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                                    const CudaWheelState& wheel,
                                                                    const VehicleForceFacts& facts,
                                                                    const VehicleForceRequest& request)
{
    namespace d = slip_response_forces_detail;
    const CudaVehicleTuning& tuning = *facts.tuning;
    const CudaVehicleGearedDriveTuning& geared = tuning.gearedDrive;
    const GmVec3& v = request.linearSpeed;
    const float span = d::IsFront(wheel) ? car.gearedDrive.wheelLongitudinalSpan : -car.gearedDrive.wheelLongitudinalSpan;
    const float halfSpan = span * 0.5f;
    const float speed = binary32_portable::Sqrt(GmMath::LengthSquared(v));
    const float assistFullSpeed = tuning.steering.assistFullSpeed;
    const float ramp =
        !(assistFullSpeed < speed) ? binary32_portable::Sin((speed / assistFullSpeed) * d::HalfPi) : 1.0f;

    SteeringTorque result;
    const float maxSide = d::SpeedCurve(facts, CudaTuningCurveId::MaxSideFrictionFromSpeed, v.z) * request.materialVals.w;
    float side = -geared.lateralForceScale * 0.5f * (v.x + request.angularSpeed.y * halfSpan);
    if (maxSide < GmMath::Abs(side)) {
        result.clipped = true;
        result.sideLimit = maxSide;
        result.sideRequested = GmMath::Abs(side);
        const float blend = geared.driveSideFrictionSlipBlend;
        side = d::SignNonNegative(side) * ((1.0f - blend) * maxSide + blend * GmMath::Abs(side));
    }

    float torque = geared.sideForceToDriveTorqueScale * side;
    if (d::IsFront(wheel)) {
        const float reverseSign = car.engine.useLowSpeedGateB ? -1.0f : 1.0f;
        const float slipScale = wheel.realTime.slipping ? geared.slippingSteerTorqueScale : 1.0f;
        torque = torque - reverseSign * ramp * car.controls.currentSteering *
                              d::SpeedCurve(facts, CudaTuningCurveId::SteeringDriveTorqueFromSpeed, v.z) * slipScale;
    }
    AddVehicleTorque(body, {0.0f, torque * halfSpan, 0.0f});
    return result;
}

// The slip-response handling's forces of one force computation; waterActive
// says whether the water carries the car this step (its own forces applied
// by the caller). Returns the surface feedback of the brake.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline float ComputeSlipResponseForces(CudaVehicleState& car, CudaDynamicBodyState& body,
                                                            const VehicleForceFacts& facts,
                                                            const VehicleForceRequest& request, u32 tick,
                                                            bool waterActive, int& slipFlag)
{
    namespace d = slip_response_forces_detail;
    const CudaVehicleTuning& tuning = *facts.tuning;
    car.controls.noGroundFrictionGuard = waterActive;
    for (u32 w = 0; w < car.wheels.count; ++w) {
        ApplyWheelContactSideForce(car, body, car.wheels.values[w], facts, request, slipFlag);
    }
    if (!request.hasGroundMaterial) {
        car.slipMemory.active = false;
        return 0.0f;
    }

    SelectReverseGear(car, request.linearSpeed);
    SideForceOvershoot overshoot;
    const u32 count = car.wheels.count < CudaWheelCapacity ? car.wheels.count : CudaWheelCapacity;
    for (u32 w = 0; w < count; ++w) {
        const SteeringTorque result = ApplyWheelSteeringTorque(car, body, car.wheels.values[w], facts, request);
        if (result.clipped) {
            overshoot.limitTotal = overshoot.limitTotal + result.sideLimit;
            overshoot.requestedTotal = overshoot.requestedTotal + result.sideRequested;
            overshoot.slipSeen = 1;
        }
    }

    const VehicleMaterialValues& material = request.materialVals;
    const float z = request.linearSpeed.z;
    const SlipResponseDrive drive =
        ComputeSlipResponseDrive(car, tuning, facts.curveKeys, material, z, tick, overshoot);

    const OpposingForce opposing = OpposingLongitudinalForce(car, tuning, material, z, slipFlag);
    if (opposing.slipped) {
        for (u32 w = 0; w < car.wheels.count; ++w) {
            car.wheels.values[w].realTime.slipping = true;
        }
        overshoot.slipSeen = 1;
    }
    const float net = LimitLongitudinalForce(tuning, material, z, drive.driveForce, opposing.force);
    const float longitudinal = net * request.slopeAdherenceB;
    AddVehicleCentralForce(car, body, {0.0f, 0.0f, longitudinal});
    if (!waterActive) {
        const float cap = tuning.slipResponse.rolloverTorqueCap;
        const float limited = cap < GmMath::Abs(longitudinal) ? d::SignNonNegative(longitudinal) * cap : longitudinal;
        AddVehicleTorque(body, {-limited * tuning.slipResponse.longitudinalTorqueScale, 0.0f, 0.0f});
    }
    AddVehicleCentralForce(car, body,
                           {0.0f, 0.0f,
                            (-tuning.gearedDrive.forceZScale * request.currentForce.z) /
                                tuning.bodyAirResponse.groundedSolidFeedback1});
    car.slipMemory.active = overshoot.slipSeen != 0;
    return opposing.force;
}

}  // namespace vantorel::simulation::gpu_kernels
