/*
 * Scores a run by its stunt points at one chosen time, where more points win. The target time is
 * the only setting, and CheckSettings reads and checks it for both ValidateStuntPointsSettings and
 * CreateStuntPointsEvaluator. The time goes into the plan rather than the session: the session has
 * no state and scores whatever tick it is given.
 */
#include "search/targets/StuntPointsTarget.h"

#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"
#include "search/settings/TimeWindowCheck.h"
#include "search/text/DurationText.h"
#include "simulation/search_arithmetic/TargetScores.h"

namespace quenwick {

namespace stunt_points_target_detail {

class StuntPointsSession final : public IterationEvaluationSession {
public:
    std::optional<IterationScore> Evaluate(const std::optional<StateView>&, const StateView& current) override
    {
        // A state without a stunt score counts as 0 points, so the tick still gets a score instead
        // of being skipped.
        const std::uint32_t points = current.stuntsScore.value_or(0);
        const auto timeMs = static_cast<double>(current.timeMs);
        // The score comes from StuntPointsScore, while the text shows the plain point count.
        return IterationScore{vantorel::simulation::gpu_kernels::StuntPointsScore(points), timeMs,
                              "Stunt points: " + std::to_string(points) + " at " + FormatDurationMs(timeMs)};
    }
};

SettingsCheck<std::int64_t> CheckSettings(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    using Check = SettingsCheck<std::int64_t>;
    if (auto error = CheckSettingKeys(settings, StuntPointsEvaluator::DefaultSettings())) {
        return Check::Refused(std::move(*error));
    }
    const auto targetTimeMs = ReadIntegerSetting(settings, "targetTimeMs");
    if (!targetTimeMs) {
        return Check::Refused("stunt points target time is invalid");
    }
    // The target is passed as both ends of the window: 6000 is checked as the window from 6000 to
    // 6000.
    if (auto error = ValidateTimeWindow(*targetTimeMs, *targetTimeMs, tickDurationMs, "stunt points target", true)) {
        return Check::Refused(std::move(*error));
    }
    return Check::Valid(*targetTimeMs);
}

}  // namespace stunt_points_target_detail

SettingsMap StuntPointsEvaluator::DefaultSettings()
{
    return {{"targetTimeMs", "6000"}};
}

EvaluationPlan StuntPointsEvaluator::Plan(std::uint32_t, std::int64_t, std::uint32_t) const
{
    // First and last time are the same, which narrows the evaluation to one moment.
    return {targetTimeMs_, targetTimeMs_};
}

std::unique_ptr<IterationEvaluationSession> StuntPointsEvaluator::CreateSession() const
{
    return std::make_unique<stunt_points_target_detail::StuntPointsSession>();
}

bool StuntPointsEvaluator::IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const
{
    // Higher wins here, unlike the distance and time targets. Equal points do not count as better.
    return candidate.score > incumbent.score;
}

std::optional<std::string> ValidateStuntPointsSettings(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    return stunt_points_target_detail::CheckSettings(settings, tickDurationMs).Error();
}

std::unique_ptr<IterationEvaluator> CreateStuntPointsEvaluator(const SettingsMap& settings,
                                                               std::uint32_t tickDurationMs)
{
    return std::make_unique<StuntPointsEvaluator>(
        stunt_points_target_detail::CheckSettings(settings, tickDurationMs).Require());
}

}  // namespace quenwick
