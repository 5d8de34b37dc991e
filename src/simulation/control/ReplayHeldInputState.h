#pragma once

#include "engine/core/Types.h"
#include "simulation/control/HeldInputChannels.h"
#include "simulation/control/ReplayControlInputEvent.h"
#include "simulation/control/ReplayControlTick.h"

// The inputs held while a plan is laid: the car's input channels and
// whether the race runs.
class ReplayHeldInputState {
public:
    void Apply(const ReplayControlInputEvent& event);

    bool RaceRunning() const { return raceRunning_; }
    const HeldInputChannels& Channels() const { return channels_; }
    ReplayVehicleControlState Controls() const { return HeldControls(channels_); }
    // Latest changes in simulation time: input time + prestart - base, 0 at or before time 0.
    ReplayStuntInputState StuntInput(u32 validationPrestartMs, u32 inputTimeBaseMs) const
    {
        return HeldStuntInput(channels_, validationPrestartMs, inputTimeBaseMs);
    }

private:
    bool raceRunning_ = false;
    HeldInputChannels channels_;
};
