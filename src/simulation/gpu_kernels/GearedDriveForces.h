/*
 * Lets the engine's geared drive rule run directly on one candidate's records.
 * ComputeGearedDriveForces wraps the tuning curves in Curves and the car, body, tuning, force
 * facts and water in Body, then hands both to the rule in scene_vehicle_car. The rule asks Curves
 * for tuning values and acts through Body, whose calls land in the caller's car and body records.
 * Both adapters hold references and pointers, so the records must outlive the call.
 */
#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/vehicle/car/CarGearedDrive.h"
#include "simulation/gpu_kernels/SlipResponseForces.h"
#include "simulation/gpu_kernels/TuningCurves.h"
#include "simulation/gpu_kernels/VehicleForceApplication.h"
#include "simulation/gpu_kernels/VehicleGround.h"
#include "simulation/gpu_kernels/VehicleWater.h"
#include "simulation/gpu_kernels/WaterZone.h"
#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"
#include "simulation/gpu_layouts/CudaVehicleStateRecords.h"

// The geared drive's forces, burnouts included, over the candidate's
// vehicle and body.
namespace vantorel::simulation::gpu_kernels {

namespace geared_drive_forces_detail {

struct Curves {
    const CudaVehicleTuning& tuning;
    const CudaTuningCurveKey* keys;
    VANTOREL_HOST_DEVICE TuningCurveView Of(CudaTuningCurveId id) const { return CurveOf(tuning, keys, id); }
    // For curves looked up by speed. A curve with another kind of argument goes through CurveValue
    // with Of(id), which takes the argument as given.
    VANTOREL_HOST_DEVICE float AtSpeed(CudaTuningCurveId id, float speed) const { return SpeedCurveValue(Of(id), speed); }

    VANTOREL_HOST_DEVICE float MaxSideFriction(float speed) const
    {
        return AtSpeed(CudaTuningCurveId::MaxSideFrictionFromSpeed, speed);
    }
    VANTOREL_HOST_DEVICE float DamperModulation(float absorb) const
    {
        const float minimum = tuning.suspension.damperModulationMinAbsorb;
        const float maximum = tuning.suspension.damperModulationMaxAbsorb;
        // Equal limits would divide by zero, so they read the curve at 0. Otherwise the absorb
        // value becomes its fraction of the range: limits 2 and 6 with absorb 3 give 0.25. Nothing
        // is clamped here, so absorb 8 gives 1.5 and the curve lookup has to deal with it.
        const float normalised = minimum == maximum ? 0.0f : (absorb - minimum) / (maximum - minimum);
        return CurveValue(Of(CudaTuningCurveId::SuspensionDamperAbsorbModulation), normalised);
    }
    VANTOREL_HOST_DEVICE float SteerDriveTorque(float speed) const
    {
        return AtSpeed(CudaTuningCurveId::SteeringDriveTorqueFromSpeed, speed);
    }
    VANTOREL_HOST_DEVICE float RolloverLateralFromSpeedRatio(float ratio) const
    {
        // The ratio takes the same path as a speed, so whatever SpeedCurveValue does to its
        // argument is done to the ratio too. Changing this to CurveValue could change the result.
        return AtSpeed(CudaTuningCurveId::BurnoutRolloverLateralFromSpeedRatio, ratio);
    }
    VANTOREL_HOST_DEVICE float SlippingAccel(float speed) const
    {
        // The scale multiplies the curve's value, not the speed: scale 2 and a curve value of 8
        // give 16. Accel below has no such factor.
        return tuning.slipResponse.slippingAccelScale * AtSpeed(CudaTuningCurveId::SlipResponseSlippingAccelFromSpeed, speed);
    }
    VANTOREL_HOST_DEVICE float Accel(float speed) const
    {
        return AtSpeed(CudaTuningCurveId::SlipResponseAccelFromSpeed, speed);
    }
    VANTOREL_HOST_DEVICE float RearGearAccel(float speed) const
    {
        return AtSpeed(CudaTuningCurveId::ReverseGearAccelFromSpeed, speed);
    }
    VANTOREL_HOST_DEVICE float SteerSlowDown(float speed) const
    {
        return AtSpeed(CudaTuningCurveId::SteerSlowDownFromSpeed, speed);
    }
    VANTOREL_HOST_DEVICE float BurnoutRollover(float speed) const
    {
        return AtSpeed(CudaTuningCurveId::BurnoutRolloverFromSpeed, speed);
    }
    VANTOREL_HOST_DEVICE float BurnoutRadius(float speed) const
    {
        return AtSpeed(CudaTuningCurveId::BurnoutRadiusFromSpeed, speed);
    }
    VANTOREL_HOST_DEVICE float LateralSpeedFromBurnoutRadius(float radius) const
    {
        // Here the radius is the raw curve argument and the speed is the result, so the conversion
        // is applied after the lookup instead of before it.
        return MetresPerSecond(CurveValue(Of(CudaTuningCurveId::BurnoutLateralSpeedFromRadius), radius));
    }
    VANTOREL_HOST_DEVICE float DonutRollover(float speed) const
    {
        return AtSpeed(CudaTuningCurveId::DonutRolloverFromSpeed, speed);
    }
};

// An aggregate filled in member order, so reordering the fields changes what the braces in
// ComputeGearedDriveForces bind. The wheel index w is not checked in these methods and must stay
// below WheelCount().
struct Body {
    CudaVehicleState& car;
    CudaDynamicBodyState& body;
    const CudaVehicleTuning& tuning;
    const VehicleForceFacts& vehicle;
    const WaterZone& water;

