/*
 * Advances the engine for the geared-drive model by handing the car's records, the input tuning
 * and a small per-gear view of the tuning to a shared step. EngineIntegrate calls it after
 * counting down the shift cooldown, so blocked already reflects this tick's value.
 */
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarGearedDriveAdapters.h"
#include "engine/vehicle/car/CarGearedEngine.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

void CSceneVehicleCar::IntegrateGearedEngine(const CSceneVehicleCarTuning& tuning, float dt, bool inputActive,
                                             bool blocked)
{
    struct Gears {
        const CSceneVehicleCarTuning& tuning;
        float GearRatio(s32 gear) const { return tuning.GearRatio(gear); }
        float UpshiftThreshold(s32 gear) const { return tuning.UpshiftThreshold(gear); }
        float DownshiftThreshold(s32 gear) const { return tuning.DownshiftThreshold(gear); }
    };
    // The records are references into the car, so what the step changes through them stays after
    // this local is gone.
    GearedDriveRecords records(*this);
    scene_vehicle_car::IntegrateGearedEngine(records, tuning.gearedDrive.input, Gears{tuning}, dt, inputActive,
                                             blocked);
}
