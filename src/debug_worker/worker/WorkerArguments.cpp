#include "debug_worker/worker/WorkerArguments.h"

#include <stdexcept>

namespace quenwick::debug_worker {

std::uint32_t ParseSimulationHorizon(const std::string& text)
{
    const unsigned long horizonMs = std::stoul(text);
    if (horizonMs < kMinimumHorizonMs || horizonMs > kMaximumHorizonMs || horizonMs % 10 != 0) {
        throw std::invalid_argument("invalid Simulation horizon");
    }
    return static_cast<std::uint32_t>(horizonMs);
}

}  // namespace quenwick::debug_worker
