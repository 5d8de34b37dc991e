#pragma once

#include "search/evaluation/IterationEvaluator.h"
#include "search/settings/SettingsMap.h"
#include "search/targets/CustomVolume.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenwick {

// Minimises the time at which the car first enters an extruded polygon.
// It runs on CPU workers only.
class CustomVolumeEntryEvaluator final : public IterationEvaluator {
public:
    static SettingsMap DefaultSettings();

    explicit CustomVolumeEntryEvaluator(CustomVolumeSettings volume) : volume_(std::move(volume)) {}

    // Every tick from the mutation boundary to the horizon.
    EvaluationPlan Plan(std::uint32_t horizonMs, std::int64_t mutationBoundaryMs,
                        std::uint32_t tickDurationMs) const override;
    std::unique_ptr<IterationEvaluationSession> CreateSession() const override;
    bool IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const override;

private:
    CustomVolumeSettings volume_;
};

// The tick is not read: the prism has no time window.
std::optional<std::string> ValidateCustomVolumeEntrySettings(const SettingsMap& settings,
                                                             std::uint32_t tickDurationMs = 0);
std::unique_ptr<IterationEvaluator> CreateCustomVolumeEntryEvaluator(const SettingsMap& settings,
                                                                     std::uint32_t tickDurationMs = 0);

}  // namespace quenwick
