/*
 * Scores a run by its refined finish time, where the earlier finish wins. A session passes each
 * state it is given to a FinishTimeMeasure and returns a score only when that measure reports one.
 * The target has no settings, so validation is just the key check, and creation repeats it before
 * building the evaluator.
 */
#include "search/targets/PreciseFinishTimeTarget.h"

#include "search/settings/SettingKeys.h"
#include "search/text/DurationText.h"
#include "simulation/search_arithmetic/TargetScores.h"

#include <stdexcept>

namespace quenwick {

namespace precise_finish_time_target_detail {

class PreciseFinishTimeSession final : public IterationEvaluationSession {
public:
    std::optional<IterationScore> Evaluate(const std::optional<StateView>&, const StateView& current) override
    {
        // An absent finish time becomes a default estimate so that its bounds can be read. The
        // has_value flag passed along tells the measure that there was no finish.
        const vantorel::FinishTimeEstimate finish = current.finishTime.value_or(vantorel::FinishTimeEstimate{});
        const vantorel::simulation::gpu_kernels::TickMeasure measure =
            measure_.Observe(current.raceCompleted, current.finishTime.has_value(), finish.lowerBoundNs,
                             finish.upperBoundNs, finish.estimatedNs);
        if (!measure.present) {
            return std::nullopt;
        }
        // The score keeps the measure's value, while the time is converted to milliseconds. The
        // text shows the upper bound of the estimate.
        return IterationScore{measure.value, vantorel::simulation::gpu_kernels::FinishTimeMs(measure.value),
                              "Precise finish time: " + FormatNanosecondDuration(finish.upperBoundNs)};
    }

private:
    // Belongs to one session, so nothing it may hold between ticks is shared with another run's
    // session.
    vantorel::simulation::gpu_kernels::FinishTimeMeasure measure_;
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
        // A refusal is thrown, so the caller never gets a null evaluator.
        throw std::invalid_argument(*error);
    }
    return std::make_unique<PreciseFinishTimeEvaluator>();
}

}  // namespace quenwick
