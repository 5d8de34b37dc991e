/*
 * Turns a settings map into an evaluator that looks for the tick closest to a fixed point, with
 * parsing and validation also callable on their own.
 */
#pragma once

#include "search/evaluation/IterationEvaluator.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenwick {

// ParsePointSettings fills this struct by position, so the field order must match it.
struct PointSettings {
    std::int64_t minTimeMs = 1000;
    std::int64_t maxTimeMs = 6000;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Minimises the car's distance from a point over a window.
class PointEvaluator final : public IterationEvaluator {
public:
    static SettingsMap DefaultSettings();

    explicit PointEvaluator(const PointSettings& settings) : settings_(settings) {}

    EvaluationPlan Plan(std::uint32_t horizonMs, std::int64_t mutationBoundaryMs,
                        std::uint32_t tickDurationMs) const override;
    std::unique_ptr<IterationEvaluationSession> CreateSession() const override;
    bool IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const override;

private:
    PointSettings settings_;
};

// Empty when a value cannot be read. The time window is checked later, by the validate and create
// functions.
std::optional<PointSettings> ParsePointSettings(const SettingsMap& settings);
std::optional<std::string> ValidatePointSettings(const SettingsMap& settings, std::uint32_t tickDurationMs);
std::unique_ptr<IterationEvaluator> CreatePointEvaluator(const SettingsMap& settings, std::uint32_t tickDurationMs);

}  // namespace quenwick
