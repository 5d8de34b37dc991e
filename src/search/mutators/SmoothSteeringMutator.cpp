/*
 * Checks the settings of a smooth steering bend, stores them in the pass record and runs the pass
 * on a copy of the base events, with a taper that gives the weight for a distance. CheckSettings
 * refuses bad values before they reach the constructor, which copies them unchecked. Mutate takes
 * the taper radius from the same record the pass reads, so the two cannot drift apart.
 */
#include "search/mutators/SmoothSteeringMutator.h"

#include "search/mutation/InputEventMutationList.h"
#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"
#include "simulation/search_arithmetic/SmoothSteeringTaper.h"

namespace quenwick {

namespace smooth_steering_mutator_detail {

// The taper is computed per tick rather than tabled: a radius may span more
// ticks than a table should hold.
struct CosineTaper {
    std::int64_t radiusMs;
    // The cast to unsigned needs a distance of 0 or more; -10 would wrap to a huge value instead
    // of meaning 10 ms on the other side.
    double operator()(std::int64_t distanceMs) const
    {
        return vantorel::simulation::gpu_kernels::SmoothSteeringWeight(static_cast<std::uint64_t>(distanceMs),
                                                                        radiusMs);
    }
};

}  // namespace smooth_steering_mutator_detail

SettingsMap SmoothSteeringMutator::DefaultSettings()
{
    return {{"amplitudeMax", "0.2"}, {"amplitudeMin", "-0.2"}, {"deformationCount", "1"}, {"maxTimeMs", "5990"},
            {"minTimeMs", "1000"},   {"radiusMs", "200"},      {"seed", "1179926867"}};
}

SettingsCheck<SmoothSteeringSettings> SmoothSteeringMutator::CheckSettings(const SettingsMap& settings,
                                                                           std::uint32_t tickDurationMs)
{
    using Check = SettingsCheck<SmoothSteeringSettings>;
    if (auto error = CheckSettingKeys(settings, DefaultSettings())) {
        return Check::Refused(std::move(*error));
    }
    const auto window = ParseWindowAndSeed(settings);
    const auto count = ParseCountSetting(settings.at("deformationCount"));
    const auto radius = ParseDurationSetting(settings.at("radiusMs"));
    const auto amplitudeMinimum = ParseSteeringFraction(settings.at("amplitudeMin"));
    const auto amplitudeMaximum = ParseSteeringFraction(settings.at("amplitudeMax"));
    if (!window || !count || !radius || !amplitudeMinimum || !amplitudeMaximum) {
        return Check::Refused("smooth steering settings are invalid");
    }
    if (auto error = ValidateMutationWindow(*window, tickDurationMs)) {
        return Check::Refused(std::move(*error));
    }
    if (*count == 0) {
        return Check::Refused("smooth steering deformation count must be greater than zero");
    }
    // A radius of 0 passes. With 10 ms ticks 200 is exactly 20 ticks, while 195 leaves a remainder
    // of 5 and is refused.
    if (*radius < 0 || *radius % tickDurationMs != 0) {
        return Check::Refused("smooth steering radius must be a non-negative whole-tick value");
    }
    // Equal amplitudes pass, and both may have the same sign; only a reversed order is refused.
    if (*amplitudeMaximum < *amplitudeMinimum) {
        return Check::Refused("smooth steering amplitude minimum must not exceed maximum");
    }
    return Check::Valid({*window, *count, *radius, *amplitudeMinimum, *amplitudeMaximum});
}

SmoothSteeringMutator::SmoothSteeringMutator(const SmoothSteeringSettings& settings)
    : WindowedInputMutator(settings.window), record_(MutatorRecordOver(MutatorKind::SmoothSteering, settings.window))
{
    // The number of deformations is fixed rather than drawn from a range, so it goes into
    // minimumCount alone. The radius travels in timeParameterMs, where Mutate reads it back for
    // the taper.
    record_.minimumCount = settings.deformationCount;
    record_.timeParameterMs = settings.radiusMs;
    record_.analogMinimum = settings.amplitudeMinimum;
    record_.analogMaximum = settings.amplitudeMaximum;
}

InputMutation SmoothSteeringMutator::Mutate(const InputMutationContext& context)
{
    using namespace smooth_steering_mutator_detail;
    const InputEventList& base = *context.baseEvents;
    InputEventList working = base;
    InputEventMutationList list(working, base, context.tickDurationMs, context.mutableBoundaryMs);
    vantorel::simulation::gpu_kernels::MutateSmoothSteering(MutatorPass(record_, context), list,
                                                            CosineTaper{record_.timeParameterMs});
    return ListMutation(std::move(working), base);
}

}  // namespace quenwick
