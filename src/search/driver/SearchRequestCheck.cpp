/*
 * Checks a search request before any sandbox is opened and returns a copy that is ready to run,
 * along with the registrations it found. The checks build on each other: the passes yield the
 * earliest time at which the inputs may change, and the evaluation plan is then tested against
 * that time and the horizon. The first failure throws std::invalid_argument, so a returned request
 * has passed them all.
 */
#include "search/driver/SearchRequestCheck.h"

#include "search/evaluation/PlanCheck.h"
#include "search/records/ModifierTimeSettings.h"
#include "search/registry/RegistrationSettings.h"
#include "search/registry/SearchRegistries.h"
#include "search/run/SearchSandboxOptions.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quenwick {

namespace search_request_check_detail {

// The validators answer with a text when something is wrong and with nothing otherwise; this turns
// the text into the exception.
void ThrowIfError(const std::optional<std::string>& error)
{
    if (error) {
        throw std::invalid_argument(*error);
    }
}

void CheckHorizon(std::uint32_t horizonMs)
{
    // The lower bound also keeps out 0, which the remainder test alone would let through. If the
    // tick were 10 ms, 1005 would be refused for its remainder of 5.
    if (horizonMs < kSearchTickMs || horizonMs > kSearchMaximumHorizonMs || horizonMs % kSearchTickMs != 0) {
        throw std::invalid_argument("Simulation horizon must be between " + std::to_string(kSearchTickMs) +
                                    " and " + std::to_string(kSearchMaximumHorizonMs) + " ms and aligned to " +
                                    std::to_string(kSearchTickMs) + " ms");
    }
}

// Each pass with the times it runs with; the earliest time any pass may change.
std::int64_t CheckPipeline(const SearchRequest& request, std::vector<SearchComponentConfiguration>& effective)
{
    // Starts at the maximum so that the first pass sets it: passes starting at 500 and 200 ms give
    // 200. With no pass the maximum would remain, which is why the caller refuses an empty
    // pipeline first.
    std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
    for (const SearchComponentConfiguration& pass : request.modifierPasses) {
        const InputMutatorRegistration* registration = FindInputMutator(pass.id);
        if (registration == nullptr) {
            throw std::invalid_argument("unknown modifier: " + pass.id);
        }
        // The settings are validated as the caller gave them, before clamping, so that clamping
        // cannot hide a bad value.
        ThrowIfError(ValidateMutatorSettings(*registration, pass.settings, kSearchTickMs));
        SettingsMap settings = ClampModifierTimeSettings(pass.settings, kSearchTickMs, request.simulationHorizonMs);
        // This mutator is built only to be asked for its earliest time and is then dropped. It
        // gets the clamped settings, the same ones the run will use.
        earliest = std::min(earliest,
                            CreateMutatorFromRegistration(*registration, settings, kSearchTickMs)->EarliestMutationTimeMs());
        effective.push_back({pass.id, std::move(settings)});
    }
    return earliest;
}

}  // namespace search_request_check_detail

CheckedSearchRequest CheckSearchRequest(const SearchRequest& request)
{
    const SearchAlgorithmRegistration* algorithm = FindSearchAlgorithm(request.searchAlgorithm.id);
    const EvaluationTargetRegistration* target = FindEvaluationTarget(request.evaluationTarget.id);
    if (algorithm == nullptr) {
        throw std::invalid_argument("unknown search algorithm: " + request.searchAlgorithm.id);
    }
    if (request.modifierPasses.empty()) {
        throw std::invalid_argument("modifier pipeline must contain at least one pass");
    }
    if (target == nullptr) {
        throw std::invalid_argument("unknown evaluation target: " + request.evaluationTarget.id);
    }
    search_request_check_detail::CheckHorizon(request.simulationHorizonMs);
    search_request_check_detail::ThrowIfError(
        ValidateAlgorithmSettings(*algorithm, request.searchAlgorithm.settings, kSearchTickMs));
    search_request_check_detail::ThrowIfError(
        ValidateEvaluatorSettings(*target, request.evaluationTarget.settings, kSearchTickMs));

    std::vector<SearchComponentConfiguration> effectivePipeline;
    const std::int64_t earliest = search_request_check_detail::CheckPipeline(request, effectivePipeline);

    // The evaluator is a temporary that is gone after this statement; only the plan is kept.
    const EvaluationPlan plan = CreateFromRegistration(*target, request.evaluationTarget.settings, kSearchTickMs)
                                    ->Plan(request.simulationHorizonMs, earliest, kSearchTickMs);
    // A result here means the plan was refused. Its content is not used; the message gives the
    // plan's range and the horizon instead.
    if (CheckEvaluationPlan(plan, earliest, request.simulationHorizonMs, kSearchTickMs)) {
        throw std::invalid_argument("evaluation plan [" + std::to_string(plan.startMs) + ", " +
                                    std::to_string(plan.endMs) + "] ms does not fit the Simulation horizon of " +
                                    std::to_string(request.simulationHorizonMs) + " ms");
    }

    // The request is copied, so the caller's keeps its original pass settings while the copy gets
    // the clamped ones.
    CheckedSearchRequest checked{request, algorithm, target};
    checked.request.modifierPasses = std::move(effectivePipeline);
    return checked;
}

}  // namespace quenwick
