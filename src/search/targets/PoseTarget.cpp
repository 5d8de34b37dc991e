/*
 * Scores a tick by how far the car is from a wanted position and orientation, as one blended error
 * where lower is better. Settings give the orientation as yaw, pitch and roll in degrees; parsing
 * turns them into a quaternion once, so sessions compare rotations without going back to angles.
 * CheckSettings stands behind both ValidatePoseSettings and CreatePoseEvaluator. The evaluator
 * then copies its settings into the sessions it creates.
 */
#include "search/targets/PoseTarget.h"

#include "search/evaluation/CarPosition.h"
#include "search/evaluation/EvaluationWindow.h"
#include "search/settings/SettingKeys.h"
#include "search/settings/SettingParsers.h"
#include "search/text/DurationText.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace quenwick {

namespace pose_target_detail {

// Used only to show the rotation error in degrees; the score itself is built from radians.
constexpr double kPi = 3.141592653589793;
constexpr double kRadiansPerDegree = 0.017453292519943295;

class PoseSession final : public IterationEvaluationSession {
public:
    explicit PoseSession(const PoseSettings& settings) : settings_(settings) {}

    // Reads only the current state. The text is written here together with the score, as this
    // session has no separate describe step.
    std::optional<IterationScore> Evaluate(const std::optional<StateView>&, const StateView& current) override
    {
        // Braced by position: the point, then the quaternion as x, y, z, w, then the weight from 0
        // to 1.
        const vantorel::simulation::gpu_kernels::PoseMeasure measure{
            {settings_.x, settings_.y, settings_.z},
            {settings_.orientation.x, settings_.orientation.y, settings_.orientation.z, settings_.orientation.w},
            settings_.rotationWeight};
        const vantorel::simulation::gpu_kernels::PoseError error =
            measure.Error(CarPosition(current), CarRotation(current));
        const double positionError = error.position;
        const double rotationError = error.rotation;
        const double score = error.score;
        const auto timeMs = static_cast<double>(current.timeMs);
        std::ostringstream text;
        // The classic locale keeps the decimal point and digit grouping the same whatever the
        // global locale is.
        text.imbue(std::locale::classic());
        // Eight significant digits in total, not eight after the point.
        text.precision(8);
        text << "Pose error: " << score << " (position " << positionError << " m, rotation "
             << rotationError * 180.0 / kPi << " deg) at " << FormatDurationMs(timeMs);
        return IterationScore{score, timeMs, text.str()};
    }

private:
    PoseSettings settings_;
};

// Refuses on the first failed check: keys, then values and weight range, then the time window,
// which needs the parsed times.
SettingsCheck<PoseSettings> CheckSettings(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    using Check = SettingsCheck<PoseSettings>;
    if (auto error = CheckSettingKeys(settings, PoseEvaluator::DefaultSettings())) {
        return Check::Refused(std::move(*error));
    }
    const auto parsed = ParsePoseSettings(settings);
    if (!parsed) {
        return Check::Refused("pose settings must be finite and weight must be between 0 and 100");
    }
    if (auto error = ValidateEvaluationWindow(parsed->minTimeMs, parsed->maxTimeMs, tickDurationMs)) {
        return Check::Refused(std::move(*error));
    }
    return Check::Valid(*parsed);
}

}  // namespace pose_target_detail

PoseQuaternion PoseQuaternionFromDegrees(double yawDegrees, double pitchDegrees, double rollDegrees)
{
    using pose_target_detail::kRadiansPerDegree;
    // A unit quaternion holds the sine and cosine of half the rotation angle, hence the factor 0.5
    // on all three angles.
    const double yaw = yawDegrees * kRadiansPerDegree * 0.5;
    const double pitch = pitchDegrees * kRadiansPerDegree * 0.5;
    const double roll = rollDegrees * kRadiansPerDegree * 0.5;
    const double cy = std::cos(yaw);
    const double sy = std::sin(yaw);
    const double cp = std::cos(pitch);
    const double sp = std::sin(pitch);
    const double cr = std::cos(roll);
    const double sr = std::sin(roll);
    // The product yaw * pitch * roll written out, in the order x, y, z, w. With yaw 90 and the
    // others 0, the half angle is 45 degrees, so cy and sy are about 0.7071, cp and cr are 1, and
    // the result is (0, 0, 0.7071, 0.7071). Three zero angles give (0, 0, 0, 1), no rotation.
    return {cy * (sr * cp) - sy * (cr * sp), cy * (cr * sp) + sy * (sr * cp), sy * (cp * cr) - cy * (sp * sr),
            cy * (cp * cr) + sy * (sp * sr)};
}

SettingsMap PoseEvaluator::DefaultSettings()
{
    return {{"maxTimeMs", "6000"},
            {"minTimeMs", "1000"},
            {"pitchDegrees", "0"},
            {"rollDegrees", "0"},
            {"rotationWeightPercent", "50"},
            {"x", "0"},
            {"y", "0"},
            {"yawDegrees", "0"},
            {"z", "0"}};
}

EvaluationPlan PoseEvaluator::Plan(std::uint32_t, std::int64_t mutationBoundaryMs, std::uint32_t) const
{
    return WindowPlan(mutationBoundaryMs, settings_.minTimeMs, settings_.maxTimeMs);
}

std::unique_ptr<IterationEvaluationSession> PoseEvaluator::CreateSession() const
{
    return std::make_unique<pose_target_detail::PoseSession>(settings_);
}

bool PoseEvaluator::IsBetter(const IterationScore& candidate, const IterationScore& incumbent) const
{
    // An equal error does not count as better.
    return candidate.score < incumbent.score;
}

std::optional<PoseSettings> ParsePoseSettings(const SettingsMap& settings)
{
    const auto minTimeMs = ReadIntegerSetting(settings, "minTimeMs");
    const auto maxTimeMs = ReadIntegerSetting(settings, "maxTimeMs");
    const auto x = ReadNumberSetting(settings, "x");
    const auto y = ReadNumberSetting(settings, "y");
    const auto z = ReadNumberSetting(settings, "z");
    const auto yaw = ReadNumberSetting(settings, "yawDegrees");
    const auto pitch = ReadNumberSetting(settings, "pitchDegrees");
    const auto roll = ReadNumberSetting(settings, "rollDegrees");
    const auto weightPercent = ReadNumberSetting(settings, "rotationWeightPercent");
    // The weight is dereferenced only after the test that it was read, so the range checks must
    // stay last. Both 0 and 100 are accepted.
    if (!minTimeMs || !maxTimeMs || !x || !y || !z || !yaw || !pitch || !roll || !weightPercent ||
        *weightPercent < 0.0 || *weightPercent > 100.0) {
        return std::nullopt;
    }
    // Positional, in the field order of PoseSettings. The percentage becomes a share here: 50 is
    // stored as 0.5.
    return PoseSettings{
        *minTimeMs, *maxTimeMs, *x, *y, *z, PoseQuaternionFromDegrees(*yaw, *pitch, *roll), *weightPercent / 100.0};
}

std::optional<std::string> ValidatePoseSettings(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    return pose_target_detail::CheckSettings(settings, tickDurationMs).Error();
}

std::unique_ptr<IterationEvaluator> CreatePoseEvaluator(const SettingsMap& settings, std::uint32_t tickDurationMs)
{
    return std::make_unique<PoseEvaluator>(pose_target_detail::CheckSettings(settings, tickDurationMs).Require());
}

}  // namespace quenwick
