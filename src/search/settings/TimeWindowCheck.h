#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quenwick {

// The checks of a component's time window, stopping at the first failure:
// a zero tick, a minimum below its limit (0 when zero is allowed, else one
// tick), a maximum before the minimum, a time off the tick grid. Mutators
// pass the prefix "mutation", evaluation targets "evaluation".
std::optional<std::string> ValidateTimeWindow(std::int64_t minimumTimeMs, std::int64_t maximumTimeMs,
                                              std::uint32_t tickDurationMs, const std::string& prefix,
                                              bool allowZeroMinimum);

}  // namespace quenwick
