#pragma once

#include "search/evaluation/IterationEvaluator.h"
#include "search/settings/SettingsMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenwick {

struct PoseQuaternion {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

struct PoseSettings {
    std::int64_t minTimeMs = 1000;
    std::int64_t maxTimeMs = 6000;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // The wanted orientation, a unit quaternion.
    PoseQuaternion orientation;
    // In [0, 1]: the share of the rotation error in the score.
    double rotationWeight = 0.5;
};

// Roll about x, then pitch about y, then yaw about z, in degrees, in the
// state view's component order.
PoseQuaternion PoseQuaternionFromDegrees(double yawDegrees, double pitchDegrees, double rollDegrees);

// Minimises a blend of the car's distance from a position (metres) and its
// angle from an orientation (radians) over a window.
class PoseEvaluator final : public IterationEvaluator {
public:
    static SettingsMap DefaultSettings();

    explicit PoseEvaluator(const PoseSettings& settings) : settings_(settings) {}

    EvaluationPlan Plan(std::uint32_t horizonMs, std::int64_t mutationBoundaryMs,
                        std::uint32_t tickDurationMs) const override;
    std::unique_ptr<IterationEvaluationSession> CreateSession() const override;
    bool IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const override;

private:
    PoseSettings settings_;
};

std::optional<PoseSettings> ParsePoseSettings(const SettingsMap& settings);
std::optional<std::string> ValidatePoseSettings(const SettingsMap& settings, std::uint32_t tickDurationMs);
std::unique_ptr<IterationEvaluator> CreatePoseEvaluator(const SettingsMap& settings, std::uint32_t tickDurationMs);

}  // namespace quenwick
