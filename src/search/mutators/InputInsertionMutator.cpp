#include "search/mutators/InputInsertionMutator.h"

#include "search/mutation/EventTimeArithmetic.h"
#include "search/mutation/MutationRandom.h"
#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"

#include <algorithm>
#include <utility>

namespace quenwick {

namespace input_insertion_mutator_detail {

struct ChannelKeys {
    const char* name;
    const char* enabled;
    const char* minimumCount;
    const char* maximumCount;
    const char* maximumHold;
};

constexpr ChannelKeys kSteeringKeys{"steering", "steerEnabled", "steerMinCount", "steerMaxCount", "steerMaxHoldMs"};
constexpr ChannelKeys kAccelerateKeys{"accelerate", "accelerateEnabled", "accelerateMinCount", "accelerateMaxCount",
                                      "accelerateMaxHoldMs"};
constexpr ChannelKeys kBrakeKeys{"brake", "brakeEnabled", "brakeMinCount", "brakeMaxCount", "brakeMaxHoldMs"};

std::optional<InsertionChannel> ParseChannel(const SettingsMap& settings, const ChannelKeys& keys)
{
    const auto enabled = ParseBoolSetting(settings.at(keys.enabled));
    const auto minimumCount = ParseCountSetting(settings.at(keys.minimumCount));
    const auto maximumCount = ParseCountSetting(settings.at(keys.maximumCount));
    const auto maximumHold = ParseDurationSetting(settings.at(keys.maximumHold));
    if (!enabled || !minimumCount || !maximumCount || !maximumHold) {
        return std::nullopt;
    }
    return InsertionChannel{*enabled, *minimumCount, *maximumCount, *maximumHold};
}

std::optional<std::string> CheckChannel(const InsertionChannel& channel, const ChannelKeys& keys,
                                        std::uint32_t tickDurationMs)
{
    if (channel.maximumHoldMs < 0 || channel.maximumHoldMs % tickDurationMs != 0) {
        return std::string(keys.name) + " maximum hold time must be a non-negative whole-tick value";
    }
    if (channel.maximumCount < channel.minimumCount) {
        return std::string(keys.name) + " minimum count must not exceed maximum count";
    }
    return std::nullopt;
}

// Where one hold starts and ends, drawn in that order.
struct HoldSpan {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
};

class InsertionDraws {
public:
    InsertionDraws(MutationEngine& engine, const MutationWindowAndSeed& window, std::uint32_t tickDurationMs)
        : engine_(engine), window_(window), tick_(tickDurationMs)
    {
    }

    std::uint32_t Count(const InsertionChannel& channel)
    {
        const std::uint32_t fewest = std::min(channel.minimumCount, channel.maximumCount);
        const std::uint32_t most = std::max(channel.minimumCount, channel.maximumCount);
        return fewest + DrawUniformUpTo(engine_, most - fewest);
    }

