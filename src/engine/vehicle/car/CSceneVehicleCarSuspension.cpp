#include "engine/core/binary32/Binary32.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CarSuspension.h"
#include "engine/vehicle/car/CarWheelSpin.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

void CSceneVehicleCar::WheelAddForceToVehicle(SSimulationWheel& wheel)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    GmVec3 force;
    if (scene_vehicle_car::SuspensionForce(wheel.realTimeState, tuning.wheelForceMode, tuning.suspension, force.y)) {
        AddVehicleForce(force, wheel.forceApplicationPoint);
    }
}

void CSceneVehicleCar::WheelIntegrate(SSimulationWheel& wheel, float dt)
{
    const CSceneVehicleCarTuning& tuning = GetVehicleTuning();
    scene_vehicle_car::IntegrateSuspension(wheel.realTimeState, tuning.wheelForceMode, tuning.suspension, dt,
                                           [&wheel](float absorb) {
                                               wheel.CopyRestSurfaceIso();
                                               wheel.OffsetCurrentSurfaceY(-absorb);
                                           });
    wheel.surfaceHandler.UpdateSurface();
    if (wheelSurfaceObserver_ != nullptr) {
        wheelSurfaceObserver_->OnWheelSurfaceUpdated(*this, wheel);
    }
}

namespace car_suspension_detail {

// The reference's narrowing, which the optimized path's scope may speed up.
struct HostNarrowing {
    static float FromDouble(double value) { return Binary32::FromDouble(value); }
};

}  // namespace car_suspension_detail

void CSceneVehicleCar::WheelUpdateSpeedFromVehicleSpeed(SSimulationWheel& wheel, float vehicleForwardSpeed, float dt)
{
    scene_vehicle_car::UpdateWheelSpinSpeed<car_suspension_detail::HostNarrowing>(
        wheel.realTimeState, wheel.rollingRadius, controls_, gearedDrive_,
        [this] { return GetVehicleTuning().gearedDrive.burnout.wheelAngularSpeedOverride; }, vehicleForwardSpeed, dt);
}
