/*
 * Gives the kernel tests static access to single steps and records of the reference car. Many
 * calls build a short-lived ForceSteps or HandlingSteps object over the car and run one method on
 * it; others call free functions with explicit records, or the car itself. Some accessors return
 * references to live records that tests write through, while contacts, air control and the linear
 * speed cap come back as copies from a runtime clone. The order of steps is up to the caller:
 * nothing here runs an earlier step first.
 */
#pragma once

#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarForceSteps.h"
#include "engine/vehicle/car/CSceneVehicleCarHandlingSteps.h"
#include "engine/vehicle/car/CarHandlingRules.h"
#include "engine/vehicle/car/CarRecordSteps.h"
#include "engine/vehicle/car/CarSlipResponseForces.h"
#include "engine/vehicle/car/CarSlopeAdherence.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// The reference car's own steps and state, for comparing the kernels' vehicle
// code with them one operation at a time: through the car's force and
// handling steps, its public records and its steps over explicit records;
// the records it gives no handle to are edited through its runtime clone.
class CudaVehicleCpuReferenceAccess {
public:
    using Wheel = CSceneVehicleCar::SSimulationWheel;
    using Clone = CSceneVehicleCar::RuntimeClone;

    static Wheel& WheelAt(CSceneVehicleCar& car, u32 index) { return car.WheelAt(index); }
    // Steps returns a temporary that is gone once this returns. The non-const reference can be
    // formed because controls is itself a reference member, so it names a record outside the
    // temporary and stays usable. The other record accessors down to SlipMemory work the same way.
    static CSceneVehicleCar::SControls& Controls(CSceneVehicleCar& car) { return Steps(car).controls; }
    static CSceneVehicleCar::SGearedDriveState& GearedDrive(CSceneVehicleCar& car) { return Steps(car).gearedDrive; }
    static CSceneVehicleCar::SEngine& Engine(CSceneVehicleCar& car) { return Steps(car).engine; }
    static CSceneVehicleCar::SFeedback& Feedback(CSceneVehicleCar& car) { return Steps(car).feedback; }
    static CSceneVehicleCar::SForceAccumulators& Accumulators(CSceneVehicleCar& car)
    {
        return Steps(car).forceAccumulators;
    }
    static CSceneVehicleCar::SSlipMemoryState& SlipMemory(CSceneVehicleCar& car) { return Handling(car).slipMemory; }
    // A copy of the value, unlike the records above; changing it does not reach the car.
    static float ReverseGearSpeedThreshold(CSceneVehicleCar& car) { return Handling(car).reverseGearSpeedThreshold; }
    // Dereferences the item's solid, so the car must have one. It hands out a mutable solid even
    // for a const car, which lets a test edit the physical parameters in place.
    static CPlugSolid& Solid(const CSceneVehicleCar& car) { return *car.HmsItem()->Solid(); }

    // Read only: the car keeps these records to itself; EditRecords changes them.
    static const CSceneVehicleCar::STurbo& Turbo(const CSceneVehicleCar& car) { return car.Turbo(); }
    // Taken from a whole clone made for this call, so the result is a snapshot: after a further
    // step the caller has to ask again.
    static CSceneVehicleCar::SContacts Contacts(const CSceneVehicleCar& car)
    {
        return car.CaptureRuntimeClone().contacts;
    }
    static CSceneVehicleCar::SAirControl AirControl(const CSceneVehicleCar& car)
    {
        return car.CaptureRuntimeClone().airControl;
    }
    static float LinearSpeedCap(const CSceneVehicleCar& car) { return car.CaptureRuntimeClone().linearSpeedCap; }
    // Runs edit on the car's clone and restores the car from it.
    template <typename Edit>
    static void EditRecords(CSceneVehicleCar& car, const Edit& edit)
    {
        // edit receives the clone by reference, and the car stays as it was until the restore, so
        // an edit that throws leaves the car untouched.
        Clone clone = car.CaptureRuntimeClone();
        edit(clone);
        car.RestoreRuntimeClone(clone);
    }

