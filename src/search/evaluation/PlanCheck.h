#pragma once

#include "search/evaluation/IterationEvaluator.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quenwick {

// The search engine's check of a target's plan: it starts at or after the
// mutation boundary, ends no earlier than it starts and no later than the
// horizon, on the tick grid. The text names all four times, so a target
// window longer than a short horizon reads as such instead of observing
// nothing.
std::optional<std::string> CheckEvaluationPlan(const EvaluationPlan& plan, std::int64_t mutationBoundaryMs,
                                               std::uint32_t simulationHorizonMs, std::uint32_t tickDurationMs);

}  // namespace quenwick
