#pragma once

#include "engine/core/Types.h"
#include "engine/race/ReplayRaceProgress.h"
#include "engine/vehicle/car/CSceneVehicleCarRecords.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/runtime/body/ReplayDynaFrameState.h"
#include "vantorel/finish_time/FinishTimeEstimate.h"

#include <optional>

// The running car and race as the session's readers see them. Finish times
// are clock times, the pre-start included.
struct ReplaySimulationStateView {
    ReplayDynaFrameState frame{};
    ReplayVehicleControlState controls{};
    ReplayRaceProgress race{};
    std::optional<u32> finishTimeMs;
    std::optional<vantorel::FinishTimeEstimate> finishTime;
    std::optional<u32> stuntsScore;
    u32 respawnCount = 0;

    ReplayRaceCameraVehicleState camera{};
    // Its ground contact, not the camera's, is the one readers show.
    CSceneVehicleCar::SConditionState condition{};
};
