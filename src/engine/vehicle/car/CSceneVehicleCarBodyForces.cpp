#include "engine/core/binary32/Binary32.h"
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/core/func/GmFunc.h"
#include "engine/physics/world/CHmsItem.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarRecordSteps.h"
#include "engine/vehicle/car/CarSlopeAdherence.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// The forces the car's body gets whatever its handling model: coasting
// friction, the wall slow-down, the speed cap, the side-speed kill, the
// special contact responses; and the ground values the models read.

namespace dynamics = SceneVehicleCarDynamics;

namespace scene_vehicle_car_body_forces_detail {

bool RunsSlipModels(CSceneVehicleCarHandlingModel model)
{
    return model == CSceneVehicleCarHandlingModel_SlipResponse || model == CSceneVehicleCarHandlingModel_GearedDrive;
}

constexpr u32 SpecialContactImpulseCooldownTicks = 100;

}  // namespace scene_vehicle_car_body_forces_detail

// Coasting brakes with a constant force plus linear damping, free-wheeling
// with the constant force only. A side contact with a wall slows the car,
// for the slip models through a whole window after the contact.
void CSceneVehicleCar::ApplyFrictionForces(const GmVec3& speed)
{
    using scene_vehicle_car_body_forces_detail::RunsSlipModels;
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    const bool slipModel = RunsSlipModels(tuning.handlingModel);
    if (slipModel && controls_.noGroundFrictionGuard && IsGroundContact() == 0) {
        return;
    }
    const float gate = engine_.useLowSpeedGateB ? controls_.lowSpeedGateB : controls_.lowSpeedGateA;
    const bool freeWheeling = controls_.forcedLowSpeedFriction;
    const float squared = SceneVehicleMath::LengthSquaredYXZ(speed);
    if ((gate < dynamics::ScalarEpsilon || freeWheeling) && squared > dynamics::VectorEpsilonSquared) {
        GmVec3 force = SceneVehicleMath::Scale(SceneVehicleMath::Scale(speed, 1.0f / CIsqrt(squared)),
                                               -tuning.lowSpeedFrictionMagnitude);
        if (!freeWheeling) {
            force = SceneVehicleMath::Add(SceneVehicleMath::Scale(speed, -tuning.lowSpeedLinearDamping), force);
        }
        AddVehicleCentralForce(force);
    }

    if (tuning.handlingModel < CSceneVehicleCarHandlingModel_SlipResponse) {
        if (contacts_.lateralSlowDownContactActive) {
            AddVehicleCentralForce(
                SceneVehicleMath::Scale(speed, -tuning.GetLateralContactSlowDownFromSpeed(speed.z)));
        }
        return;
    }
    if (!slipModel) {
        return;
    }
    const u32 tick = EngineTick();
    if (contacts_.lateralSlowDownContactActive) {
        contacts_.lateralSlowDownLastTick = tick;
    }
    const u32 lastTick = contacts_.lateralSlowDownLastTick;
    if (lastTick <= tick && tick - lastTick < tuning.slipResponse.lateralSlowDownTickWindow) {
        const float length = CIsqrt(squared);
        if (dynamics::ScalarEpsilon < length) {
            AddVehicleCentralForce(SceneVehicleMath::Scale(SceneVehicleMath::Scale(speed, 1.0f / length),
                                                           -tuning.M5GetLateralContactSlowDownFromSpeed(length)));
        }
    }
}

// A speed of exactly the cap is kept.
void CSceneVehicleCar::ClampLinearSpeed(GmVec3& linearSpeed)
{
    const float cap = linearSpeedCap_;
    const float capSquared = cap * cap;
    const GmVec3& v = linearSpeed;
    const float squared = v.z * v.z + (v.y * v.y + v.x * v.x);
    if (capSquared < squared && capSquared > dynamics::VectorEpsilonSquared) {
        const float scale = Binary32::FromDouble(static_cast<double>(cap) / static_cast<double>(CIsqrt(squared)));
        linearSpeed = SceneVehicleMath::Scale(linearSpeed, scale);
        SetVehicleLinearSpeed(linearSpeed);
    }
}

// Wheel 0's material counts for every touching wheel.
void CSceneVehicleCar::ComputeVehicleGroundMaterialVals(CSceneVehicleMaterial::SBlendableVals& out,
                                                        int& hasMaterial) const
{
    out = {};
    hasMaterial = 0;
    if (wheels_.empty()) {
        return;
    }
    const SSimulationWheel::SRealTimeState& first = wheels_[0].realTimeState;
    const CSceneVehicleMaterial::SBlendableVals wheel0 =
        MaterialValsFor(first.contactPresent ? first.contactMaterial : EPlugSurfaceMaterialId_Concrete);
    // Summed in a local: stores through the outputs would make every pass
    // reload the wheel array.
    CSceneVehicleMaterial::SBlendableVals sum{};
    u32 touching = 0;
    for (const SSimulationWheel& wheel : wheels_) {
        if (!wheel.realTimeState.contactPresent) {
            continue;
        }
        sum = {sum.x + wheel0.x, sum.y + wheel0.y, sum.z + wheel0.z, sum.w + wheel0.w};
        ++touching;
    }
    if (touching == 0) {
        return;
    }
    // At most a handful of wheels: the count converts exactly, so the native
    // conversion gives the same bits and raises no flag either.
    const float inverse = 1.0f / static_cast<float>(touching);
    out = {sum.x * inverse, sum.y * inverse, sum.z * inverse, sum.w * inverse};
    hasMaterial = 1;
}

