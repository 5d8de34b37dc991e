/*
 * Turns an observation plan into either nothing, when it can run, or one error text carrying its
 * times. A plan whose start equals its end passes and observes a single tick.
 */
#include "search/evaluation/PlanCheck.h"

namespace quenwick {

std::optional<std::string> CheckEvaluationPlan(const EvaluationPlan& plan, std::int64_t mutationBoundaryMs,
                                               std::uint32_t simulationHorizonMs, std::uint32_t tickDurationMs)
{
    const std::int64_t tick = tickDurationMs;
    // The zero test comes first because a remainder by zero is undefined; a zero tick duration
    // therefore counts as misaligned.
    const bool aligned = tick != 0 && plan.startMs % tick == 0 && plan.endMs % tick == 0;
    if (plan.startMs >= mutationBoundaryMs && plan.endMs >= plan.startMs &&
        plan.endMs <= std::int64_t{simulationHorizonMs} && aligned) {
        return std::nullopt;
    }
    return "evaluation target returned an invalid observation plan: mutation=" + std::to_string(mutationBoundaryMs) +
           " start=" + std::to_string(plan.startMs) + " end=" + std::to_string(plan.endMs) +
           " Simulation horizon=" + std::to_string(simulationHorizonMs);
}

}  // namespace quenwick
