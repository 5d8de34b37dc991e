#include "search/targets/PreciseFinishTimeTarget.h"

#include "search/settings/SettingKeys.h"
#include "search/text/DurationText.h"

#include <stdexcept>

namespace quenwick {

namespace precise_finish_time_target_detail {

class PreciseFinishTimeSession final : public IterationEvaluationSession {
public:
    std::optional<IterationScore> Evaluate(const std::optional<StateView>&, const StateView& current) override
    {
        if (reported_ || !current.raceCompleted || !current.finishTime) {
            return std::nullopt;
        }
        const vantorel::FinishTimeEstimate& finish = *current.finishTime;
        const bool resolved = finish.upperBoundNs > finish.lowerBoundNs &&
                              finish.upperBoundNs - finish.lowerBoundNs <= 1 &&
                              finish.estimatedNs == finish.upperBoundNs;
        if (!resolved) {
            return std::nullopt;
        }
        reported_ = true;
        const auto score = static_cast<double>(finish.upperBoundNs);
        return IterationScore{score, score / 1000000.0,
                              "Precise finish time: " + FormatNanosecondDuration(finish.upperBoundNs)};
    }

private:
    bool reported_ = false;
};

}  // namespace precise_finish_time_target_detail

EvaluationPlan PreciseFinishTimeEvaluator::Plan(std::uint32_t horizonMs, std::int64_t mutationBoundaryMs,
                                                std::uint32_t) const
{
    return {mutationBoundaryMs, horizonMs};
}

std::unique_ptr<IterationEvaluationSession> PreciseFinishTimeEvaluator::CreateSession() const
{
    return std::make_unique<precise_finish_time_target_detail::PreciseFinishTimeSession>();
}

bool PreciseFinishTimeEvaluator::IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const
{
    return candidate.score < incumbent.score;
}

std::optional<std::string> ValidatePreciseFinishTimeSettings(const SettingsMap& settings, std::uint32_t)
{
    return CheckSettingKeys(settings, PreciseFinishTimeEvaluator::DefaultSettings());
}

std::unique_ptr<IterationEvaluator> CreatePreciseFinishTimeEvaluator(const SettingsMap& settings, std::uint32_t)
{
    if (auto error = ValidatePreciseFinishTimeSettings(settings)) {
        throw std::invalid_argument(*error);
    }
    return std::make_unique<PreciseFinishTimeEvaluator>();
}

}  // namespace quenwick
