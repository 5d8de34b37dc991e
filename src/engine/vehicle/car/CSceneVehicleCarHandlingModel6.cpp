/*
 * Computes the geared-drive model's forces by wrapping the car in the records, body and curves
 * adapters and running one shared step on them. Unlike model 5, it does not apply water forces
 * here: the body offers ApplyWaterForces to the step instead.
 */
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarGearedDriveAdapters.h"
#include "engine/vehicle/car/CarGearedDrive.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// Model 6 is CSceneVehicleCarHandlingModel_GearedDrive (5).

void CSceneVehicleCar::ComputeForcesModel6(const LegacyForceRequest& request, int& outSlipFlag,
                                           float& outSurfaceFeedback)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    GearedDriveRecords records(*this);
    GearedDriveBody body{*this, tuning};
    scene_vehicle_car::ComputeGearedDriveForces(records, tuning, GearedDriveCurves{tuning}, body, request,
                                                EngineTick(), outSlipFlag, outSurfaceFeedback);
}
