/*
 * Ranks runs by a score from a custom volume, lower being better. CheckSettings is the single gate
 * from text to volume: the validator reports its error and the factory throws it, so both accept
 * the same settings. The evaluator then hands its volume to a region entry session created for
 * each request.
 */
#include "search/targets/CustomVolumeEntryTarget.h"

#include "search/settings/SettingKeys.h"
#include "search/targets/RegionEntry.h"

namespace quenwick {

namespace custom_volume_entry_target_detail {

SettingsCheck<CustomVolumeSettings> CheckSettings(const SettingsMap& settings)
{
    using Check = SettingsCheck<CustomVolumeSettings>;
    // Runs before parsing so that a missing or unknown key is named, instead of ending in the
    // general message below.
    if (auto error = CheckSettingKeys(settings, CustomVolumeEntryEvaluator::DefaultSettings())) {
        return Check::Refused(std::move(*error));
    }
    auto volume = ParseCustomVolumeEntrySettings(settings);
    if (!volume) {
        return Check::Refused(
            "custom volume requires a simple polygon, a valid plane, finite origin, and positive extrusion depth");
    }
    return Check::Valid(std::move(*volume));
}

}  // namespace custom_volume_entry_target_detail

// Also the list of legal keys, since CheckSettings compares against it: a new setting has to be
// added here or it is refused as unknown. The values themselves have to pass the parser; the
// polygon is a triangle of area 50.
SettingsMap CustomVolumeEntryEvaluator::DefaultSettings()
{
    return {{"depth", "5"},   {"originX", "0"}, {"originY", "0"},
            {"originZ", "0"}, {"plane", "xz"},  {"polygon", "-5,-5;5,-5;0,5"}};
}

EvaluationPlan CustomVolumeEntryEvaluator::Plan(std::uint32_t horizonMs, std::int64_t mutationBoundaryMs,
                                                std::uint32_t) const
{
    return {mutationBoundaryMs, horizonMs};
}

std::unique_ptr<IterationEvaluationSession> CustomVolumeEntryEvaluator::CreateSession() const
{
    return std::make_unique<RegionEntrySession<CustomVolumeSettings>>(volume_, "Custom volume entry time");
}

bool CustomVolumeEntryEvaluator::IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const
{
    // Strict, so of two equal scores neither is better and a tie is left to the caller.
    return candidate.score < incumbent.score;
}

std::optional<std::string> ValidateCustomVolumeEntrySettings(const SettingsMap& settings, std::uint32_t)
{
    return custom_volume_entry_target_detail::CheckSettings(settings).Error();
}

std::unique_ptr<IterationEvaluator> CreateCustomVolumeEntryEvaluator(const SettingsMap& settings, std::uint32_t)
{
    // Require throws std::invalid_argument with the validator's text when the settings are
    // refused, so no evaluator is built from them.
    return std::make_unique<CustomVolumeEntryEvaluator>(
        custom_volume_entry_target_detail::CheckSettings(settings).Require());
}

}  // namespace quenwick
