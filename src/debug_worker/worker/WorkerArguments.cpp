/*
 * Turns the horizon argument into milliseconds and refuses bad text with a single kind of
 * exception.
 */
#include "debug_worker/worker/WorkerArguments.h"

#include <stdexcept>

namespace quenwick::debug_worker {

std::uint32_t ParseSimulationHorizon(std::string_view text)
{
    const auto refuse = [] { return std::invalid_argument("invalid Simulation horizon"); };
    if (text.empty()) {
        throw refuse();
    }
    std::uint64_t horizonMs = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            throw refuse();
        }
        horizonMs = horizonMs * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so the 64-bit value cannot wrap however long the text is.
        if (horizonMs > kMaximumHorizonMs) {
            throw refuse();
        }
    }
    // With 10 ms ticks, "0" is below the minimum and "1005" leaves a remainder of 5.
    if (horizonMs < kMinimumHorizonMs || horizonMs % kWorkerTickMs != 0) {
        throw refuse();
    }
    return static_cast<std::uint32_t>(horizonMs);
}

}  // namespace quenwick::debug_worker
