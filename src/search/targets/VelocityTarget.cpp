/*
 * Scores a tick by the car's speed, or by its speed along a chosen direction, where higher is
 * better. ParseVelocitySettings reads the map, scales the direction to unit length and turns the
 * alignment percentage into a cosine, so a session can use the values as they are. CheckSettings
 * adds the key and window checks around it and serves both ValidateVelocitySettings and
 * CreateVelocityEvaluator. Sessions may leave a tick without a score; the text for a score is
 * added by Describe.
 */
#include "search/targets/VelocityTarget.h"

#include "search/evaluation/EvaluationWindow.h"
#include "search/evaluation/ScoreDescriptions.h"
#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"
#include "simulation/search_arithmetic/TargetScores.h"

#include <cmath>

namespace quenwick {

namespace velocity_target_detail {

// One threshold serves both uses in ParseVelocitySettings: whether to normalise the direction, and
// whether to refuse it as zero.
constexpr double kZeroLength = vantorel::simulation::gpu_kernels::ScoreZeroLength;

double Length(double x, double y, double z)
{
    return vantorel::simulation::gpu_kernels::ScoreLength(x, y, z);
}

class VelocitySession final : public IterationEvaluationSession {
public:
    // Filled by position. The direction must already be unit length or zero, which
    // ParseVelocitySettings sees to.
    explicit VelocitySession(const VelocitySettings& settings)
        : measure_{settings.projected,
                   settings.alignmentEnabled,
                   {settings.directionX, settings.directionY, settings.directionZ},
                   settings.minAlignment}
    {
    }

    std::optional<IterationScore> Evaluate(const std::optional<StateView>&, const StateView& current) override
    {
        const vantorel::simulation::gpu_kernels::TickMeasure measure =
            measure_({static_cast<double>(current.car.linearSpeed.x), static_cast<double>(current.car.linearSpeed.y),
                      static_cast<double>(current.car.linearSpeed.z)});
        // A tick the measure rejects has no score at all, which differs from a score of 0.
        if (!measure.present) {
            return std::nullopt;
        }
        return IterationScore{measure.value, static_cast<double>(current.timeMs), {}};
    }

