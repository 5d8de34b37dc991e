/*
 * Integrates a wheel's suspension, brings its surface into line with the result and then tells the
 * observer, if there is one.
 */
#pragma once

#include "engine/vehicle/car/CSceneVehicleCar.h"
#include "engine/vehicle/car/CSceneVehicleCarWheelSurfaceObserver.h"
#include "engine/vehicle/car/CarSuspension.h"
#include "engine/vehicle/tuning/CSceneVehicleCarTuning.h"

// Inline for a force path that integrates the four wheels with the tuning
// it already holds.
inline void CSceneVehicleCar::IntegrateWheelSurface(SSimulationWheel& wheel, const CSceneVehicleCarTuning& tuning,
                                                    float dt)
{
    // The callback runs inside IntegrateSuspension and records that it placed the surface. If it
    // was not called, UpdateSurface runs instead, so the surface is refreshed on either path.
    bool placed = false;
    scene_vehicle_car::IntegrateSuspension(wheel.realTimeState, tuning.wheelForceMode, tuning.suspension, dt,
                                           [&wheel, &placed](float absorb) {
                                               wheel.surfaceHandler.PlaceAtRestOffsetY(-absorb);
                                               placed = true;
                                           });
    if (!placed) {
        wheel.surfaceHandler.UpdateSurface();
    }
}

inline void CSceneVehicleCar::WheelIntegrate(SSimulationWheel& wheel, const CSceneVehicleCarTuning& tuning, float dt)
{
    IntegrateWheelSurface(wheel, tuning, dt);
    // Notified last, so the observer sees the surface of this step.
    if (wheelSurfaceObserver_ != nullptr) {
        wheelSurfaceObserver_->OnWheelSurfaceUpdated(*this, wheel);
    }
}
