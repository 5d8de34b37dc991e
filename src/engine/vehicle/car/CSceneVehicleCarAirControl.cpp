/*
 * Hands the car's air control step to the shared routine, giving it the car's air state, controls
 * and tuning. The routine acts on the car through a small body adapter and reads one tuning curve
 * through a callback.
 */
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarAirControl.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

void CSceneVehicleCar::ComputeAirControl(const GmVec3& angularSpeed, u32 tick, int isGroundContact, int resetMemory)
{
    // Lives only for this call and holds the car by reference, so a speed or torque set through it
    // lands on the car at once.
    struct Body {
        CSceneVehicleCar& car;
        void SetAngularSpeed(const GmVec3& speed) { car.SetVehicleAngularSpeed(speed); }
        void AddTorque(const GmVec3& torque) { car.AddVehicleTorque(torque); }
    };
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    const CSceneVehicleCarTuningBodyAirResponse& air = tuning.bodyAirResponse;
    // The key index starts at 0 on each lookup, so no search position carries over between calls.
    const auto zScale = [&air](float spin) {
        u32 keyIndex = 0;
        return air.airControlZScaleCurve.ValueOrArgumentAt(spin, keyIndex);
    };
    Body body{*this};
    scene_vehicle_car::ComputeAirControl(airControl_, controls_, tuning.handlingModel, air, zScale, body, angularSpeed,
                                         tick, isGroundContact != 0, resetMemory != 0);
}
