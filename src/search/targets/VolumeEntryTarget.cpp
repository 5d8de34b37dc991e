/*
 * Scores a run by how early it gets into an axis-aligned box, a lower score being better.
 * Validation and creation both go through CheckSettings, so they judge a settings map by the same
 * rules: the first answers the error text, the second requires the box. The evaluator keeps that
 * box and gives it to every session it creates, where RegionEntrySession works with it.
 */
#include "search/targets/VolumeEntryTarget.h"

#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"
#include "search/targets/RegionEntry.h"


namespace quenwick {

namespace volume_entry_target_detail {

SettingsCheck<VolumeBox> CheckSettings(const SettingsMap& settings)
{
    using Check = SettingsCheck<VolumeBox>;
    // A key error is answered before any value is read, so it wins over the general message about
    // centers and sizes.
    if (auto error = CheckSettingKeys(settings, VolumeEntryEvaluator::DefaultSettings())) {
        return Check::Refused(std::move(*error));
    }
    const auto box = ParseVolumeEntrySettings(settings);
    if (!box) {
        return Check::Refused("volume center must be finite and all sizes must be positive");
    }
    return Check::Valid(*box);
}

}  // namespace volume_entry_target_detail

vantorel::simulation::gpu_kernels::ScoreBox VolumeBox::Measured() const
{
    // Contains and EntryParameter both go through this conversion, so they test the same bounds.
    return {{minX, minY, minZ}, {maxX, maxY, maxZ}};
}

bool VolumeBox::Contains(const WorldPoint& point) const
{
    return Measured().Contains(point);
}

std::optional<double> VolumeBox::EntryParameter(const WorldPoint& from, const WorldPoint& to) const
{
    const vantorel::simulation::gpu_kernels::TickMeasure parameter = Measured().EntryParameter(from, to);
    // The present flag becomes an empty optional, so a miss can't be mistaken for a parameter of
    // 0.
    return parameter.present ? std::optional<double>(parameter.value) : std::nullopt;
}

SettingsMap VolumeEntryEvaluator::DefaultSettings()
{
    return {{"centerX", "0"}, {"centerY", "0"}, {"centerZ", "0"}, {"sizeX", "10"}, {"sizeY", "10"}, {"sizeZ", "10"}};
}

EvaluationPlan VolumeEntryEvaluator::Plan(std::uint32_t horizonMs, std::int64_t mutationBoundaryMs, std::uint32_t) const
{
    return {mutationBoundaryMs, horizonMs};
}

std::unique_ptr<IterationEvaluationSession> VolumeEntryEvaluator::CreateSession() const
{
    return std::make_unique<RegionEntrySession<VolumeBox>>(box_, "Volume entry time");
}

bool VolumeEntryEvaluator::IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const
{
    // The comparison is strict: a candidate that ties is not better.
    return candidate.score < incumbent.score;
}

std::optional<VolumeBox> ParseVolumeEntrySettings(const SettingsMap& settings)
{
    const auto cx = ReadNumberSetting(settings, "centerX");
    const auto cy = ReadNumberSetting(settings, "centerY");
    const auto cz = ReadNumberSetting(settings, "centerZ");
    const auto sx = ReadNumberSetting(settings, "sizeX");
    const auto sy = ReadNumberSetting(settings, "sizeY");
    const auto sz = ReadNumberSetting(settings, "sizeZ");
    // Writing !(size > 0) also refuses a NaN size, which size <= 0 would let through. The null
    // tests come first, so no missing value is dereferenced.
    if (!cx || !cy || !cz || !sx || !sy || !sz || !(*sx > 0.0) || !(*sy > 0.0) || !(*sz > 0.0)) {
        return std::nullopt;
    }
    // Half the size goes to each side: centerX 100 with sizeX 10 gives 95 to 105.
    return VolumeBox{*cx - *sx * 0.5, *cy - *sy * 0.5, *cz - *sz * 0.5,
                     *cx + *sx * 0.5, *cy + *sy * 0.5, *cz + *sz * 0.5};
}

std::optional<std::string> ValidateVolumeEntrySettings(const SettingsMap& settings, std::uint32_t)
{
    return volume_entry_target_detail::CheckSettings(settings).Error();
}

std::unique_ptr<IterationEvaluator> CreateVolumeEntryEvaluator(const SettingsMap& settings, std::uint32_t)
{
    return std::make_unique<VolumeEntryEvaluator>(volume_entry_target_detail::CheckSettings(settings).Require());
}

}  // namespace quenwick
