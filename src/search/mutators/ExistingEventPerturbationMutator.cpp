#include "search/mutators/ExistingEventPerturbationMutator.h"

#include "search/mutation/EventTimeArithmetic.h"
#include "search/mutation/EventTimeRange.h"
#include "search/mutation/MutationRandom.h"
#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"

#include <algorithm>

namespace quenwick {

namespace existing_event_perturbation_mutator_detail {

// A digest of the window's events and the list's length, FNV-style.
std::uint64_t Fingerprint(const InputEventList& base, std::size_t first, std::size_t last)
{
    constexpr std::uint64_t prime = 1099511628211ULL;
    std::uint64_t h = base.size();
    const auto mix = [&](std::uint64_t value) { h = (h * prime) ^ value; };
    for (std::size_t i = first; i < last; ++i) {
        const InputEvent& event = base[i];
        mix(static_cast<std::uint64_t>(std::int64_t{event.timeMs}));
        mix(static_cast<std::uint64_t>(event.action));
        mix(static_cast<std::uint64_t>(event.value.kind));
        switch (event.value.kind) {
        case InputValueKind::Switch:
            mix(static_cast<std::uint64_t>(event.value.switchState));
            break;
        case InputValueKind::Analog:
            mix(static_cast<std::uint64_t>(std::int64_t{event.value.analog}));
            break;
        default:
            mix(0);
            break;
        }
    }
    return h;
}

bool IsCandidate(const InputEvent& event, const ExistingEventPerturbationSettings& settings)
{
    switch (event.action) {
    case InputAction::Steer:
        return event.value.kind == InputValueKind::Analog;
    case InputAction::Accelerate:
    case InputAction::Gas:
        return settings.toggleAccelerate;
    case InputAction::Brake:
        return settings.toggleBrake;
    default:
        return false;
    }
}

void Perturb(InputEvent& event, MutationEngine& engine, std::int64_t maximumShiftTicks, std::uint32_t tickDurationMs,
             const ExistingEventPerturbationSettings& settings)
{
    const std::int64_t shift =
        static_cast<std::int64_t>(DrawUniformBelow(engine, 2 * static_cast<std::uint64_t>(maximumShiftTicks) + 1)) -
        maximumShiftTicks;
    const std::int64_t moved = SaturatingAdd(shift * std::int64_t{tickDurationMs}, event.timeMs);
    event.timeMs = EventTime(std::clamp(moved, settings.window.minimumTimeMs, settings.window.maximumTimeMs));

    if (event.action == InputAction::Steer && event.value.kind == InputValueKind::Analog) {
        if (settings.absoluteSteering) {
            event.value.analog = DrawBetween(engine, settings.steerAbsoluteMinimum, settings.steerAbsoluteMaximum);
        } else {
            const std::int32_t change = DrawBetween(engine, settings.steerDeltaMinimum, settings.steerDeltaMaximum);
            event.value.analog = static_cast<std::int32_t>(ClampAnalogInput(std::int64_t{event.value.analog} + change));
        }
    } else if (event.value.kind == InputValueKind::Switch) {
        event.value.switchState =
            event.value.switchState == SwitchState::Released ? SwitchState::Pressed : SwitchState::Released;
    }
}

}  // namespace existing_event_perturbation_mutator_detail

SettingsMap ExistingEventPerturbationMutator::DefaultSettings()
{
    return {{"maxCount", "3"},          {"maxTimeMs", "5990"},      {"maxTimeShiftMs", "100"},
            {"minCount", "1"},          {"minTimeMs", "1000"},      {"seed", "1179926867"},
            {"steerAbsoluteMax", "1"},  {"steerAbsoluteMin", "-1"}, {"steerDeltaMax", "0.15"},
            {"steerDeltaMin", "-0.15"}, {"steerMode", "delta"},     {"toggleAccelerate", "true"},
            {"toggleBrake", "true"}};
}

SettingsCheck<ExistingEventPerturbationSettings>
ExistingEventPerturbationMutator::CheckSettings(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    using Check = SettingsCheck<ExistingEventPerturbationSettings>;
    if (auto error = CheckSettingKeys(settings, DefaultSettings())) {
        return Check::Refused(std::move(*error));
    }
    const auto window = ParseWindowAndSeed(settings);
    const auto minimumCount = ParseCountSetting(settings.at("minCount"));
    const auto maximumCount = ParseCountSetting(settings.at("maxCount"));
    const auto maximumShift = ParseDurationSetting(settings.at("maxTimeShiftMs"));
    const auto deltaMinimum = ParseSteeringFraction(settings.at("steerDeltaMin"));
    const auto deltaMaximum = ParseSteeringFraction(settings.at("steerDeltaMax"));
    const auto absoluteMinimum = ParseSteeringFraction(settings.at("steerAbsoluteMin"));
    const auto absoluteMaximum = ParseSteeringFraction(settings.at("steerAbsoluteMax"));
    const auto toggleAccelerate = ParseBoolSetting(settings.at("toggleAccelerate"));
    const auto toggleBrake = ParseBoolSetting(settings.at("toggleBrake"));
    const std::string& mode = settings.at("steerMode");
    if (!window || !minimumCount || !maximumCount || !maximumShift || !deltaMinimum || !deltaMaximum ||
        !absoluteMinimum || !absoluteMaximum || !toggleAccelerate || !toggleBrake ||
        (mode != "delta" && mode != "absolute")) {
        return Check::Refused("existing-event perturbation settings are invalid");
    }
    if (auto error = ValidateMutationWindow(*window, tickDurationMs)) {
        return Check::Refused(std::move(*error));
    }
    if (*maximumCount < *minimumCount) {
        return Check::Refused("minimum perturbation count must not exceed maximum");
    }
    if (*maximumShift < 0 || *maximumShift % tickDurationMs != 0) {
        return Check::Refused("maximum timing shift must be a non-negative whole-tick value");
    }
    if (*deltaMaximum < *deltaMinimum || *absoluteMaximum < *absoluteMinimum) {
        return Check::Refused("steering ranges are invalid");
    }
    return Check::Valid({*window, *minimumCount, *maximumCount, *maximumShift, mode == "absolute", *deltaMinimum,
                         *deltaMaximum, *absoluteMinimum, *absoluteMaximum, *toggleAccelerate, *toggleBrake});
}

ExistingEventPerturbationMutator::ExistingEventPerturbationMutator(const ExistingEventPerturbationSettings& settings)
    : WindowedInputMutator(settings.window), settings_(settings)
{
}

void ExistingEventPerturbationMutator::RefreshCache(const InputEventList& base, std::size_t first, std::size_t last)
{
    using namespace existing_event_perturbation_mutator_detail;
    const std::uint64_t fingerprint = Fingerprint(base, first, last);
    if (cachedBase_ == &base && cachedFingerprint_ == fingerprint) {
        return;
    }
    cachedBase_ = &base;
    cachedFingerprint_ = fingerprint;
    windowEvents_.assign(base.begin() + static_cast<std::ptrdiff_t>(first),
                         base.begin() + static_cast<std::ptrdiff_t>(last));
    candidates_.clear();
    for (std::size_t i = 0; i < windowEvents_.size(); ++i) {
        if (IsCandidate(windowEvents_[i], settings_)) {
            candidates_.push_back(i);
        }
    }
}

InputMutation ExistingEventPerturbationMutator::Mutate(const InputMutationContext& context)
{
    using namespace existing_event_perturbation_mutator_detail;
    const InputEventList& base = *context.baseEvents;
    const EventTimeRange range = FindEventTimeRange(base, Window().minimumTimeMs, Window().maximumTimeMs);
    RefreshCache(base, range.first, range.last);

    InputEventList working = windowEvents_;
    std::uint64_t mutationCount = 0;
    if (!candidates_.empty()) {
        std::vector<std::size_t> order = candidates_;
        MutationEngine engine = SeedMutationEngine(Window().seed, context.iterationIndex, context.stream);
        ShuffleForMutation(engine, order);
        const std::uint32_t fewest = std::min(settings_.minimumCount, settings_.maximumCount);
        const std::uint32_t most = std::max(settings_.minimumCount, settings_.maximumCount);
        const std::size_t count =
            std::min<std::size_t>(std::uint64_t{fewest} + DrawUniformUpTo(engine, most - fewest), order.size());
        // Validation keeps the shift non-negative.
        const std::int64_t maximumShiftTicks = settings_.maximumTimeShiftMs / context.tickDurationMs;
        for (std::size_t i = 0; i < count; ++i) {
            Perturb(working[order[i]], engine, maximumShiftTicks, context.tickDurationMs, settings_);
        }
        NormalizeInputEvents(working, context.tickDurationMs);
        mutationCount = CountInputEventChanges(windowEvents_, working);
    }

    InputEventWindow window{Window().minimumTimeMs, Window().maximumTimeMs, std::move(working)};
    InputMutation mutation;
    mutation.mutationCount = mutationCount;
    if (context.acceptsWindow) {
        mutation.window = std::move(window);
    } else {
        mutation.events = ApplyInputWindow(base, window);
    }
    return mutation;
}

}  // namespace quenwick
