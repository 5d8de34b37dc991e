#include "engine/core/binary32/ElementaryFunctions.h"
#include "engine/vehicle/CSceneVehicleMaterial.h"
#include "engine/vehicle/SceneVehicleMath.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarGearedDriveAdapters.h"
#include "engine/vehicle/car/CarGearedDrive.h"
#include "engine/vehicle/car/SceneVehicleCarDynamics.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

#include <cmath>

// The pieces every handling model reads: wheel materials, slip bookkeeping,
// wheel geometry and pedals.

const CSceneVehicleMaterial* CSceneVehicleCar::GetWheelMaterial(const SSimulationWheel& wheel) const
{
    return VehicleMaterialFor(wheel.realTimeState.contactMaterial);
}

const CSceneVehicleMaterial* CSceneVehicleCar::VehicleMaterialFor(EPlugSurfaceMaterialId materialId) const
{
    const CSceneVehicleMaterialContainer* container = MaterialContainer();
    if (container == nullptr) {
        return nullptr;
    }
    return container->MaterialAt(MaterialRemapAt(materialId));
}

CSceneVehicleMaterial::SBlendableVals CSceneVehicleCar::MaterialValsFor(EPlugSurfaceMaterialId materialId) const
{
    const CSceneVehicleMaterial* material = VehicleMaterialFor(materialId);
    return material != nullptr ? material->blendableVals : CSceneVehicleMaterial::SBlendableVals{};
}

CSceneVehicleMaterial::SBlendableVals CSceneVehicleCar::WheelMaterialVals(const SSimulationWheel& wheel) const
{
    return MaterialValsFor(wheel.realTimeState.contactMaterial);
}

int CSceneVehicleCar::AllWheelsContactMaterial(EPlugSurfaceMaterialId materialId) const
{
    return scene_vehicle_car::AllWheelsContactMaterial(GearedDriveWheels{wheels_}, materialId) ? 1 : 0;
}

void CSceneVehicleCar::MarkAllWheelsSlipping()
{
    GearedDriveBody body{*this, GetVehicleTuning()};
    scene_vehicle_car::MarkAllWheelsSlipping(body);
}

float CSceneVehicleCar::ComputeSlippingWheelDriveScale(const CSceneVehicleCarTuning& tuning) const
{
    return scene_vehicle_car::SlippingWheelDriveScale(tuning.gearedDrive, GearedDriveWheels{wheels_});
}

// Whether the slip is active is the models' to say, at the end of their step.
void CSceneVehicleCar::UpdateSlipMemory(u32 tick, int slipSeen)
{
    if (slipSeen == 0) {
        return;
    }
    slipMemory_.lastTick = tick;
    if (!slipMemory_.active) {
        slipMemory_.startTick = tick;
    }
    slipMemory_.elapsedTicks = tick - slipMemory_.startTick;
}

// 1 is full grip acceleration, 0 full slipping acceleration.
float CSceneVehicleCar::ComputeSlipAccelerationBlend(const CSceneVehicleCarTuning& tuning, u32 tick, float limitTotal,
                                                     float requestedTotal) const
{
    if (tick != slipMemory_.lastTick || !(limitTotal > SceneVehicleCarDynamics::ScalarEpsilon)) {
        return 1.0f;
    }
    const float slip = ((requestedTotal - limitTotal) / limitTotal) / tuning.gearedDrive.slipRatioScale;
    return 1.0f - SceneVehicleCarDynamics::ClampZeroOne(slip);
}

GmVec3 CSceneVehicleCar::WheelContactSideAxis(const SSimulationWheel& wheel, float visualSteerYaw)
{
    const GmVec3& n = wheel.realTimeState.accumulatedContactNormal;
    GmVec3 lateral = SceneVehicleMath::NormalizeOr({n.y, -n.x, 0.0f}, {1.0f, 0.0f, 0.0f},
                                                   SceneVehicleCarDynamics::VectorEpsilonSquared);
    if (wheel.IsFront()) {
        const float c = CIcos(visualSteerYaw);
        const float s = -CIsin(visualSteerYaw);
        lateral = {c * lateral.x, c * lateral.y, s + c * lateral.z};
    }
    return lateral;
}

// Half the wheelbase, towards the front for a front wheel.
float CSceneVehicleCar::HalfWheelSpan(const SSimulationWheel& wheel) const
{
    const float span = wheel.IsFront() ? gearedDrive_.wheelLongitudinalSpan : -gearedDrive_.wheelLongitudinalSpan;
    return span * 0.5f;
}

bool CSceneVehicleCar::IsPedalPressed(float pedal)
{
    return pedal > SceneVehicleCarDynamics::LowSpeedGateThreshold;
}
