#pragma once

class CSceneVehicleCar;

namespace scene_vehicle_car {
struct SSimulationWheel;
}

// Told of every wheel surface update. The answer of PreservesVehicleDynamics
// must not change while the observer is bound: true certifies that the
// updates leave the car's dynamics alone, and the optimized backend relies on
// it from the moment the observer is bound.
class CSceneVehicleCarWheelSurfaceObserver {
public:
    virtual ~CSceneVehicleCarWheelSurfaceObserver() = default;

    virtual bool PreservesVehicleDynamics() const noexcept { return false; }
    // False while an update of any of the car's wheels would change nothing
    // the observer keeps: a force path may then leave those updates untold.
    virtual bool WantsWheelSurfaceUpdates(const CSceneVehicleCar&) const noexcept { return true; }
    virtual void OnWheelSurfaceUpdated(CSceneVehicleCar& car, scene_vehicle_car::SSimulationWheel& wheel) = 0;

protected:
    CSceneVehicleCarWheelSurfaceObserver() = default;
    CSceneVehicleCarWheelSurfaceObserver(const CSceneVehicleCarWheelSurfaceObserver&) = default;
    CSceneVehicleCarWheelSurfaceObserver& operator=(const CSceneVehicleCarWheelSurfaceObserver&) = default;
};
