/*
 * Checks a time window and seed, then runs the random steering pass over a copy of the base
 * events. The window and seed are the whole configuration, so the type CheckSettings returns is
 * also what the constructor takes, and nothing else needs packing into record_.
 */
#include "search/mutators/RandomSteeringMutator.h"

#include "search/mutation/InputEventMutationList.h"
#include "search/settings/SettingKeys.h"

namespace quenwick {

SettingsMap RandomSteeringMutator::DefaultSettings()
{
    return {{"maxTimeMs", "5990"}, {"minTimeMs", "1000"}, {"seed", "1179926867"}};
}

SettingsCheck<MutationWindowAndSeed> RandomSteeringMutator::CheckSettings(const SettingsMap& settings,
                                                                          std::uint32_t tickDurationMs)
{
    using Check = SettingsCheck<MutationWindowAndSeed>;
    // The default map is also the reference for the key check, so a new setting has to be added
    // there as well.
    if (auto error = CheckSettingKeys(settings, DefaultSettings())) {
        return Check::Refused(std::move(*error));
    }
    const auto window = ParseWindowAndSeed(settings);
    if (!window) {
        return Check::Refused("random steering window or seed is invalid");
    }
    if (auto error = ValidateMutationWindow(*window, tickDurationMs)) {
        return Check::Refused(std::move(*error));
    }
    return Check::Valid(*window);
}

InputMutation RandomSteeringMutator::Mutate(const InputMutationContext& context)
{
    const InputEventList& base = *context.baseEvents;
    InputEventList candidate = base;
    InputEventMutationList list(candidate, base, context.tickDurationMs, context.mutableBoundaryMs);
    vantorel::simulation::gpu_kernels::MutateRandomSteering(MutatorPass(record_, context), list);
    return ListMutation(std::move(candidate), base);
}

}  // namespace quenwick