    VANTOREL_HOST_DEVICE void AddCentralForce(const GmVec3& force) { AddVehicleCentralForce(car, body, force); }
    VANTOREL_HOST_DEVICE void AddTorque(const GmVec3& torque) { AddVehicleTorque(body, torque); }
    VANTOREL_HOST_DEVICE void AddForceAt(u32 w, const GmVec3& force)
    {
        // The point is read from the wheel's record at the moment of the call, so it must be up to
        // date before a force is added.
        AddVehicleForce(car, body, force, car.wheels.values[w].forceApplicationPoint);
    }
    VANTOREL_HOST_DEVICE u32 WheelCount() const { return car.wheels.count; }
    VANTOREL_HOST_DEVICE CudaSimulationWheel::SRealTimeState& Wheel(u32 w) { return car.wheels.values[w].realTime; }
    VANTOREL_HOST_DEVICE const CudaSimulationWheel::SRealTimeState& Wheel(u32 w) const
    {
        return car.wheels.values[w].realTime;
    }
    VANTOREL_HOST_DEVICE bool IsFrontWheel(u32 w) const
    {
        return car.wheels.values[w].axle == static_cast<u32>(VehicleWheelAxle::Front);
    }
    VANTOREL_HOST_DEVICE void AddSuspensionForce(u32 w) { ApplySuspensionForce(car, body, car.wheels.values[w], tuning); }
    VANTOREL_HOST_DEVICE VehicleMaterialValues WheelMaterial(u32 w) const
    {
        return MaterialValuesFor(vehicle.materials, car.wheels.values[w].realTime.contactMaterial);
    }
    VANTOREL_HOST_DEVICE GmVec3 WheelContactSideAxis(u32 w, float steerYaw) const
    {
        return scene_vehicle_car::WheelContactSideAxis(car.wheels.values[w].realTime, IsFrontWheel(w), steerYaw);
    }
    // Stores the pose the body has now. Later changes to the body reach frameIso only through
    // another call.
    VANTOREL_HOST_DEVICE void CaptureReferenceFrame() { car.gearedDrive.frameIso = BodyPose(body); }
    VANTOREL_HOST_DEVICE bool ApplyWaterForces(const GmVec3& forceToSubtract)
    {
        // The namespace is spelled out because the plain name would find this member, which hides
        // the free function. The same holds for the scene_vehicle_car calls of equal name in this
        // struct.
        return gpu_kernels::ApplyWaterForces(car, body, tuning, vehicle.curveKeys, water, forceToSubtract);
    }
    VANTOREL_HOST_DEVICE void UpdateSlipMemory(u32 tick, int slipSeen)
    {
        scene_vehicle_car::UpdateSlipMemory(car.slipMemory, tick, slipSeen);
    }
    // Reads the slip memory that UpdateSlipMemory is given to change, so swapping the two calls
    // within a tick can change the blend.
    VANTOREL_HOST_DEVICE float SlipAccelerationBlend(u32 tick, float limitTotal, float requestedTotal) const
    {
        return scene_vehicle_car::SlipAccelerationBlend(car.slipMemory, tuning.gearedDrive.scalars.slipRatioScale, tick, limitTotal,
                                                        requestedTotal);
    }
    VANTOREL_HOST_DEVICE GmVec3 BodyCenterOfMass() const { return body.physicalParameters.localCenterOfMass; }
    VANTOREL_HOST_DEVICE const GmBoxAligned& WaterBoxLocal() const { return car.water.boxLocal; }
};

}  // namespace geared_drive_forces_detail

// The surface feedback of the step is returned.
VANTOREL_SHARED_DEVICE_BODY VANTOREL_HOST_DEVICE inline float
ComputeGearedDriveForces(CudaVehicleState& car, CudaDynamicBodyState& body, const VehicleForceFacts& facts,
                         const WaterZone& water, const VehicleForceRequest& request, u32 tick, int& slipFlag)
{
    namespace d = geared_drive_forces_detail;
    // The tuning pointer is dereferenced without a check and must not be null.
    const CudaVehicleTuning& tuning = *facts.tuning;
    d::Body target{car, body, tuning, facts, water};
    float surfaceFeedback = 0.0f;
    // The car is passed directly and also inside target. Both name the same record, so a write
    // through one is seen through the other.
    scene_vehicle_car::ComputeGearedDriveForces(car, tuning, d::Curves{tuning, facts.curveKeys}, target, request, tick,
                                                slipFlag, surfaceFeedback);
    return surfaceFeedback;
}

}  // namespace vantorel::simulation::gpu_kernels
