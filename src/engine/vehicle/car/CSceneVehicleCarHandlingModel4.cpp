/*
 * Computes the radius-steering model's forces by giving a shared step the car's records, its
 * curves and a body to act on. The step keeps its phase and angle in the car's radiusSteering_
 * record and its slip history in slipMemory_, so both carry over from one computation to the next.
 * Forces go to the car through Body, while the slip flag and feedback return through the two
 * references.
 */
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarRadiusSteering.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// Model 4 is CSceneVehicleCarHandlingModel_RadiusSteering (3).

void CSceneVehicleCar::ComputeForcesModel4(const LegacyForceRequest& request, int& outSlipFlag,
                                           float& outSurfaceFeedback)
{
    struct Records {
        // Controls and engine are const while the two records below are writable, which limits
        // what the step can change directly to its own steering and slip history.
        const SControls& controls;
        const SEngine& engine;
        SRadiusSteeringState& radiusSteering;
        SSlipMemoryState& slipMemory;
    };
    struct Curves {
        const CSceneVehicleCarTuning& tuning;
        float SteerRadius(float speed) const { return tuning.M4GetSteerRadiusFromSpeed(speed); }
        float MaxFriction(float speed) const { return tuning.M4GetMaxFrictionForceFromSpeed(speed); }
        // Uses the same acceleration accessor as model 3, not the M5 one used by models 5 and 6,
        // so tuning that curve affects models 3 and 4 together.
        float Accel(float speed) const { return tuning.GetAccelFromSpeed(speed); }
    };
    struct Body {
        CSceneVehicleCar& car;
        const CSceneVehicleCarTuning& tuning;
        void AddCentralForce(const GmVec3& force) { car.AddVehicleCentralForce(force); }
        void AddTorque(const GmVec3& torque) { car.AddVehicleTorque(torque); }
        u32 WheelCount() const { return static_cast<u32>(car.wheels_.size()); }
        SSimulationWheel::SRealTimeState& Wheel(u32 w) { return car.wheels_[w].realTimeState; }
        void AddSuspensionForce(u32 w) { car.WheelAddForceToVehicle(car.wheels_[w]); }
        // Hands the car's controls and engine to the shared rule, past the const references in
        // Records. A gear value copied before this call may be out of date after it.
        void SelectReverseGear(const GmVec3& speed) { car.SelectReverseGear(speed); }
        float ActiveTurboScale() const { return car.ActiveTurboScale(); }
        float FreeWheelingDrive(float accel) const { return car.FreeWheelingDrive(accel); }
        OpposingLongitudinalResult OpposingForce(const CSceneVehicleMaterial::SBlendableVals& material,
                                                 float forwardSpeed, int slipFlag) const
        {
            return car.ComputeLegacyOpposingForce(tuning, material, forwardSpeed, slipFlag);
        }
        float LimitLongitudinalForce(const CSceneVehicleMaterial::SBlendableVals& material, float forwardSpeed,
                                     float drive, float opposing) const
        {
            return car.LimitLongitudinalForce(tuning, material, forwardSpeed, drive, opposing);
        }
        // Goes through the car, which builds a HandlingSteps for this one torque, so the step
        // needs no access to the wheel span itself.
        void AddLongitudinalPitchTorque(float longitudinal) { car.ApplyLongitudinalPitchTorque(tuning, longitudinal); }
    };
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    // The braces fill Records in declaration order, so reordering its members means reordering
    // this list too.
    Records records{controls_, engine_, radiusSteering_, slipMemory_};
    Body body{*this, tuning};
    scene_vehicle_car::ComputeRadiusSteeringForces(records, tuning.radiusSteering, Curves{tuning}, body, request,
                                                   outSlipFlag, outSurfaceFeedback);
}
