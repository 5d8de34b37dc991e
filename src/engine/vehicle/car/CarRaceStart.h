#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/math/GmIso4.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"

// What the race's start does to the car's own records, for the car and the
// GPU candidates alike.
namespace scene_vehicle_car {

// The race simulation on: the wheels, the engine and the speed move freely.
VANTOREL_HOST_DEVICE inline void BeginRaceSimulation(SIntegration& integration)
{
    integration.updateWheelVisuals = true;
    integration.integrateWheels = true;
    integration.integrateEngine = true;
    integration.zeroHorizontalSpeed = false;
    integration.speedBlocked = false;
    integration.speedBlockedSecondary = false;
}

// The race spawn taken where the car stands: the geared drive's frame, and
// no slip memory from before it.
VANTOREL_HOST_DEVICE inline void EstablishRaceSpawnFrame(SGearedDriveState& drive, SSlipMemoryState& slipMemory,
                                                         const GmIso4& frame)
{
    drive.frameIso = frame;
    slipMemory.active = false;
    slipMemory.lastTick = 0xFFFFFFFFu;
    slipMemory.startTick = 0xFFFFFFFFu;
}

}  // namespace scene_vehicle_car
