#pragma once

#include "engine/core/Types.h"
#include "simulation/control/ReplayControlInputEvent.h"
#include "simulation/control/ReplayControlTick.h"

#include <array>

// The inputs held while a plan is laid: digital keys and analog axes with
// the input times of their latest events, so that the newest input of an
// axis wins.
class ReplayHeldInputState {
public:
    void Apply(const ReplayControlInputEvent& event);

    bool RaceRunning() const { return raceRunning_; }
    ReplayVehicleControlState Controls() const;
    // Latest changes in simulation time: input time + prestart - base, 0 at or before time 0.
    ReplayStuntInputState StuntInput(u32 validationPrestartMs, u32 inputTimeBaseMs) const;

private:
    bool raceRunning_ = false;
    bool accelerate_ = false;
    bool brake_ = false;
    bool steerRight_ = false;
    bool steerLeft_ = false;
    s32 steerLeftTime_ = 0;
    s32 steerRightTime_ = 0;
    s32 steerTime_ = 0;
    s32 steerValue_ = 0;
    s32 accelerateTime_ = 0;
    s32 brakeTime_ = 0;
    s32 gasTime_ = 0;
    s32 gasValue_ = 0;
    std::array<u32, static_cast<std::size_t>(ReplayStuntInputAction::Count)> stuntInputLastChangeTimeMs_{};
};
