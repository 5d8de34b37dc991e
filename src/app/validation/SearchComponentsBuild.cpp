/*
 * Turns the store's choice of algorithm, modifier passes and evaluation target into checked
 * components, stopping at the first problem. Registrations are looked up by id and their settings
 * validated; then each mutator is built to learn its earliest mutation time. The smallest of these
 * times goes into the evaluator's plan, so the passes have to be handled before the target can be
 * planned. Exceptions from building or planning become messages and do not reach the caller.
 */
#include "app/validation/SearchComponentsBuild.h"

#include "app/configuration/SearchConfigurationStore.h"
#include "search/records/ModifierTimeSettings.h"
#include "search/registry/RegistrationSettings.h"
#include "search/registry/SearchRegistries.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace quenwick::app {

namespace search_components_build_detail {

SearchComponentsValidation failure(QString message)
{
    return {std::nullopt, std::move(message)};
}

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace search_components_build_detail

SettingsMap toSettingsMap(const QVariantMap& settings)
{
    SettingsMap result;
    for (auto entry = settings.cbegin(); entry != settings.cend(); ++entry) {
        // QVariant gives an empty text for a value it cannot convert, so such an entry keeps its
        // key with an empty value.
        result.emplace(entry.key().toStdString(), entry.value().toString().toStdString());
    }
    return result;
}

SearchComponentsValidation BuildSearchComponents(const SearchConfigurationStore& store, std::uint32_t tickDurationMs,
                                                 std::uint32_t simulationHorizonMs)
{
    using namespace search_components_build_detail;
    const SearchAlgorithmRegistration* algorithm = FindSearchAlgorithm(store.searchAlgorithmId().toStdString());
    if (algorithm == nullptr) {
        return failure(QStringLiteral("Select a valid search algorithm."));
    }
    const EvaluationTargetRegistration* target = FindEvaluationTarget(store.evaluationTargetId().toStdString());
    if (target == nullptr) {
        return failure(QStringLiteral("Select a valid evaluation target."));
    }
    const SettingsMap algorithmSettings = toSettingsMap(store.searchAlgorithmSettings());
    const SettingsMap targetSettings = toSettingsMap(store.evaluationTargetSettings());
    // A returned value is the error text; an empty optional means the settings passed.
    if (const auto error = ValidateAlgorithmSettings(*algorithm, algorithmSettings, tickDurationMs)) {
        return failure(fromUtf8(*error));
    }
    if (const auto error = ValidateEvaluatorSettings(*target, targetSettings, tickDurationMs)) {
        return failure(fromUtf8(*error));
    }
    const QVariantList passes = store.modifierPasses();
    // Without a pass the earliest time below would keep its starting maximum, and a plan would
    // then seem to start too early.
    if (passes.isEmpty()) {
        return failure(QStringLiteral("Add at least one input modifier pass."));
    }

    SearchComponents components;
    std::int64_t earliestModifierTimeMs = std::numeric_limits<std::int64_t>::max();
    for (qsizetype index = 0; index < passes.size(); ++index) {
        // Messages count passes from 1.
        const qsizetype number = index + 1;
        const QVariantMap pass = passes[index].toMap();
        const InputMutatorRegistration* mutator =
            FindInputMutator(pass.value(QStringLiteral("id")).toString().toStdString());
        if (mutator == nullptr) {
            return failure(QStringLiteral("Modifier pass %1 has an invalid type.").arg(number));
        }
        SettingsMap settings = toSettingsMap(pass.value(QStringLiteral("settings")).toMap());
        if (const auto error = ValidateMutatorSettings(*mutator, settings, tickDurationMs)) {
            return failure(QStringLiteral("Modifier pass %1: %2").arg(number).arg(fromUtf8(*error)));
        }
        // The limited window can fail where the typed one passed: a 10 ms
        // horizon leaves no time to mutate.
        try {
            // Only the trial mutator gets the clamped settings; the component stored below keeps
            // the ones that were validated.
            const auto built = CreateMutatorFromRegistration(
                *mutator, ClampModifierTimeSettings(settings, tickDurationMs, simulationHorizonMs), tickDurationMs);
            // The minimum over all passes is kept: passes starting at 500 and 200 ms give 200. The
            // mutator itself is dropped at the end of the try block.
            earliestModifierTimeMs = std::min(earliestModifierTimeMs, built->EarliestMutationTimeMs());
        } catch (const std::exception& error) {
            return failure(QStringLiteral("Modifier pass %1: %2").arg(number).arg(QString::fromUtf8(error.what())));
        }
        // The settings are moved away here, so this has to follow their last use in the validation
        // and the trial build.
        components.modifiers.push_back({mutator->id, std::move(settings)});
    }

    EvaluationPlan plan;
    try {
        // The evaluator is a temporary that is destroyed at the end of this statement; only the
        // plan it returns is kept.
        plan = CreateFromRegistration(*target, targetSettings, tickDurationMs)
                   ->Plan(simulationHorizonMs, earliestModifierTimeMs, tickDurationMs);
    } catch (const std::exception& error) {
        return failure(QString::fromUtf8(error.what()));
    }
    // Equal times are accepted: with the first modifier at 200 ms, a plan may start at 200 but not
    // at 190.
    if (plan.startMs < earliestModifierTimeMs) {
        return failure(QStringLiteral("Evaluation start time %1 ms precedes the first modifier time at %2 ms.")
                           .arg(plan.startMs)
                           .arg(earliestModifierTimeMs));
    }
    // The horizon itself is still allowed as the end: 5000 passes with a horizon of 5000, 5010
    // does not.
    if (plan.endMs > static_cast<std::int64_t>(simulationHorizonMs)) {
        return failure(QStringLiteral("Evaluation maximum time %1 ms exceeds the Simulation horizon of %2 ms.")
                           .arg(plan.endMs)
                           .arg(simulationHorizonMs));
    }
    components.algorithm = {algorithm->id, algorithmSettings};
    components.evaluationTarget = {target->id, targetSettings};
    return {std::move(components), QString()};
}

}  // namespace quenwick::app
