#pragma once

#include <cstdint>

namespace vantorel {

// Which simulation path a session uses. Batched runs its sandboxes or
// replays one after another on the Reference path.
enum class SimulationBackend : std::uint8_t {
    Reference = 0,
    OptimizedCpu = 1,
    Batched = 2,
    SpeculativeTicking = 3,
    Cuda = 4,
};

}  // namespace vantorel
