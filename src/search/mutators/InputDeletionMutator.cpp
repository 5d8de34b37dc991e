#include "search/mutators/InputDeletionMutator.h"

#include "search/mutation/MutationRandom.h"
#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace quenwick {

namespace input_deletion_mutator_detail {

std::optional<DeletionChannel> ParseChannel(const SettingsMap& settings, const char* enabledKey,
                                            const char* maximumCountKey)
{
    const auto enabled = ParseBoolSetting(settings.at(enabledKey));
    const auto maximumCount = ParseCountSetting(settings.at(maximumCountKey));
    if (!enabled || !maximumCount) {
        return std::nullopt;
    }
    return DeletionChannel{*enabled, *maximumCount};
}

bool InChannel(InputAction action, InputAction channel)
{
    return action == channel || (channel == InputAction::Accelerate && action == InputAction::Gas);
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
    if (!steering->enabled && !accelerate->enabled && !brake->enabled) {
        return Check::Refused("input deletion must enable at least one channel");
    }
    return Check::Valid({*window, *steering, *accelerate, *brake});
}

InputMutation InputDeletionMutator::Mutate(const InputMutationContext& context)
{
    using namespace input_deletion_mutator_detail;
    const InputEventList& base = *context.baseEvents;
    InputEventList working = base;
    MutationEngine engine = SeedMutationEngine(Window().seed, context.iterationIndex, context.stream);

    std::vector<std::size_t> matching;
    for (const auto& [channel, action] :
         {std::pair{settings_.steering, InputAction::Steer}, std::pair{settings_.accelerate, InputAction::Accelerate},
          std::pair{settings_.brake, InputAction::Brake}}) {
        if (!channel.enabled) {
            continue;
        }
        const std::uint32_t count = DrawUniformUpTo(engine, channel.maximumCount);
        for (std::uint32_t i = 0; i < count; ++i) {
            matching.clear();
            for (std::size_t position = 0; position < working.size(); ++position) {
                const InputEvent& event = working[position];
                if (InChannel(event.action, action) && event.timeMs >= Window().minimumTimeMs &&
                    event.timeMs <= Window().maximumTimeMs) {
                    matching.push_back(position);
                }
            }
            if (matching.empty()) {
                break;
            }
            const auto chosen = static_cast<std::size_t>(DrawUniformBelow(engine, matching.size()));
            working.erase(working.begin() + static_cast<std::ptrdiff_t>(matching[chosen]));
        }
    }
    ReplaceInputSuffix(working, base, context.tickDurationMs, context.mutableBoundaryMs);
    return ListMutation(std::move(working), base);
}

}  // namespace quenwick
