/*
 * Checks the text settings of a deletion run, packs them into the record that the deletion pass
 * reads, and runs that pass on a copy of the base events. CheckSettings yields the typed settings,
 * the constructor turns each channel into its part of record_, and Mutate hands that record over
 * with the context on each call. The constructor checks nothing itself, so its settings must
 * already have passed CheckSettings.
 */
#include "search/mutators/InputDeletionMutator.h"

#include "search/mutation/InputEventMutationList.h"
#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"

#include <utility>

namespace quenwick {

namespace input_deletion_mutator_detail {

std::optional<DeletionChannel> ParseChannel(const SettingsMap& settings, const char* enabledKey,
                                            const char* maximumCountKey)
{
    // The lookups use at, so both keys must be present; CheckSettings runs its key check before it
    // calls this.
    const auto enabled = ParseBoolSetting(settings.at(enabledKey));
    const auto maximumCount = ParseCountSetting(settings.at(maximumCountKey));
    if (!enabled || !maximumCount) {
        return std::nullopt;
    }
    return DeletionChannel{*enabled, *maximumCount};
}

MutatorChannel RecordOf(const DeletionChannel& channel)
{
    // The fields run enabled, minimum count, maximum count, hold time, as in the insertion
    // mutator. A deletion has neither a minimum nor a hold, so both stay 0: the default steering
    // channel {true, 2} becomes {1, 0, 2, 0}.
    return {channel.enabled ? 1u : 0u, 0, channel.maximumCount, 0};
}

}  // namespace input_deletion_mutator_detail

SettingsMap InputDeletionMutator::DefaultSettings()
{
    return {{"accelerateEnabled", "false"}, {"accelerateMaxCount", "1"}, {"brakeEnabled", "false"},
            {"brakeMaxCount", "1"},         {"maxTimeMs", "5990"},       {"minTimeMs", "1000"},
            {"seed", "1179926867"},         {"steerEnabled", "true"},    {"steerMaxCount", "2"}};
}

SettingsCheck<InputDeletionSettings> InputDeletionMutator::CheckSettings(const SettingsMap& settings,
                                                                         std::uint32_t tickDurationMs)
{
    using namespace input_deletion_mutator_detail;
    using Check = SettingsCheck<InputDeletionSettings>;
    if (auto error = CheckSettingKeys(settings, DefaultSettings())) {
        return Check::Refused(std::move(*error));
    }
    const auto window = ParseWindowAndSeed(settings);
    const auto steering = ParseChannel(settings, "steerEnabled", "steerMaxCount");
    const auto accelerate = ParseChannel(settings, "accelerateEnabled", "accelerateMaxCount");
    const auto brake = ParseChannel(settings, "brakeEnabled", "brakeMaxCount");
    if (!window || !steering || !accelerate || !brake) {
        return Check::Refused("input deletion settings are invalid");
    }
    if (auto error = ValidateMutationWindow(*window, tickDurationMs)) {
        return Check::Refused(std::move(*error));
    }
    // Looks at the flags alone, whatever the counts are; with all three off the pass would have no
    // channel to delete from.
    if (!steering->enabled && !accelerate->enabled && !brake->enabled) {
        return Check::Refused("input deletion must enable at least one channel");
    }
    return Check::Valid({*window, *steering, *accelerate, *brake});
}

InputDeletionMutator::InputDeletionMutator(const InputDeletionSettings& settings)
    : WindowedInputMutator(settings.window), record_(MutatorRecordOver(MutatorKind::InputDeletion, settings.window))
{
    using namespace input_deletion_mutator_detail;
    record_.steering = RecordOf(settings.steering);
    record_.accelerate = RecordOf(settings.accelerate);
    record_.brake = RecordOf(settings.brake);
}

InputMutation InputDeletionMutator::Mutate(const InputMutationContext& context)
{
    const InputEventList& base = *context.baseEvents;
    InputEventList working = base;
    InputEventMutationList list(working, base, context.tickDurationMs, context.mutableBoundaryMs);
    // The pass works on the copy through list, so working may be moved out only once the pass has
    // returned.
    vantorel::simulation::gpu_kernels::MutateInputDeletion(MutatorPass(record_, context), list);
    return ListMutation(std::move(working), base);
}

}  // namespace quenwick
