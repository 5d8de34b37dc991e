/*
 * Applies the shared time window check to a target's window, passing the evaluation prefix and
 * allowing a zero minimum.
 */
#include "search/evaluation/EvaluationWindow.h"

#include "search/settings/TimeWindowCheck.h"

namespace quenwick {

std::optional<std::string> ValidateEvaluationWindow(std::int64_t minimumTimeMs, std::int64_t maximumTimeMs,
                                                    std::uint32_t tickDurationMs)
{
    return ValidateTimeWindow(minimumTimeMs, maximumTimeMs, tickDurationMs, "evaluation", true);
}

}  // namespace quenwick
