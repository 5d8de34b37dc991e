/*
 * Changes events that already lie in the mutator's time window, leaving the choice and the
 * arithmetic of each change to the shared perturbation steps. Settings text is checked once and
 * packed into the record those steps read. A mutation finds the window's events, refreshes a cache
 * of them and of the positions eligible for change, perturbs a copy and returns it as a window or
 * a complete list. The cache lives in the object, so calls on one object must not overlap.
 */
#include "search/mutators/ExistingEventPerturbationMutator.h"

#include "search/mutation/EventTimeRange.h"
#include "search/mutation/InputEventMutationList.h"
#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"

#include <algorithm>

namespace quenwick {

namespace existing_event_perturbation_mutator_detail {

// A digest of the window's events and the list's length, FNV-style.
std::uint64_t Fingerprint(const InputEventList& base, std::size_t first, std::size_t last)
{
    // The list's length starts the digest, and each event then adds four words in a fixed order.
    // Events outside the window count only through the length, which is enough because the cache
    // holds nothing else of them.
    constexpr std::uint64_t prime = 1099511628211ULL;
    std::uint64_t h = base.size();
    const auto mix = [&](std::uint64_t value) { h = (h * prime) ^ value; };
    for (std::size_t i = first; i < last; ++i) {
        const InputEvent& event = base[i];
        // Widening through a signed 64-bit type extends the sign, so a negative time has one
        // well-defined word.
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
            // Keeps the number of words per event at four for any other kind.
            mix(0);
            break;
        }
    }
    return h;
}

}  // namespace existing_event_perturbation_mutator_detail

SettingsMap ExistingEventPerturbationMutator::DefaultSettings()
{
    // CheckSettings uses this map as the reference for its key check, so a setting added or
    // renamed here must be changed there too.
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
    // The keys are checked first because at() below throws for an absent key.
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
    // All values must parse whichever steering mode is chosen: a bad absolute bound is refused in
    // delta mode too.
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
    // With a 10 ms tick a shift of 100 passes and 105 is refused; 0 is allowed. The remainder
    // needs a nonzero tick duration.
    if (*maximumShift < 0 || *maximumShift % tickDurationMs != 0) {
        return Check::Refused("maximum timing shift must be a non-negative whole-tick value");
    }
    // Equal ends are accepted in both ranges, and again the mode does not matter.
    if (*deltaMaximum < *deltaMinimum || *absoluteMaximum < *absoluteMinimum) {
        return Check::Refused("steering ranges are invalid");
    }
    // The values fill the settings record by position. Several neighbours share a type, so a
    // swapped pair could compile unnoticed; keep this order equal to the record's fields.
    return Check::Valid({*window, *minimumCount, *maximumCount, *maximumShift, mode == "absolute", *deltaMinimum,
                         *deltaMaximum, *absoluteMinimum, *absoluteMaximum, *toggleAccelerate, *toggleBrake});
}

ExistingEventPerturbationMutator::ExistingEventPerturbationMutator(const ExistingEventPerturbationSettings& settings)
    : WindowedInputMutator(settings.window), record_(MutatorRecordOver(MutatorKind::ExistingEvent, settings.window))
{
    namespace sim = vantorel::simulation;
    record_.minimumCount = settings.minimumCount;
    record_.maximumCount = settings.maximumCount;
    // The record's general fields take this mutator's meaning here: the time parameter is the
    // largest shift, the first analog range is the steering delta and the second the absolute
    // steering value.
    record_.timeParameterMs = settings.maximumTimeShiftMs;
    record_.analogMinimum = settings.steerDeltaMinimum;
    record_.analogMaximum = settings.steerDeltaMaximum;
    record_.secondaryAnalogMinimum = settings.steerAbsoluteMinimum;
    record_.secondaryAnalogMaximum = settings.steerAbsoluteMaximum;
    // These flags serve twice: they decide which events RefreshCache keeps as candidates and are
    // read again through the record when the events are perturbed.
    record_.optionFlags = (settings.absoluteSteering ? sim::AbsoluteSteeringFlag : 0u) |
                          (settings.toggleAccelerate ? sim::ToggleAccelerateFlag : 0u) |
                          (settings.toggleBrake ? sim::ToggleBrakeFlag : 0u);
}

void ExistingEventPerturbationMutator::RefreshCache(const InputEventList& base, std::size_t first, std::size_t last)
{
    using namespace existing_event_perturbation_mutator_detail;
    const std::uint64_t fingerprint = Fingerprint(base, first, last);
    // The address alone is not enough, because the pipeline passes a local list whose contents
    // change from pass to pass and whose address can recur. The option flags are set at
    // construction and so are not part of the key.
    if (cachedBase_ == &base && cachedFingerprint_ == fingerprint) {
        return;
    }
    cachedBase_ = &base;
    cachedFingerprint_ = fingerprint;
    windowEvents_.assign(base.begin() + static_cast<std::ptrdiff_t>(first),
                         base.begin() + static_cast<std::ptrdiff_t>(last));
    // Candidates are positions within windowEvents_, not within the base: if the window begins at
    // base position 5, the event at base position 6 is stored as 1. Both must therefore be rebuilt
    // together.
    candidates_.clear();
    for (std::size_t i = 0; i < windowEvents_.size(); ++i) {
        const InputEvent& event = windowEvents_[i];
        if (vantorel::simulation::gpu_kernels::IsPerturbationCandidate(static_cast<std::uint32_t>(event.action),
                                                                       static_cast<std::uint32_t>(event.value.kind),
                                                                       record_.optionFlags)) {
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

    // The cached events stay untouched, since they serve as the base of the list below, as the
    // reference for the count and as the start of the next call.
    InputEventList working = windowEvents_;
    std::uint64_t mutationCount = 0;
    // With no eligible event the copy stays equal to the cached events and the count stays 0.
    if (!candidates_.empty()) {
        // The steps receive a writable pointer to the positions. A copy keeps the cached order
        // intact, so a result cannot depend on which iterations ran before it.
        std::vector<std::size_t> order = candidates_;
        InputEventMutationList list(working, windowEvents_, context.tickDurationMs, context.mutableBoundaryMs);
        vantorel::simulation::gpu_kernels::PerturbExistingEvents(MutatorPass(record_, context), list, order.data(),
                                                                 static_cast<std::uint32_t>(order.size()));
        // The count comes from comparing the lists, not from the number of steps tried. It is
        // taken before working is moved into the window.
        mutationCount = CountInputEventChanges(windowEvents_, working);
    }

    InputEventWindow window{Window().minimumTimeMs, Window().maximumTimeMs, std::move(working)};
    InputMutation mutation;
    mutation.mutationCount = mutationCount;
    if (context.acceptsWindow) {
        mutation.window = std::move(window);
    } else {
        // The pipeline's passes take this branch, since it asks them for complete lists; the
        // changed window is spliced into the base they were given.
        mutation.events = ApplyInputWindow(base, window);
    }
    return mutation;
}

}  // namespace quenwick
