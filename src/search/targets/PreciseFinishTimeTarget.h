#pragma once

#include "search/evaluation/IterationEvaluator.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenwick {

// Minimises the finish time, resolved to the nanosecond by the library's
// finish-time refinement. A candidate whose finish is not bracketed to one
// nanosecond has no score.
class PreciseFinishTimeEvaluator final : public IterationEvaluator {
public:
    // No settings at all.
    static SettingsMap DefaultSettings() { return {}; }

    // Every tick from the mutation boundary to the horizon.
    EvaluationPlan Plan(std::uint32_t horizonMs, std::int64_t mutationBoundaryMs,
                        std::uint32_t tickDurationMs) const override;
    std::unique_ptr<IterationEvaluationSession> CreateSession() const override;
    bool IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const override;
};

// The tick is not read: the target has no time settings.
std::optional<std::string> ValidatePreciseFinishTimeSettings(const SettingsMap& settings,
                                                             std::uint32_t tickDurationMs = 0);
std::unique_ptr<IterationEvaluator> CreatePreciseFinishTimeEvaluator(const SettingsMap& settings,
                                                                     std::uint32_t tickDurationMs = 0);

}  // namespace quenwick
