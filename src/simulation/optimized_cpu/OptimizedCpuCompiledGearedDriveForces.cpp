#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarGearedDriveAdapters.h"
#include "engine/vehicle/car/CarGearedDrive.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledModel6Tuning.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledVehicleCurves.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledVehicleForceApplication.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

// The geared drive's shared steps on the compiled curves and native
// kernels, with forces going straight into the single corpus. The burnouts'
// own curves are rare and read through the tuning, as the reference reads
// them.

namespace compiled_geared_drive_forces_detail {

namespace math = vantorel::simulation::native_vehicle_math;

using math::NativeArithmetic;

}  // namespace compiled_geared_drive_forces_detail

void OptimizedCpuVehicleForceAccess::ComputeModel6Compiled(
    Steps& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning, const Compiled& compiled,
    const CSceneVehicleCar::LegacyForceRequest& request, u32 tick, int& outSlipFlag, float& outSurfaceFeedback)
{
    const vantorel::simulation::OptimizedCpuCompiledModel6Tuning& model6 = *compiled.model6;
    namespace detail = compiled_geared_drive_forces_detail;

    // The speed curves every wheel reads are read once per step. The curves
    // the other models read too come from the car's shared compiled curves,
    // each read checking its own curve; the rest from the geared tuning.
    struct Curves : CSceneVehicleCar::GearedDriveCurves {
        using Shared = vantorel::simulation::OptimizedCpuCompiledVehicleCurves;
        const vantorel::simulation::OptimizedCpuCompiledModel6Tuning& compiled;
        const Shared* shared;
        compiled_vehicle_forces_detail::RememberedKilometersPerHour kmh;
        mutable compiled_vehicle_forces_detail::RememberedCurveValue maxSideFriction;
        mutable compiled_vehicle_forces_detail::RememberedCurveValue steerDriveTorque;
        float SharedCurve(Shared::Curve which, const CSceneVehicleTuningCurve& link, float speed) const
        {
            return compiled_vehicle_forces_detail::ReadSpeedCurve<false>(shared, which, link, speed, kmh);
        }
        float MaxSideFriction(float speed) const
        {
            return maxSideFriction.At(speed, [this](float v) {
                return SharedCurve(Shared::MaxSideFriction, tuning.maxSideFrictionFromSpeedCurve, v);
            });
        }
        float DamperModulation(float absorb) const
        {
            const float minimum = tuning.suspension.damperModulationMinAbsorb;
            const float maximum = tuning.suspension.damperModulationMaxAbsorb;
            const float normalised = minimum == maximum ? 0.0f : (absorb - minimum) / (maximum - minimum);
            return compiled.damperModulation.Evaluate(normalised);
        }
        float SteerDriveTorque(float speed) const
        {
            return steerDriveTorque.At(speed, [this](float v) {
                return SharedCurve(Shared::SteerDriveTorque, tuning.steering.driveTorqueFromSpeedCurve, v);
            });
        }
        float RolloverLateralFromSpeedRatio(float ratio) const
        {
            return compiled.rolloverLateralFromSpeedRatio.EvaluateSpeed(ratio);
        }
        float SlippingAccel(float speed) const
        {
            return tuning.slipResponse.slippingAccelScale
                   * SharedCurve(Shared::SlippingAcceleration, tuning.slipResponse.slippingAccelFromSpeedCurve, speed);
        }
        float Accel(float speed) const
        {
            return SharedCurve(Shared::Acceleration, tuning.slipResponse.accelFromSpeedCurve, speed);
        }
        float RearGearAccel(float speed) const { return compiled.rearGearAcceleration.EvaluateSpeed(speed); }
        float SteerSlowDown(float speed) const
        {
            return SharedCurve(Shared::SteerSlowdown, tuning.steering.slowDownFromSpeedCurve, speed);
        }
        float BurnoutRollover(float speed) const { return compiled.burnoutRollover.EvaluateSpeed(speed); }
    };
    // The front wheels' steer turn is taken once per step; forces go
    // straight into the one corpus.
    struct Body : CSceneVehicleCar::GearedDriveBody {
        // Members left to their own initialisers: a braced list had the
        // whole body cleared first.
        Body(Steps& forSteps, const CSceneVehicleCarTuning& forTuning, CHmsDyna& forDyna)
            : GearedDriveBody{forSteps.car, forTuning}, dyna(forDyna), steps(forSteps), frame(forDyna)
        {
        }
        CHmsDyna& dyna;
        KeptSteerTurn steerTurn;
        Steps& steps;
        KeptBodyFrame frame;
        compiled_vehicle_forces_detail::KeptWheelMaterial keptMaterial;
        void AddCentralForce(const GmVec3& force)
        {
            OptimizedCpuVehicleForceAccess::AddVehicleCentralForce(steps, dyna, force, frame);
        }
        void AddTorque(const GmVec3& torque) { OptimizedCpuVehicleForceAccess::AddVehicleTorque(dyna, torque, frame); }
        CSceneVehicleMaterial::SBlendableVals WheelMaterial(u32 w)
        {
            return keptMaterial.At(Wheel(w).contactMaterial,
                                   [this](EPlugSurfaceMaterialId id) { return &MaterialValsAt(id); });
        }
        void AddForceAt(u32 w, const GmVec3& force)
        {
            const GmVec3& point = steps.wheels[w].forceApplicationPoint;
            OptimizedCpuVehicleForceAccess::AddVehicleForceAt(steps, dyna, force, point, frame);
        }
        void AddSuspensionForce(u32 w)
        {
            OptimizedCpuVehicleForceAccess::AddVehicleSuspensionForce(steps, dyna, tuning, w, frame);
        }
        // The car's one corpus is located where its dynamics stand; the water
        // step right after queries the corpus's pose, as the reference's does.
        void CaptureReferenceFrame()
        {
            const CHmsDyna::CHmsStateDyna& state = dyna.CurrentState();
            steps.gearedDrive.frameIso.Set(state.rotation, state.position);
        }
        GmVec3 WheelContactSideAxis(u32 w, float steerYaw)
        {
            return scene_vehicle_car::WheelContactSideAxis<detail::NativeArithmetic>(Wheel(w), IsFrontWheel(w),
                                                                                    steerYaw, steerTurn);
        }
    };

    CSceneVehicleCar::GearedDriveRecords records(car.car);
    Body body(car, tuning, dyna);
    const Curves curves{{tuning}, model6, compiled.curves, {}, {}, {}};
    scene_vehicle_car::ComputeGearedDriveForces<detail::NativeArithmetic>(
        records, tuning, curves, body, request, tick, outSlipFlag, outSurfaceFeedback);
}
