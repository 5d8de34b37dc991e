#pragma once

#include "engine/core/Types.h"
#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"

namespace vehicle_test {

// Installs a simulation clock on the test's thread for the guard's lifetime.
class SimulationClock {
public:
    SimulationClock(u32 period, u32 tick)
    {
        core_.SetSimulationTime(period, tick);
        core_.InstallAsCurrent();
    }
    ~SimulationClock() { CMwCmdBufferCore::RestoreCurrent(nullptr); }
    SimulationClock(const SimulationClock&) = delete;
    SimulationClock& operator=(const SimulationClock&) = delete;

private:
    CMwCmdBufferCore core_;
};

}  // namespace vehicle_test