    void Describe(IterationScore& score) const override
    {
        // The label follows the same flag that was given to the measure, so the text matches the
        // kind of speed scored.
        score.description = FormatMeasurementAt(measure_.projected ? "Projected velocity" : "Velocity", score.score,
                                                "m/s", score.timeMs);
    }

private:
    vantorel::simulation::gpu_kernels::VelocityMeasure measure_;
};

SettingsCheck<VelocitySettings> CheckSettings(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    using Check = SettingsCheck<VelocitySettings>;
    if (auto error = CheckSettingKeys(settings, VelocityEvaluator::DefaultSettings())) {
        return Check::Refused(std::move(*error));
    }
    // Receives the parser's own message, so a refusal can tell a bad value from a zero direction
    // or an alignment out of range.
    std::string error;
    const auto parsed = ParseVelocitySettings(settings, &error);
    if (!parsed) {
        return Check::Refused(std::move(error));
    }
    if (auto windowError = ValidateEvaluationWindow(parsed->minTimeMs, parsed->maxTimeMs, tickDurationMs)) {
        return Check::Refused(std::move(*windowError));
    }
    return Check::Valid(*parsed);
}

}  // namespace velocity_target_detail

SettingsMap VelocityEvaluator::DefaultSettings()
{
    // In total mode with alignment off the direction plays no part, but it must still be readable,
    // so it has a default too.
    return {{"alignmentEnabled", "false"}, {"directionX", "1"},   {"directionY", "0"},
            {"directionZ", "0"},           {"maxTimeMs", "6000"}, {"minAlignmentPercent", "-100"},
            {"minTimeMs", "1000"},         {"mode", "total"}};
}

EvaluationPlan VelocityEvaluator::Plan(std::uint32_t, std::int64_t mutationBoundaryMs, std::uint32_t) const
{
    return WindowPlan(mutationBoundaryMs, settings_.minTimeMs, settings_.maxTimeMs);
}

std::unique_ptr<IterationEvaluationSession> VelocityEvaluator::CreateSession() const
{
    return std::make_unique<velocity_target_detail::VelocitySession>(settings_);
}

bool VelocityEvaluator::IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const
{
    // An equal speed does not count as better.
    return candidate.score > incumbent.score;
}

std::optional<VelocitySettings> ParseVelocitySettings(const SettingsMap& settings, std::string* error)
{
    using velocity_target_detail::kZeroLength;
    using velocity_target_detail::Length;
    // Lets each failed check set the message and return empty in one statement. A null error
    // pointer just drops the message.
    const auto refuse = [&](const char* text) -> std::optional<VelocitySettings> {
        if (error != nullptr) {
            *error = text;
        }
        return std::nullopt;
    };
    const auto minTimeMs = ReadIntegerSetting(settings, "minTimeMs");
    const auto maxTimeMs = ReadIntegerSetting(settings, "maxTimeMs");
    const auto x = ReadNumberSetting(settings, "directionX");
    const auto y = ReadNumberSetting(settings, "directionY");
    const auto z = ReadNumberSetting(settings, "directionZ");
    const auto minAlignmentPercent = ReadNumberSetting(settings, "minAlignmentPercent");
    const auto alignment = settings.find("alignmentEnabled");
    // A missing entry is treated like an unreadable one: both leave this empty and are refused
    // below.
    const auto alignmentEnabled = alignment == settings.end() ? std::nullopt : ParseBoolSetting(alignment->second);
    const auto mode = settings.find("mode");
    const bool modeValid = mode != settings.end() && (mode->second == "total" || mode->second == "projected");
    if (!minTimeMs || !maxTimeMs || !x || !y || !z || !minAlignmentPercent || !alignmentEnabled || !modeValid) {
        return refuse("velocity settings contain invalid values");
    }

    VelocitySettings parsed;
    parsed.minTimeMs = *minTimeMs;
    parsed.maxTimeMs = *maxTimeMs;
    parsed.projected = mode->second == "projected";
    parsed.alignmentEnabled = *alignmentEnabled;
    // VelocitySettings starts with direction (1, 0, 0). Without this reset, a zero direction would
    // skip the scaling below and pass as the x axis.
    parsed.directionX = parsed.directionY = parsed.directionZ = 0.0;
    // Dividing only above the threshold avoids a division by zero. For example, (3, 0, 4) has
    // length 5 and becomes (0.6, 0, 0.8).
    if (const double length = Length(*x, *y, *z); length > kZeroLength) {
        parsed.directionX = *x / length;
        parsed.directionY = *y / length;
        parsed.directionZ = *z / length;
    }
    // The stored direction is now either about length 1 or exactly zero, so this finds the inputs
    // that were too short to scale. A zero direction is accepted when neither projection nor
    // alignment needs it.
    if ((parsed.projected || parsed.alignmentEnabled) &&
        Length(parsed.directionX, parsed.directionY, parsed.directionZ) <= kZeroLength) {
        return refuse("velocity direction must be non-zero");
    }
    // Applies even when alignment is off. The limits themselves, -100 and 100, are accepted.
    if (std::fabs(*minAlignmentPercent) > 100.0) {
        return refuse("minimum alignment must be between -100 and 100");
    }
    // The percentage becomes the least allowed cosine: 50 gives 0.5, an angle of at most 60
    // degrees, and -100 gives -1, the lowest value a cosine can have.
    parsed.minAlignment = *minAlignmentPercent / 100.0;
    return parsed;
}

std::optional<std::string> ValidateVelocitySettings(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    return velocity_target_detail::CheckSettings(settings, tickDurationMs).Error();
}

std::unique_ptr<IterationEvaluator> CreateVelocityEvaluator(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    // Runs the full check again, so creation does not depend on an earlier call to
    // ValidateVelocitySettings.
    return std::make_unique<VelocityEvaluator>(
        velocity_target_detail::CheckSettings(settings, tickDurationMs).Require());
}

}  // namespace quenwick
