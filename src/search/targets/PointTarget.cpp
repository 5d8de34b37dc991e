/*
 * Scores a tick by how far the car is from a fixed point, the smaller distance winning.
 * CheckSettings turns the settings map into PointSettings or a refusal, and both
 * ValidatePointSettings and CreatePointEvaluator go through it, so they apply the same rules. The
 * evaluator keeps the settings and hands them to new sessions. A session scores a state in
 * Evaluate and adds the text in Describe.
 */
#include "search/targets/PointTarget.h"

#include "search/evaluation/CarPosition.h"
#include "search/evaluation/EvaluationWindow.h"
#include "search/evaluation/ScoreDescriptions.h"
#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"

namespace quenwick {

namespace point_target_detail {

class PointSession final : public IterationEvaluationSession {
public:
    explicit PointSession(const PointSettings& settings) : point_{settings.x, settings.y, settings.z} {}

    // The previous state is ignored, so a score depends on the current tick alone. The description
    // stays empty here and is filled in by Describe.
    std::optional<IterationScore> Evaluate(const std::optional<StateView>&, const StateView& current) override
    {
        return IterationScore{Distance(CarPosition(current), point_), static_cast<double>(current.timeMs), {}};
    }

    void Describe(IterationScore& score) const override
    {
        score.description = FormatMeasurementAt("Point distance", score.score, "m", score.timeMs);
    }

private:
    WorldPoint point_;
};

// Checks go from keys to values to window, and the first failure is the one reported. The window
// comes last because it needs the parsed times.
SettingsCheck<PointSettings> CheckSettings(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    using Check = SettingsCheck<PointSettings>;
    if (auto error = CheckSettingKeys(settings, PointEvaluator::DefaultSettings())) {
        return Check::Refused(std::move(*error));
    }
    const auto parsed = ParsePointSettings(settings);
    if (!parsed) {
        return Check::Refused("point target settings contain invalid values");
    }
    if (auto error = ValidateEvaluationWindow(parsed->minTimeMs, parsed->maxTimeMs, tickDurationMs)) {
        return Check::Refused(std::move(*error));
    }
    return Check::Valid(*parsed);
}

}  // namespace point_target_detail

SettingsMap PointEvaluator::DefaultSettings()
{
    return {{"maxTimeMs", "6000"}, {"minTimeMs", "1000"}, {"x", "0"}, {"y", "0"}, {"z", "0"}};
}

EvaluationPlan PointEvaluator::Plan(std::uint32_t, std::int64_t mutationBoundaryMs, std::uint32_t) const
{
    return WindowPlan(mutationBoundaryMs, settings_.minTimeMs, settings_.maxTimeMs);
}

std::unique_ptr<IterationEvaluationSession> PointEvaluator::CreateSession() const
{
    return std::make_unique<point_target_detail::PointSession>(settings_);
}

bool PointEvaluator::IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const
{
    // Strict, so a candidate at the same distance does not count as better.
    return candidate.score < incumbent.score;
}

std::optional<PointSettings> ParsePointSettings(const SettingsMap& settings)
{
    const auto minTimeMs = ReadIntegerSetting(settings, "minTimeMs");
    const auto maxTimeMs = ReadIntegerSetting(settings, "maxTimeMs");
    const auto x = ReadNumberSetting(settings, "x");
    const auto y = ReadNumberSetting(settings, "y");
    const auto z = ReadNumberSetting(settings, "z");
    // One unreadable setting refuses the whole set; the defaults in PointSettings do not fill the
    // gap.
    if (!minTimeMs || !maxTimeMs || !x || !y || !z) {
        return std::nullopt;
    }
    // Filled by position: x, y and z are all doubles, so a changed order would still compile and
    // would move the point.
    return PointSettings{*minTimeMs, *maxTimeMs, *x, *y, *z};
}

std::optional<std::string> ValidatePointSettings(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    return point_target_detail::CheckSettings(settings, tickDurationMs).Error();
}

std::unique_ptr<IterationEvaluator> CreatePointEvaluator(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    return std::make_unique<PointEvaluator>(point_target_detail::CheckSettings(settings, tickDurationMs).Require());
}

}  // namespace quenwick
