/*
 * Connects the car to the shared burnout steps: each method passes on the geared drive state, the
 * burnout tuning and the tick or speeds the step needs. The steps that act on the body also get an
 * adapter made for the call, while the fades and the exit acceleration work from state and tuning
 * alone.
 */
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarGearedDriveAdapters.h"
#include "engine/vehicle/car/CarBurnout.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// The geared drive's burnouts on the shared steps.

void CSceneVehicleCar::CaptureBurnoutReferenceFrame()
{
    // Without a corpus the last captured pose stays. The circular burnout uses this pose to bring
    // the burnout centre into car space, so it has to be captured before those forces are
    // computed.
    if (CHmsCorpus* corpus = VehicleCorpus()) {
        gearedDrive_.frameIso = corpus->LocationIso();
    }
}

GmVec3 CSceneVehicleCar::BodyCenterOfMass() const
{
    const CPlugSolid* solid = VehicleSolid();
    // A car without a solid uses its local origin.
    return solid != nullptr ? solid->Physical().Parameters().localCenterOfMass : GmVec3::Zero();
}

int CSceneVehicleCar::AdvanceBurnoutPhases(const CSceneVehicleCarTuning& tuning, u32 tick)
{
    GearedDriveBody body{*this, tuning};
    return scene_vehicle_car::AdvanceBurnoutPhases(gearedDrive_, tuning.gearedDrive.burnout, body, tick);
}

float CSceneVehicleCar::BurnoutDriveFade(const CSceneVehicleCarTuning& tuning, u32 tick) const
{
    return scene_vehicle_car::BurnoutDriveFade(gearedDrive_, tuning.gearedDrive.burnout, tick);
}

float CSceneVehicleCar::BurnoutSideForceFade(const CSceneVehicleCarTuning& tuning, u32 tick) const
{
    return scene_vehicle_car::BurnoutSideForceFade(gearedDrive_, tuning.gearedDrive.burnout, tick);
}

float CSceneVehicleCar::BurnoutExitAcceleration(const CSceneVehicleCarTuning& tuning, u32 tick) const
{
    return scene_vehicle_car::BurnoutExitAcceleration(gearedDrive_, tuning.gearedDrive.burnout, tick);
}

void CSceneVehicleCar::EnterCircularBurnout(const CSceneVehicleCarTuning& tuning, const GmVec3& linearSpeed,
                                            float visualSteerYaw)
{
    GearedDriveBody body{*this, tuning};
    // The curves wrapper gives the shared step access to the tuning without tying it to the car
    // class.
    scene_vehicle_car::EnterCircularBurnout(gearedDrive_, tuning.gearedDrive.burnout, GearedDriveCurves{tuning}, body,
                                            linearSpeed, visualSteerYaw);
}
