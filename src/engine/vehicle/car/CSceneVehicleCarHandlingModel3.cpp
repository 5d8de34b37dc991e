/*
 * Computes the forces of the default handling model by presenting the car to a shared step through
 * two local adapters. Curves maps a speed to the tuning's accessors, and Car forwards suspension,
 * wheel forces, gear choice, force limits and body forces to the car's methods. Results leave
 * through the forces added to the car and through the slip flag and surface feedback references.
 */
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarStandardLateralForces.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// Model 3 is CSceneVehicleCarHandlingModel_Standard (0) and _Lateral (1),
// and the default for any value no other model takes.

void CSceneVehicleCar::ComputeForcesModel3(const LegacyForceRequest& request, int& outSlipFlag,
                                           float& outSurfaceFeedback)
{
    struct Curves {
        const CSceneVehicleCarTuning& tuning;
        // The two wheel methods in Car build a HandlingSteps with its own Curves, so a change made
        // to this struct does not reach them.
        float Accel(float z) const { return tuning.GetAccelFromSpeed(z); }
        float MaxSideFriction(float z) const { return tuning.GetMaxSideFrictionFromSpeed(z); }
        float SteerSlowDown(float z) const { return tuning.GetSteerSlowDownFromSpeed(z); }
    };
    struct Car {
        CSceneVehicleCar& car;
        const CSceneVehicleCarTuning& tuning;
        SControls& controls;
        // Const here, yet SelectReverseGear passes the same engine record to the shared rule
        // through the car. Being a reference, it shows the current values after that call.
        const SEngine& engine;

        u32 WheelCount() const { return static_cast<u32>(car.wheels_.size()); }
        void AddSuspensionForce(u32 w) { car.WheelAddForceToVehicle(car.wheels_[w]); }
        void ApplyWheelContactSideForce(u32 w, const LegacyForceRequest& request, int& slipFlag)
        {
            car.ApplyWheelContactSideForce(tuning, car.wheels_[w], request, slipFlag);
        }
        void SelectReverseGear(const GmVec3& linearSpeed) { car.SelectReverseGear(linearSpeed); }
        void ApplyWheelSteeringTorque(u32 w, const LegacyForceRequest& request)
        {
            // The returned clip flag, limit and request are dropped, so this model's step gets no
            // slip information from the steering torque.
            car.ApplyWheelSteeringTorque(tuning, car.wheels_[w], request);
        }
        float ActiveTurboScale() const { return car.ActiveTurboScale(); }
        float FreeWheelingDrive(float accel) const { return car.FreeWheelingDrive(accel); }
        OpposingLongitudinalResult OpposingForce(const CSceneVehicleMaterial::SBlendableVals& material, float z,
                                                 int slipFlag) const
        {
            return car.ComputeLegacyOpposingForce(tuning, material, z, slipFlag);
        }
        void MarkAllWheelsSlipping() { car.MarkAllWheelsSlipping(); }
        float LimitLongitudinalForce(const CSceneVehicleMaterial::SBlendableVals& material, float z, float drive,
                                     float opposing) const
        {
            // The class name is needed: an unqualified call would find this struct's own
            // four-argument method and fail to compile.
            return CSceneVehicleCar::LimitLongitudinalForce(tuning, material, z, drive, opposing);
        }
        void AddCentralForce(const GmVec3& force) { car.AddVehicleCentralForce(force); }
        void AddTorque(const GmVec3& torque) { car.AddVehicleTorque(torque); }
    };
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    Car car{*this, tuning, controls_, engine_};
    scene_vehicle_car::ComputeStandardLateralForces(car, tuning, Curves{tuning}, request, outSlipFlag,
                                                    outSurfaceFeedback);
}
