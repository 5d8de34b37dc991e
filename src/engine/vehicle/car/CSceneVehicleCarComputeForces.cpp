#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// The car's force hook. The physics has set the body's force to scaled
// gravity plus damping and its torque to the angular damping; the car adds
// its own before the body is integrated. Contacts read here are those of
// the previous step's collision response.
void CSceneVehicleCar::ComputeForces(float dt)
{
    GmVec3 savedForce;
    GmVec3 savedImpulse;
    SaveAndClearAccumulatedFeedback(savedForce, savedImpulse);
    if (integration_.speedBlocked || integration_.speedBlockedSecondary || !HasWaterBox()) {
        SetZeroDynamics();
        return;
    }
    CreateFakeContacts();
    IntegrateVehicle(dt);

    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    const u32 tick = EngineTick();
    const int isGroundContact = IsGroundContact();
    UpdateDynaParamsForGroundContact(tuning, isGroundContact);
    CHmsItem* body = HmsItem();
    if (!integration_.integrateWheels || body == nullptr) {
        return;
    }

    const CHmsItem& item = *body;
    LegacyForceRequest request;
    request.dt = dt;
    request.linearSpeed = item.GetLinearSpeed();
    float surfaceFeedback = 0.0f;
    if (integration_.zeroHorizontalSpeed) {
        request.linearSpeed.x = 0.0f;
        request.linearSpeed.z = 0.0f;
        SetVehicleLinearSpeed(request.linearSpeed);
    } else {
        request.angularSpeed = item.GetAngularSpeed();
        request.currentForce = item.GetForce();
        engine_.lowSpeedFeedbackForce = 0.0f;
        ApplyFrictionForces(request.linearSpeed);
        ClampLinearSpeed(request.linearSpeed);
        int hasGroundMaterial = 0;
        ComputeVehicleGroundMaterialVals(request.materialVals, hasGroundMaterial);
        request.hasGroundMaterial = hasGroundMaterial != 0;
        GetSlopeAdherence(request.currentForce, request.slopeAdherenceA, request.slopeAdherenceB);
        request.visualSteerYaw = ComputeVisualSteerYaw(tuning, request.linearSpeed);
        gearedDrive_.localSpeed = request.linearSpeed;
        int modelSlipFlag = 0;
        ComputeSelectedHandlingForces(tuning, request, modelSlipFlag, surfaceFeedback);

        int hasSideSpeedKillContact = 0;
        const int hasAnyContact = ScanWheelSideSpeedKillContacts(hasSideSpeedKillContact);
        UpdateLowSpeedFeedback(tuning, hasAnyContact);
        KillSideSpeedForTaggedContact(tuning, hasSideSpeedKillContact, request.linearSpeed);
        // A tagged contact resets the air-control memory.
        ComputeAirControl(request.angularSpeed, tick, isGroundContact, hasSideSpeedKillContact);
        ApplySpecialContactResponse(tuning, request.currentForce, tick, isGroundContact);
        UpdateImpactStates(tuning);
        lastComputeForcesTick_ = tick;
        ProcessTurboContacts(tuning, tick);
        UpdateTurbo(tick);
        OtherVehicleForces();
    }
    UpdateFeedbackTail(tuning, dt, request.linearSpeed, savedForce, savedImpulse, surfaceFeedback);
    ClearWheelContactScratch();
    ResetPerTickContactFeedback();
}

u32 CSceneVehicleCar::EngineTick()
{
    const CMwCmdBufferCore* core = CMwCmdBufferCore::Current();
    return core != nullptr ? core->Timer().GetTickTime() : 0;
}

void CSceneVehicleCar::SetZeroDynamics()
{
    if (CHmsItem* item = HmsItem()) {
        item->SetLinearSpeed(GmVec3::Zero());
        item->SetAngularSpeed(GmVec3::Zero());
        item->SetForce(GmVec3::Zero());
        item->SetTorque(GmVec3::Zero());
    }
}

// Acts from the next physics step on: the physics scales gravity by the
// feedback scale and damps by the fluid friction.
void CSceneVehicleCar::UpdateDynaParamsForGroundContact(const CSceneVehicleCarTuning& tuning, int isGroundContact)
{
    // Runs on every force computation: the item is looked up once.
    CHmsItem* item = HmsItem();
    CPlugSolid* solid = item != nullptr ? item->Solid() : nullptr;
    if (solid == nullptr) {
        return;
    }
    const CSceneVehicleCarTuningBodyAirResponse& air = tuning.bodyAirResponse;
    CPlugPhysicalParameters& parameters = solid->Physical().Parameters();
    parameters.vehicleContactFeedbackScale =
        isGroundContact != 0 ? air.groundedSolidFeedback1 : air.airborneSolidFeedback1;
    parameters.linearFluidFriction = isGroundContact != 0 ? 0.0f : air.airborneSolidFeedback0;
    item->RefreshCorpusesFromSolid();
}
