/*
 * Looks up surface materials for the wheels and forwards slip bookkeeping, wheel axes and pedal
 * tests to shared functions. A material lookup runs from surface id through the remap to the
 * material container, and the value getters turn a failed lookup into a default record so callers
 * need no null check. Slip history lives in slipMemory_: UpdateSlipMemory writes it and
 * ComputeSlipAccelerationBlend reads it, so the order of those two calls within a tick affects the
 * blend.
 */
#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarGearedDriveAdapters.h"
#include "engine/vehicle/car/CarGearedDrive.h"
#include "engine/vehicle/car/CarHandlingRules.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// The pieces every handling model reads: wheel materials, slip bookkeeping,
// wheel geometry and pedals.

const CSceneVehicleMaterial* CSceneVehicleCar::GetWheelMaterial(const SSimulationWheel& wheel) const
{
    // The result can be null, since it comes straight from VehicleMaterialFor; WheelMaterialVals
    // is the variant that needs no check.
    return VehicleMaterialFor(wheel.realTimeState.contactMaterial);
}

const CSceneVehicleMaterial* CSceneVehicleCar::VehicleMaterialFor(EPlugSurfaceMaterialId materialId) const
{
    const CSceneVehicleMaterialContainer* container = MaterialContainer();
    // Without a container there is nothing to look up, and null tells the value getters below to
    // use their default record.
    if (container == nullptr) {
        return nullptr;
    }
    // The surface id is not the container index: it goes through the car's remap first, so two
    // surfaces may share one vehicle material.
    return container->MaterialAt(MaterialRemapAt(materialId));
}

const CSceneVehicleMaterial::SBlendableVals& CSceneVehicleCar::MaterialValsAt(EPlugSurfaceMaterialId materialId) const
{
    // Static because the method returns a reference: a local default would be gone by the time the
    // caller read it.
    static constexpr CSceneVehicleMaterial::SBlendableVals None{};
    const CSceneVehicleMaterial* material = VehicleMaterialFor(materialId);
    return material != nullptr ? material->blendableVals : None;
}

CSceneVehicleMaterial::SBlendableVals CSceneVehicleCar::MaterialValsFor(EPlugSurfaceMaterialId materialId) const
{
    const CSceneVehicleMaterial* material = VehicleMaterialFor(materialId);
    // Returns by value, so the result stays usable even if the material later changes or goes
    // away, at the cost of a copy.
    return material != nullptr ? material->blendableVals : CSceneVehicleMaterial::SBlendableVals{};
}

CSceneVehicleMaterial::SBlendableVals CSceneVehicleCar::WheelMaterialVals(const SSimulationWheel& wheel) const
{
    return MaterialValsFor(wheel.realTimeState.contactMaterial);
}

int CSceneVehicleCar::AllWheelsContactMaterial(EPlugSurfaceMaterialId materialId) const
{
    // The read-only wheel view is enough here, which lets this method stay const; GearedDriveBody
    // would need a non-const car.
    return scene_vehicle_car::AllWheelsContactMaterial(GearedDriveWheels{wheels_}, materialId) ? 1 : 0;
}

void CSceneVehicleCar::MarkAllWheelsSlipping()
{
    // Needs the writable body adapter because the shared step changes the wheels' real-time state.
    GearedDriveBody body{*this, GetVehicleTuning()};
    scene_vehicle_car::MarkAllWheelsSlipping(body);
}

float CSceneVehicleCar::ComputeSlippingWheelDriveScale(const CSceneVehicleCarTuning& tuning) const
{
    return scene_vehicle_car::SlippingWheelDriveScale(tuning.gearedDrive, GearedDriveWheels{wheels_});
}

void CSceneVehicleCar::UpdateSlipMemory(u32 tick, int slipSeen)
{
    scene_vehicle_car::UpdateSlipMemory(slipMemory_, tick, slipSeen);
}

float CSceneVehicleCar::ComputeSlipAccelerationBlend(const CSceneVehicleCarTuning& tuning, u32 tick, float limitTotal,
                                                     float requestedTotal) const
{
    // Reads the slip memory without changing it, so asking for the blend twice in one tick gives
    // the same answer for the same totals.
    return scene_vehicle_car::SlipAccelerationBlend(slipMemory_, tuning.gearedDrive.slipRatioScale, tick, limitTotal,
                                                    requestedTotal);
}

GmVec3 CSceneVehicleCar::WheelContactSideAxis(const SSimulationWheel& wheel, float visualSteerYaw)
{
    return scene_vehicle_car::WheelContactSideAxis(wheel.realTimeState, wheel.IsFront(), visualSteerYaw);
}

// Half the wheelbase, towards the front for a front wheel.
float CSceneVehicleCar::HalfWheelSpan(const SSimulationWheel& wheel) const
{
    // With a span of 2.6, a front wheel gives 1.3 and a rear wheel -1.3. While the span is still
    // at its default of 0, both give 0.
    const float span = wheel.IsFront() ? gearedDrive_.wheelLongitudinalSpan : -gearedDrive_.wheelLongitudinalSpan;
    return span * 0.5f;
}

bool CSceneVehicleCar::IsPedalPressed(float pedal)
{
    return scene_vehicle_car::IsPedalPressed(pedal);
}
