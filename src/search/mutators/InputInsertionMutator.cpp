/*
 * Checks the text settings for inserted holds, packs them into the pass record and runs the
 * insertion pass on a copy of the base events. One ChannelKeys table per channel lets steering,
 * accelerate and brake share the same parsing and range checks. CheckSettings parses the values
 * first, then checks the window, the channels and the steering ranges, and stops at the first
 * refusal. The constructor takes the values over unchecked, so only settings that passed
 * CheckSettings belong there.
 */
#include "search/mutators/InputInsertionMutator.h"

#include "search/mutation/InputEventMutationList.h"
#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"

#include <utility>

namespace quenwick {

namespace input_insertion_mutator_detail {

// Setting names for one channel, so that ParseChannel and CheckChannel need no branch per channel;
// name is used only at the start of refusal texts.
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
    // One unreadable value drops the whole channel, which CheckSettings reports as a general
    // refusal without naming the key.
    if (!enabled || !minimumCount || !maximumCount || !maximumHold) {
        return std::nullopt;
    }
    return InsertionChannel{*enabled, *minimumCount, *maximumCount, *maximumHold};
}

std::optional<std::string> CheckChannel(const InsertionChannel& channel, const ChannelKeys& keys,
                                        std::uint32_t tickDurationMs)
{
    // A hold of 0 passes. With 10 ms ticks 200 passes and 205 is refused, since 205 % 10 is 5. The
    // tick duration is the divisor and must not be 0.
    if (channel.maximumHoldMs < 0 || channel.maximumHoldMs % tickDurationMs != 0) {
        return std::string(keys.name) + " maximum hold time must be a non-negative whole-tick value";
    }
    if (channel.maximumCount < channel.minimumCount) {
        return std::string(keys.name) + " minimum count must not exceed maximum count";
    }
    return std::nullopt;
}

MutatorChannel RecordOf(const InsertionChannel& channel)
{
    return {channel.enabled ? 1u : 0u, channel.minimumCount, channel.maximumCount, channel.maximumHoldMs};
}

}  // namespace input_insertion_mutator_detail

SettingsMap InputInsertionMutator::DefaultSettings()
{
    // Steering values are fractions here and analog integers once parsed: 1 corresponds to 65536,
    // and 0.2 of that is 13107.2, in line with the 13107 default in InputInsertionSettings.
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
        // Channels are checked in the order steering, accelerate, brake, so with several bad ones
        // the first in that order gives the text.
        if (auto error = CheckChannel(channel, keys, tickDurationMs)) {
            return Check::Refused(std::move(*error));
        }
    }
    // Both ranges must be in order whichever mode is chosen, because the constructor records both.
    // Equal bounds pass.
    if (*absoluteMaximum < *absoluteMinimum || *offsetMaximum < *offsetMinimum) {
        return Check::Refused("input insertion steering ranges are invalid");
    }
    // Filled by position, so the order must follow the members of InputInsertionSettings; swapping
    // two of the four steering bounds would still compile. A mode other than offset can only be
    // absolute here, as other texts were refused above.
    return Check::Valid({*window, *steering, *accelerate, *brake, mode == "offset", *absoluteMinimum, *absoluteMaximum,
                         *offsetMinimum, *offsetMaximum});
}

InputInsertionMutator::InputInsertionMutator(const InputInsertionSettings& settings)
    : WindowedInputMutator(settings.window), record_(MutatorRecordOver(MutatorKind::InputInsertion, settings.window))
{
    using namespace input_insertion_mutator_detail;
    record_.steering = RecordOf(settings.steering);
    record_.accelerate = RecordOf(settings.accelerate);
    record_.brake = RecordOf(settings.brake);
    // The absolute range goes to the first analog pair and the offset range to the second; both
    // are set in either mode, and the flag below records which mode was chosen.
    record_.analogMinimum = settings.steerAbsoluteMinimum;
    record_.analogMaximum = settings.steerAbsoluteMaximum;
    record_.secondaryAnalogMinimum = settings.steerOffsetMinimum;
    record_.secondaryAnalogMaximum = settings.steerOffsetMaximum;
    record_.optionFlags = settings.offsetSteering ? vantorel::simulation::OffsetSteeringFlag : 0u;
}

// A hold's end restores what the base had there.
InputMutation InputInsertionMutator::Mutate(const InputMutationContext& context)
{
    const InputEventList& base = *context.baseEvents;
    InputEventList working = base;
    InputEventMutationList list(working, base, context.tickDurationMs, context.mutableBoundaryMs);
    // The lookups are built from base and not from working, so a state looked up for the end of a
    // hold does not include holds already inserted in this pass.
    vantorel::simulation::gpu_kernels::MutateInputInsertion(MutatorPass(record_, context), list,
                                                            InputEventLookups(base));
    return ListMutation(std::move(working), base);
}

}  // namespace quenwick