// The first output scales side grip, the second the drive.
void CSceneVehicleCar::GetSlopeAdherence(const GmVec3& normal, float& outFirst, float& outSecond) const
{
    scene_vehicle_car::SlopeAdherence(GetVehicleTuning().bodyAirResponse, normal, outFirst, outSecond);
}

// The front wheels' steer angle.
float scene_vehicle_car::VisualSteerYaw(const CSceneVehicleCarTuning& tuning, float currentSteering,
                                        const GmVec3& linearSpeed)
{
    const float denominator =
        std::fabs(linearSpeed.z) * tuning.visual.wheelSpeedScale + tuning.visual.wheelSpeedBase;
    const float angle = !(denominator < dynamics::ScalarEpsilon) ? GmFunc::AsinSafe(1.0f / denominator) : 0.0f;
    return -currentSteering * angle;
}

float CSceneVehicleCar::ComputeVisualSteerYaw(const CSceneVehicleCarTuning& tuning, const GmVec3& linearSpeed) const
{
    return scene_vehicle_car::VisualSteerYaw(tuning, controls_.currentSteering, linearSpeed);
}

int CSceneVehicleCar::ScanWheelSideSpeedKillContacts(int& hasSideSpeedKillContact) const
{
    int anyContact = 0;
    for (const SSimulationWheel& wheel : wheels_) {
        if (!wheel.realTimeState.contactPresent) {
            continue;
        }
        anyContact = 1;
        if (wheel.killsLateralSpeedOnContact) {
            hasSideSpeedKillContact = 1;
        }
    }
    return anyContact;
}

// Part of the car's state; nothing in the step reads it.
void CSceneVehicleCar::UpdateLowSpeedFeedback(const CSceneVehicleCarTuning& tuning, int hasAnyContact)
{
    if (hasAnyContact == 0) {
        return;
    }
    engine_.lowSpeedFeedbackForce = (-controls_.lowSpeedGateB * engine_.lowSpeedFeedbackGateScale)
                                    - tuning.lowSpeedFrictionMagnitude * engine_.lowSpeedFeedbackFrictionScale;
}

void CSceneVehicleCar::KillSideSpeedForTaggedContact(const CSceneVehicleCarTuning& tuning,
                                                     int hasSideSpeedKillContact, GmVec3& linearSpeed)
{
    if (hasSideSpeedKillContact != 0 && tuning.gearedDrive.lateralForceScale < 0.0f) {
        linearSpeed.x = 0.0f;
        SetVehicleLinearSpeed(linearSpeed);
    }
}

// Only a car restored from a clone with a raised gate gets here: a reset
// lowers it and nothing else raises it.
void CSceneVehicleCar::ApplySpecialContactResponse(const CSceneVehicleCarTuning& tuning, const GmVec3& currentForce,
                                                   u32 tick, int isGroundContact)
{
    using scene_vehicle_car_body_forces_detail::SpecialContactImpulseCooldownTicks;
    if (!(controls_.specialContactResponseGate > dynamics::ScalarEpsilon)) {
        return;
    }
    switch (controls_.specialContactResponseMode) {
    case CSceneVehicleCarSpecialContactMode_ImpulseFromForce: {
        if (isGroundContact == 0 || !(contacts_.specialContactImpulseCooldownUntil < tick)) {
            return;
        }
        GmVec3 impulse = currentForce.Negated();
        const float squared = SceneVehicleMath::LengthSquared(impulse);
        if (squared > dynamics::VectorEpsilonSquared) {
            impulse = SceneVehicleMath::Scale(impulse, 1.0f / CIsqrt(squared));
        }
        AddVehicleImpulse(SceneVehicleMath::Scale(impulse, tuning.contactResponse.specialContactImpulseMagnitude));
        contacts_.specialContactImpulseCooldownUntil = tick + SpecialContactImpulseCooldownTicks;
        return;
    }
    case CSceneVehicleCarSpecialContactMode_SolidFeedback:
        if (CPlugSolid* solid = VehicleSolid()) {
            solid->Physical().Parameters().vehicleContactFeedbackScale =
                tuning.contactResponse.specialSolidFeedbackValue;
            HmsItem()->RefreshCorpusesFromSolid();
        }
        return;
    case CSceneVehicleCarSpecialContactMode_Turbo:
        turbo_.type = ETurboType_Direct;
        turbo_.impulseScale = tuning.turbo.impulseScaleA;
        return;
    default:
        return;
    }
}
