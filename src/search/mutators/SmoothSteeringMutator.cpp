#include "search/mutators/SmoothSteeringMutator.h"

#include "search/mutation/EventTimeArithmetic.h"
#include "search/mutation/MutationRandom.h"
#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quenwick {

namespace smooth_steering_mutator_detail {

constexpr double kPi = 3.141592653589793;

// The raised-cosine share of the amplitude at `distanceMs` from the centre,
// in exactly this order of operations.
std::int64_t WeightedAmplitude(std::int64_t distanceMs, std::int64_t radiusMs, std::int32_t amplitude)
{
    if (radiusMs == 0) {
        return amplitude;
    }
    const double weight =
        (std::cos((static_cast<double>(distanceMs) * kPi) / static_cast<double>(radiusMs)) + 1.0) * 0.5 * amplitude;
    return std::llround(weight);
}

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
    if (*radius < 0 || *radius % tickDurationMs != 0) {
        return Check::Refused("smooth steering radius must be a non-negative whole-tick value");
    }
    if (*amplitudeMaximum < *amplitudeMinimum) {
        return Check::Refused("smooth steering amplitude minimum must not exceed maximum");
    }
    return Check::Valid({*window, *count, *radius, *amplitudeMinimum, *amplitudeMaximum});
}

InputMutation SmoothSteeringMutator::Mutate(const InputMutationContext& context)
{
    using namespace smooth_steering_mutator_detail;
    const InputEventList& base = *context.baseEvents;
    const std::int64_t tick = context.tickDurationMs;
    InputEventList working = base;
    MutationEngine engine = SeedMutationEngine(Window().seed, context.iterationIndex, context.stream);

    const std::int64_t firstTick = std::min(Window().minimumTimeMs / tick, Window().maximumTimeMs / tick);
    const std::int64_t lastTick = std::max(Window().minimumTimeMs / tick, Window().maximumTimeMs / tick);
    for (std::uint32_t deformation = 0; deformation < settings_.deformationCount; ++deformation) {
        const std::int64_t centre = DrawInRange(engine, firstTick, lastTick) * tick;
        const std::int32_t amplitude = DrawBetween(engine, settings_.amplitudeMinimum, settings_.amplitudeMaximum);
        const std::int64_t start = SnapTimeToTick(
            std::max(SaturatingAdd(centre, -settings_.radiusMs), Window().minimumTimeMs), context.tickDurationMs);
        // No event lies past the 32-bit timeline.
        const std::int64_t end = std::min({SaturatingAdd(centre, settings_.radiusMs), Window().maximumTimeMs,
                                           std::int64_t{std::numeric_limits<std::int32_t>::max()}});
        for (std::int64_t time = start; time <= end; time += tick) {
            // Reads the events this deformation appended at earlier ticks too.
            const std::int64_t value = SteeringValueAt(working, time) +
                                       WeightedAmplitude(std::llabs(time - centre), settings_.radiusMs, amplitude);
            InputEvent event;
            event.timeMs = static_cast<std::int32_t>(time);
            event.action = InputAction::Steer;
            event.value.kind = InputValueKind::Analog;
            event.value.analog = static_cast<std::int32_t>(ClampAnalogInput(value));
            working.push_back(event);
        }
        ReplaceInputSuffix(working, base, context.tickDurationMs, context.mutableBoundaryMs);
    }
    return ListMutation(std::move(working), base);
}

}  // namespace quenwick
