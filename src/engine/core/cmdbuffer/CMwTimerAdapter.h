#pragma once

#include "engine/core/Types.h"

// The simulation clock of a command-buffer core: the length of one step and
// the current tick, both in milliseconds.
class CMwTimerAdapter {
public:
    u32 GetTickTime() const { return tickTime_; }
    // 0 while no period was set.
    u32 GetSchemePeriod() const { return schemePeriod_; }

    void SetSimulationTime(u32 schemePeriod, u32 tickTime)
    {
        schemePeriod_ = schemePeriod;
        tickTime_ = tickTime;
    }

    void Reset() { SetSimulationTime(0, 0); }

private:
    u32 schemePeriod_ = 0;
    u32 tickTime_ = 0;
};
