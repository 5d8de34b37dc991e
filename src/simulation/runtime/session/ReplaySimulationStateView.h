#pragma once

#include "engine/core/Types.h"
#include "engine/game/race/ReplayRaceProgress.h"
#include "engine/scene/vehicle/car/CSceneVehicleCarRecords.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/runtime/body/ReplayDynaFrameState.h"
#include "vantorel/finish_time/FinishTimeEstimate.h"

#include <array>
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

    float signedSpeed = 0.0f;
    float turbo = 0.0f;
    float cameraFlightTransition = 0.0f;
    bool burning = false;
    bool gearChanged = false;
    std::array<bool, 4> wheelContact{true, true, true, true};
    std::array<bool, 4> wheelHasSurface{true, true, true, true};
    GmVec3 cameraSupportUp{0.0f, 1.0f, 0.0f};

    GmVec3 localSpeed{};
    bool freeWheeling = false;
    bool lateralContact = false;
    bool sliding = false;
    s32 gear = 0;
    float rpm = 0.0f;
    float turningRate = 0.0f;
    u32 turboType = 0;
    float turboBoostFactor = 0.0f;
    std::array<bool, 4> wheelSliding{};
    std::array<u16, 4> wheelSurface{};
};
