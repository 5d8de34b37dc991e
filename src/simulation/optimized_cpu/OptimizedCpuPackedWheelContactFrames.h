#pragma once

#include "engine/vehicle/car/CSceneVehicleCarWheel.h"

namespace vantorel::simulation {

// The contact frames of four wheels stood on their summed contact normals,
// as StandWheelContactFrameOnNormal does wheel by wheel on the native leaves:
// the same bits and status flags. One wheel per lane while every wheel takes
// the same branches; any wheel that would not sends all four to the
// per-wheel step. Only where the native binary32 path is selected.
void StandFourWheelContactFramesOnNormals(scene_vehicle_car::SSimulationWheel::SRealTimeState& a,
                                          scene_vehicle_car::SSimulationWheel::SRealTimeState& b,
                                          scene_vehicle_car::SSimulationWheel::SRealTimeState& c,
                                          scene_vehicle_car::SSimulationWheel::SRealTimeState& d) noexcept;

}  // namespace vantorel::simulation
