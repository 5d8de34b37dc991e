/*
 * Checks a time window against a tick length and returns the first problem as text, or nothing
 * when the window is valid.
 */
#include "search/settings/TimeWindowCheck.h"

namespace quenwick {

std::optional<std::string> ValidateTimeWindow(std::int64_t minimumTimeMs, std::int64_t maximumTimeMs,
                                              std::uint32_t tickDurationMs, const std::string& prefix,
                                              bool allowZeroMinimum)
{
    // Has to come first, because the alignment test below divides by the tick.
    if (tickDurationMs == 0) {
        return "tick duration must be greater than zero";
    }
    const std::int64_t tick = tickDurationMs;
    if (minimumTimeMs < (allowZeroMinimum ? 0 : tick)) {
        return prefix + (allowZeroMinimum ? " minimum must not be negative" : " minimum must be at least one tick");
    }
    // Equal bounds pass, giving a window of a single time.
    if (maximumTimeMs < minimumTimeMs) {
        return prefix + " maximum must not precede minimum";
    }
    // With a 10 ms tick, 2600 passes and 2605 leaves 5 and is refused.
    if (minimumTimeMs % tick != 0 || maximumTimeMs % tick != 0) {
        return prefix + " times must align to whole ticks";
    }
    return std::nullopt;
}

}  // namespace quenwick
