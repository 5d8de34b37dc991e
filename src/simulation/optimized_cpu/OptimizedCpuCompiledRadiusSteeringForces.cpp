/*
 * Runs the radius steering force pass for one car by handing the shared template
 * ComputeRadiusSteeringForces three local adapters: Records for car state, Curves for speed
 * lookups and Body for the steps that act on the car. The request goes in unchanged, and the slip
 * flag and surface feedback come back through the two output references. The adapters live on the
 * stack and refer to the car, its tuning and the dynamics object, so they must not outlive the
 * call.
 */
#include "engine/physics/dynamics/CHmsDyna.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarHandlingSteps.h"
#include "engine/vehicle/car/CarHandlingRules.h"
#include "engine/vehicle/car/CarRadiusSteering.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"
#include "simulation/optimized_cpu/OptimizedCpuCompiledVehicleForceApplication.h"
#include "simulation/optimized_cpu/OptimizedCpuNativeVehicleMath.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForceAccess.h"

// The radius steering's shared steps on the native leaves and the compiled
// curve rules, with forces going straight into the single corpus.

void OptimizedCpuVehicleForceAccess::ComputeModel4(
    Steps& car, CHmsDyna& dyna, const CSceneVehicleCarTuning& tuning, const Compiled&,
    const CSceneVehicleCar::LegacyForceRequest& request, u32, int& outSlipFlag, float& outSurfaceFeedback)
{
    using vantorel::simulation::native_vehicle_math::NativeArithmetic;
    using Material = CSceneVehicleMaterial::SBlendableVals;
    // References rather than copies, so what the shared steps write to radiusSteering or
    // slipMemory is still there after the call. Controls and engine are const here; the reverse
    // gear step reaches them through Body instead.
    struct Records {
        const CSceneVehicleCar::SControls& controls;
        const CSceneVehicleCar::SEngine& engine;
        CSceneVehicleCar::SRadiusSteeringState& radiusSteering;
        CSceneVehicleCar::SSlipMemoryState& slipMemory;
    };
    // The accel curve is read as the tuning reads it, switched to constant first.
    struct Curves {
        const CSceneVehicleCarTuning& tuning;
        float SteerRadius(float speed) const
        {
            return EvaluateSpeedCurve<true>(tuning.radiusSteering.steerRadiusFromSpeedCurve, speed);
        }
        float MaxFriction(float speed) const
        {
            return EvaluateSpeedCurve<true>(tuning.radiusSteering.maxFrictionForceFromSpeedCurve, speed);
        }
        float Accel(float speed) const { return AccelFromSpeed<true>(tuning, speed); }
    };
    // Inherits the handling state built from the car and its tuning, and adds the operations the
    // shared template calls on its body argument.
    struct Body : CSceneVehicleCar::HandlingSteps {
        Steps& steps;
        CHmsDyna& dyna;
        const CSceneVehicleCarTuning& tuning;
        // Built once from dyna when the body is constructed, then passed to each central force,
        // torque and suspension call of this pass.
        KeptBodyFrame frame;

        Body(Steps& carSteps, CHmsDyna& carDyna, const CSceneVehicleCarTuning& carTuning)
            : HandlingSteps(carSteps.car, carTuning), steps(carSteps), dyna(carDyna), tuning(carTuning), frame(carDyna)
        {
        }
        void AddCentralForce(const GmVec3& force) { AddVehicleCentralForce(steps, dyna, force, frame); }
        void AddTorque(const GmVec3& torque) { AddVehicleTorque(dyna, torque, frame); }
        // The count comes from the same steps object that the suspension calls use. Neither Wheel
        // nor AddSuspensionForce checks its index here, so w must stay below this count.
        u32 WheelCount() const { return static_cast<u32>(steps.wheels.size()); }
        CSceneVehicleCar::SSimulationWheel::SRealTimeState& Wheel(u32 w) { return WheelState(w); }
        void AddSuspensionForce(u32 w) { AddVehicleSuspensionForce(steps, dyna, tuning, w, frame); }
        void SelectReverseGear(const GmVec3& linearSpeed)
        {
            scene_vehicle_car::SelectReverseGear<NativeArithmetic>(controls, engine, reverseGearSpeedThreshold,
                                                                   linearSpeed);
        }
        float ActiveTurboScale() const { return scene_vehicle_car::ActiveTurboScale(turbo); }
        float FreeWheelingDrive(float accel) const { return scene_vehicle_car::FreeWheelingDrive(turbo, accel); }
        CSceneVehicleCar::OpposingLongitudinalResult OpposingForce(const Material& material, float z,
                                                                   int slipFlag) const
        {
            return scene_vehicle_car::OpposingLongitudinalForce(controls, tuning, material, z, slipFlag);
        }
        float LimitLongitudinalForce(const Material& material, float z, float drive, float opposing) const
        {
            return scene_vehicle_car::LimitLongitudinalForce(tuning, reverseSpeedNorm, material, z, drive, opposing);
        }
        void AddLongitudinalPitchTorque(float longitudinal)
        {
            // Nothing is returned: the shared step receives this body and applies the torque
            // through it.
            scene_vehicle_car::ApplyLongitudinalPitchTorque(*this, tuning, longitudinal);
        }
    };
    // Must come before records, which binds a reference to the slipMemory member of this body.
    Body body(car, dyna, tuning);
    Records records{car.controls, car.engine, car.radiusSteering, body.slipMemory};
    scene_vehicle_car::ComputeRadiusSteeringForces<NativeArithmetic>(records, tuning.radiusSteering, Curves{tuning},
                                                                     body, request, outSlipFlag, outSurfaceFeedback);
}
