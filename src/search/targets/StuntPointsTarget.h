#pragma once

#include "search/evaluation/IterationEvaluator.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenwick {

// Maximises the stunt score the race has counted at one chosen time.
class StuntPointsEvaluator final : public IterationEvaluator {
public:
    static SettingsMap DefaultSettings();

    explicit StuntPointsEvaluator(std::int64_t targetTimeMs) : targetTimeMs_(targetTimeMs) {}

    // The single tick targetTimeMs, whatever the boundary and the horizon.
    EvaluationPlan Plan(std::uint32_t horizonMs, std::int64_t mutationBoundaryMs,
                        std::uint32_t tickDurationMs) const override;
    std::unique_ptr<IterationEvaluationSession> CreateSession() const override;
    bool IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const override;

private:
    std::int64_t targetTimeMs_;
};

std::optional<std::string> ValidateStuntPointsSettings(const SettingsMap& settings, std::uint32_t tickDurationMs);
std::unique_ptr<IterationEvaluator> CreateStuntPointsEvaluator(const SettingsMap& settings,
                                                               std::uint32_t tickDurationMs);

}  // namespace quenwick