    static void WheelIntegrate(CSceneVehicleCar& car, Wheel& wheel, float dt) { Steps(car).WheelIntegrate(wheel, dt); }
    static void WheelAddForceToVehicle(CSceneVehicleCar& car, Wheel& wheel)
    {
        // The suspension step takes a wheel's index and not the wheel, so wheel has to be one of
        // this car's own.
        Handling(car).ApplySuspension(IndexOf(car, wheel));
    }
    static void EngineIntegrate(CSceneVehicleCar& car, float input, float dt) { Steps(car).EngineIntegrate(input, dt); }
    static CSceneVehicleCar::OpposingLongitudinalResult OpposingForce(
        const CSceneVehicleCar& car, const CSceneVehicleCarTuning& tuning,
        const CSceneVehicleMaterial::SBlendableVals& material, float z, int slipFlag)
    {
        // The car supplies its controls alone; tuning and material come from the caller, so a test
        // can pass a tuning other than the car's.
        return scene_vehicle_car::OpposingLongitudinalForce(car.Controls(), tuning, material, z, slipFlag);
    }
    static float LimitLongitudinalForce(const CSceneVehicleCarTuning& tuning,
                                        const CSceneVehicleMaterial::SBlendableVals& material, float z, float drive,
                                        float opposing)
    {
        // The reverse speed norm is a separate argument; it is read from the same tuning so that
        // the two cannot disagree.
        return scene_vehicle_car::LimitLongitudinalForce(tuning, tuning.gearedDrive.transmission.reverseSpeedNorm,
                                                         material, z, drive, opposing);
    }
    static scene_vehicle_car::SlipResponseDrive SlipResponseDrive(CSceneVehicleCar& car,
                                                                  const CSceneVehicleCarTuning& tuning,
                                                                  const CSceneVehicleMaterial::SBlendableVals& material,
                                                                  float z, u32 tick,
                                                                  const scene_vehicle_car::SideForceOvershoot& overshoot)
    {
        // Built here rather than through Handling, which would use the car's own tuning. This way
        // the steps, the curves and the drive all get the tuning passed in.
        CSceneVehicleCar::HandlingSteps steps(car, tuning);
        return scene_vehicle_car::ComputeSlipResponseDrive(steps, tuning, CSceneVehicleCar::HandlingSteps::Curves{tuning},
                                                           material, z, tick, overshoot);
    }
    static void GroundMaterialVals(CSceneVehicleCar& car, CSceneVehicleMaterial::SBlendableVals& out, int& hasMaterial)
    {
        Steps(car).ComputeVehicleGroundMaterialVals(out, hasMaterial);
    }
    static CSceneVehicleMaterial::SBlendableVals WheelMaterialVals(CSceneVehicleCar& car, const Wheel& wheel)
    {
        return Handling(car).WheelMaterial(IndexOf(car, wheel));
    }
    static int ScanSideSpeedKill(CSceneVehicleCar& car, int& hasSideSpeedKill)
    {
        // One call gives two answers: whether there is any wheel contact as the return value, and
        // the side speed flag through the reference. VehicleGroundTest compares both with the
        // kernels' summary as zero or non-zero.
        return Steps(car).ScanWheelSideSpeedKillContacts(hasSideSpeedKill);
    }
    static void UpdateLowSpeedFeedback(CSceneVehicleCar& car, int hasAnyContact)
    {
        // The tuning is read from the car at the call, so a test has to change it beforehand.
        // hasAnyContact is not worked out here; VehicleGroundTest passes the result of
        // ScanSideSpeedKill.
        Steps(car).UpdateLowSpeedFeedback(car.GetVehicleTuning(), hasAnyContact);
    }
    static void SlopeAdherence(const CSceneVehicleCar& car, const GmVec3& normal, float& first, float& second)
    {
        // normal is handed on as it is, without being normalised here; VehicleGroundTest passes
        // forces with components of up to 3.0e4 in size.
        scene_vehicle_car::SlopeAdherence(car.GetVehicleTuning().bodyAirResponse, normal, first, second);
    }
    static void UpdateImpactStates(CSceneVehicleCar& car) { Steps(car).UpdateImpactStates(car.GetVehicleTuning()); }
    static void SaveAndClearAccumulatedFeedback(CSceneVehicleCar& car, GmVec3& force, GmVec3& impulse)
    {
        Steps(car).SaveAndClearAccumulatedFeedback(force, impulse);
    }
    static void ClearWheelContactScratch(CSceneVehicleCar& car) { Steps(car).ClearWheelContactScratch(); }
    static void ResetPerTickContactFeedback(CSceneVehicleCar& car) { Steps(car).ResetPerTickContactFeedback(); }
    static void ProcessTurboContacts(CSceneVehicleCar& car, u32 tick)
    {
        Steps(car).ProcessTurboContacts(car.GetVehicleTuning(), tick);
    }
    static void UpdateTurbo(CSceneVehicleCar& car, u32 tick) { Steps(car).UpdateTurbo(tick); }
    static void UpdateDynaParamsForGroundContact(CSceneVehicleCar& car, int isGroundContact)
    {
        Steps(car).UpdateDynaParamsForGroundContact(car.GetVehicleTuning(), isGroundContact);
    }
    static void ComputeForcesModel5(CSceneVehicleCar& car, const CSceneVehicleCar::LegacyForceRequest& request,
                                    int& slipFlag, float& surfaceFeedback)
    {
        // Goes through the car itself instead of a steps object. slipFlag and surfaceFeedback are
        // references, so the caller sees what the model writes to them.
        car.ComputeForcesModel5(request, slipFlag, surfaceFeedback);
    }
    static void ApplyFrictionForces(CSceneVehicleCar& car, const GmVec3& speed)
    {
        Steps(car).ApplyFrictionForces(speed);
    }
    static void ClampLinearSpeed(CSceneVehicleCar& car, GmVec3& speed) { Steps(car).ClampLinearSpeed(speed); }
    static void KillSideSpeed(CSceneVehicleCar& car, bool kill, GmVec3& speed)
    {
        // The car's step takes the flag as an int, so the bool is turned into exactly 1 or 0.
        // speed is passed by reference and can be changed in place.
        Steps(car).KillSideSpeedForTaggedContact(car.GetVehicleTuning(), kill ? 1 : 0, speed);
    }
    static void ComputeAirControl(CSceneVehicleCar& car, const GmVec3& angularSpeed, u32 tick, int isGroundContact,
                                  int resetMemory)
    {
        Steps(car).ComputeAirControl(angularSpeed, tick, isGroundContact, resetMemory);
    }
    static void ApplySpecialContactResponse(CSceneVehicleCar& car, const GmVec3& currentForce, u32 tick,
                                            int isGroundContact)
    {
        Steps(car).ApplySpecialContactResponse(car.GetVehicleTuning(), currentForce, tick, isGroundContact);
    }
    static void UpdateCurrentSteering(CSceneVehicleCar& car, float dt)
    {
        Steps(car).UpdateCurrentSteering(car.GetVehicleTuning(), dt);
    }
    static int ApplyWaterForces(CSceneVehicleCar& car, const GmVec3& forceToSubtract)
    {
        return Steps(car).ApplyWaterForces(forceToSubtract);
    }
    static void CreateFakeContacts(CSceneVehicleCar& car) { Steps(car).CreateFakeContacts(); }
    // A contact on the wheel's own surface tree, sorted to the wheel as the
    // collision response sorts it.
    static void WheelAbsorbContact(CSceneVehicleCar& car, u32 wheel, CHmsPhysicalContact& contact)
    {
        // Overwrites contactTree in the caller's contact, whatever it held. A caller that reuses
        // the contact for another wheel gets that wheel's tree on the next call.
        contact.contactTree = car.WheelAt(wheel).surfaceHandler.Tree();
        car.AbsorbContact(contact);
    }

