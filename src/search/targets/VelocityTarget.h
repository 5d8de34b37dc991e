#pragma once

#include "search/evaluation/IterationEvaluator.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenwick {

struct VelocitySettings {
    std::int64_t minTimeMs = 1000;
    std::int64_t maxTimeMs = 6000;
    // Score the speed along the direction instead of the speed itself.
    bool projected = false;
    // Refuse ticks whose motion points away from the direction.
    bool alignmentEnabled = false;
    // Unit length, or all zero.
    double directionX = 1.0;
    double directionY = 0.0;
    double directionZ = 0.0;
    // The least cosine between motion and direction.
    double minAlignment = -1.0;
};

// Maximises the car's speed, or its speed along a direction, over a window.
class VelocityEvaluator final : public IterationEvaluator {
public:
    static SettingsMap DefaultSettings();

    explicit VelocityEvaluator(const VelocitySettings& settings) : settings_(settings) {}

    EvaluationPlan Plan(std::uint32_t horizonMs, std::int64_t mutationBoundaryMs,
                        std::uint32_t tickDurationMs) const override;
    std::unique_ptr<IterationEvaluationSession> CreateSession() const override;
    bool IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const override;

private:
    VelocitySettings settings_;
};

// Writes its message to `error` only when one is given.
std::optional<VelocitySettings> ParseVelocitySettings(const SettingsMap& settings, std::string* error);
std::optional<std::string> ValidateVelocitySettings(const SettingsMap& settings, std::uint32_t tickDurationMs);
std::unique_ptr<IterationEvaluator> CreateVelocityEvaluator(const SettingsMap& settings, std::uint32_t tickDurationMs);

}  // namespace quenwick
