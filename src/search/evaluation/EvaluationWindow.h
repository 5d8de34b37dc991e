#pragma once

#include "search/evaluation/IterationEvaluator.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quenwick {

// The observed times of a target with a time window: from the later of the
// mutation boundary and its minimum to its maximum, which is taken as typed
// (target times are not shifted onto the input timeline, and a maximum past
// the horizon is the search engine's to refuse).
inline EvaluationPlan WindowPlan(std::int64_t mutationBoundaryMs, std::int64_t minimumTimeMs,
                                 std::int64_t maximumTimeMs)
{
    return {mutationBoundaryMs > minimumTimeMs ? mutationBoundaryMs : minimumTimeMs, maximumTimeMs};
}

// A target's window checks: prefix "evaluation", zero allowed as minimum.
std::optional<std::string> ValidateEvaluationWindow(std::int64_t minimumTimeMs, std::int64_t maximumTimeMs,
                                                    std::uint32_t tickDurationMs);

}  // namespace quenwick