    static void UpdateWheelVisualState(CSceneVehicleCar& car, Wheel& wheel, float forward, float dt, float denominator)
    {
        // The steps object is kept in a variable because the update needs two of its records. The
        // wheel is passed separately and can be changed in place.
        CSceneVehicleCar::ForceSteps steps(car);
        scene_vehicle_car::UpdateWheelVisualState(wheel, steps.controls, steps.gearedDrive, car.GetVehicleTuning(),
                                                  forward, dt, denominator);
    }
    static float VisualSteerYaw(const CSceneVehicleCar& car, const CSceneVehicleCarTuning& tuning, const GmVec3& speed)
    {
        // The steering comes from the car and the rest from the arguments, so an edited tuning
        // takes effect because it is passed, whether or not it is the car's.
        return scene_vehicle_car::VisualSteerYaw(tuning, car.Controls().currentSteering, speed);
    }
    static void UpdateFeedbackTail(CSceneVehicleCar& car, float dt, const GmVec3& speed, const GmVec3& savedForce,
                                   const GmVec3& savedImpulse, float surfaceFeedback)
    {
        CSceneVehicleCar::ForceSteps steps(car);
        // The question is put to the car for all its wheels together, and its int answer is turned
        // into the bool that the update takes.
        const bool onRamp = car.IsAllWheelGroundContactId(SceneVehicleCarDynamics::FeedbackRampContactId) != 0;
        // The item's force is read at the call, so a test that sets a force has to do so before.
        // savedForce and savedImpulse come from the caller; nothing here saves or clears the
        // accumulated feedback.
        scene_vehicle_car::UpdateFeedbackTail(steps.feedback, steps.gearedDrive, car.GetVehicleTuning(),
                                              steps.vehicleStruct, car.HmsItem()->GetForce(), onRamp, dt, speed,
                                              savedForce, savedImpulse, surfaceFeedback);
    }

private:
    // A new object for each call; what a step changes carries over to the next call through the
    // car, not through this object.
    static CSceneVehicleCar::ForceSteps Steps(CSceneVehicleCar& car) { return CSceneVehicleCar::ForceSteps(car); }
    static CSceneVehicleCar::HandlingSteps Handling(CSceneVehicleCar& car)
    {
        // Bound to the tuning the car has at the call. A step that needs another tuning has to
        // build its HandlingSteps directly, as SlipResponseDrive does.
        return CSceneVehicleCar::HandlingSteps(car, car.GetVehicleTuning());
    }
    static u32 IndexOf(const CSceneVehicleCar& car, const Wheel& wheel)
    {
        // The distance from the first wheel, counted in whole wheels: a reference to WheelAt(2)
        // gives 2. This relies on the wheels lying in one array; for a copy of a wheel held
        // elsewhere the subtraction is undefined.
        return static_cast<u32>(&wheel - &car.WheelAt(0));
    }
};