    HoldSpan Span(const InsertionChannel& channel)
    {
        const std::int64_t firstTick = std::min(window_.minimumTimeMs / tick_, window_.maximumTimeMs / tick_);
        const std::int64_t lastTick = std::max(window_.minimumTimeMs / tick_, window_.maximumTimeMs / tick_);
        const std::int64_t start = DrawInRange(engine_, firstTick, lastTick) * tick_;
        std::int64_t hold = 0;
        if (channel.maximumHoldMs >= 1) {
            const auto holdTicks = static_cast<std::uint64_t>(channel.maximumHoldMs / tick_);
            hold = static_cast<std::int64_t>(DrawUniformBelow(engine_, holdTicks + 1)) * tick_;
        }
        return {start, std::min(SaturatingAdd(start, hold), window_.maximumTimeMs)};
    }

private:
    MutationEngine& engine_;
    const MutationWindowAndSeed& window_;
    std::int64_t tick_;
};

void ClearSpan(InputEventList& events, InputAction action, const HoldSpan& span)
{
    std::erase_if(events, [&](const InputEvent& event) {
        return event.action == action && event.timeMs >= span.startMs && event.timeMs <= span.endMs;
    });
}

InputEvent SteerEvent(std::int64_t timeMs, std::int32_t value)
{
    InputEvent event;
    event.timeMs = EventTime(timeMs);
    event.action = InputAction::Steer;
    event.value.kind = InputValueKind::Analog;
    event.value.analog = value;
    return event;
}

InputEvent SwitchEvent(std::int64_t timeMs, InputAction action, bool pressed)
{
    InputEvent event;
    event.timeMs = EventTime(timeMs);
    event.action = action;
    event.value.kind = InputValueKind::Switch;
    event.value.switchState = pressed ? SwitchState::Pressed : SwitchState::Released;
    return event;
}

}  // namespace input_insertion_mutator_detail

SettingsMap InputInsertionMutator::DefaultSettings()
{
    return {{"accelerateEnabled", "false"}, {"accelerateMaxCount", "1"}, {"accelerateMaxHoldMs", "200"},
            {"accelerateMinCount", "0"},    {"brakeEnabled", "false"},   {"brakeMaxCount", "1"},
            {"brakeMaxHoldMs", "200"},      {"brakeMinCount", "0"},      {"maxTimeMs", "5990"},
            {"minTimeMs", "1000"},          {"seed", "1179926867"},      {"steerAbsoluteMax", "1"},
            {"steerAbsoluteMin", "-1"},     {"steerEnabled", "true"},    {"steerMaxCount", "2"},
            {"steerMaxHoldMs", "200"},      {"steerMinCount", "0"},      {"steerMode", "offset"},
            {"steerOffsetMax", "0.2"},      {"steerOffsetMin", "-0.2"}};
}

SettingsCheck<InputInsertionSettings> InputInsertionMutator::CheckSettings(const SettingsMap& settings,
                                                                           std::uint32_t tickDurationMs)
{
    using namespace input_insertion_mutator_detail;
    using Check = SettingsCheck<InputInsertionSettings>;
    if (auto error = CheckSettingKeys(settings, DefaultSettings())) {
        return Check::Refused(std::move(*error));
    }
    const auto window = ParseWindowAndSeed(settings);
    const auto steering = ParseChannel(settings, kSteeringKeys);
    const auto accelerate = ParseChannel(settings, kAccelerateKeys);
    const auto brake = ParseChannel(settings, kBrakeKeys);
    const auto absoluteMinimum = ParseSteeringFraction(settings.at("steerAbsoluteMin"));
    const auto absoluteMaximum = ParseSteeringFraction(settings.at("steerAbsoluteMax"));
    const auto offsetMinimum = ParseSteeringFraction(settings.at("steerOffsetMin"));
    const auto offsetMaximum = ParseSteeringFraction(settings.at("steerOffsetMax"));
    const std::string& mode = settings.at("steerMode");
    if (!window || !steering || !accelerate || !brake || !absoluteMinimum || !absoluteMaximum || !offsetMinimum ||
        !offsetMaximum || (mode != "offset" && mode != "absolute")) {
        return Check::Refused("input insertion settings are invalid");
    }
    if (auto error = ValidateMutationWindow(*window, tickDurationMs)) {
        return Check::Refused(std::move(*error));
    }
    // Disabled channels are checked too.
    for (const auto& [channel, keys] : {std::pair{*steering, kSteeringKeys}, std::pair{*accelerate, kAccelerateKeys},
                                        std::pair{*brake, kBrakeKeys}}) {
        if (auto error = CheckChannel(channel, keys, tickDurationMs)) {
            return Check::Refused(std::move(*error));
        }
    }
    if (*absoluteMaximum < *absoluteMinimum || *offsetMaximum < *offsetMinimum) {
        return Check::Refused("input insertion steering ranges are invalid");
    }
    return Check::Valid({*window, *steering, *accelerate, *brake, mode == "offset", *absoluteMinimum, *absoluteMaximum,
                         *offsetMinimum, *offsetMaximum});
}

// Inserted events go to the end of the list until the final suffix
// replacement sorts them, so later lookups see earlier insertions (an
// appended event wins over an older one of equal time).
InputMutation InputInsertionMutator::Mutate(const InputMutationContext& context)
{
    using namespace input_insertion_mutator_detail;
    const InputEventList& base = *context.baseEvents;
    InputEventList working = base;
    const InputEventList& reference = base;
    MutationEngine engine = SeedMutationEngine(Window().seed, context.iterationIndex, context.stream);
    InsertionDraws draws(engine, Window(), context.tickDurationMs);

    if (settings_.steering.enabled) {
        const std::uint32_t count = draws.Count(settings_.steering);
        for (std::uint32_t i = 0; i < count; ++i) {
            const HoldSpan span = draws.Span(settings_.steering);
            const std::int32_t current = SteeringValueAt(working, span.startMs);
            std::int32_t value = 0;
            if (settings_.offsetSteering) {
                const std::int32_t change =
                    DrawBetween(engine, settings_.steerOffsetMinimum, settings_.steerOffsetMaximum);
                value = static_cast<std::int32_t>(ClampAnalogInput(std::int64_t{current} + change));
            } else {
                value = DrawBetween(engine, settings_.steerAbsoluteMinimum, settings_.steerAbsoluteMaximum);
            }
            ClearSpan(working, InputAction::Steer, span);
            working.push_back(SteerEvent(span.startMs, value));
            if (span.startMs < span.endMs) {
                working.push_back(SteerEvent(span.endMs, SteeringValueAt(reference, span.endMs)));
            }
        }
    }
    for (const auto& [channel, action] :
         {std::pair{settings_.accelerate, InputAction::Accelerate}, std::pair{settings_.brake, InputAction::Brake}}) {
        if (!channel.enabled) {
            continue;
        }
        const std::uint32_t count = draws.Count(channel);
        for (std::uint32_t i = 0; i < count; ++i) {
            const HoldSpan span = draws.Span(channel);
            const bool held = SwitchStateAt(working, action, span.startMs);
            ClearSpan(working, action, span);
            working.push_back(SwitchEvent(span.startMs, action, !held));
            if (span.startMs < span.endMs) {
                working.push_back(SwitchEvent(span.endMs, action, SwitchStateAt(reference, action, span.endMs)));
            }
        }
    }
    ReplaceInputSuffix(working, base, context.tickDurationMs, context.mutableBoundaryMs);
    return ListMutation(std::move(working), reference);
}

}  // namespace quenwick
