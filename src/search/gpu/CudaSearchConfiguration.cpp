/*
 * Translates text settings into the typed modifier and evaluator records of the GPU search. Small
 * readers look up a key, parse its text and throw when either step fails, so no default silently
 * replaces a bad value. The two Build functions pick a record type by component id and fill it
 * through these readers or through a target's group parser. Modifier settings are first moved onto
 * the input timeline, while target settings are read as given.
 */
#include "search/gpu/CudaSearchConfiguration.h"

#include "search/registry/RegistrationSettings.h"
#include "search/settings/SettingParsers.h"
#include "search/targets/PointTarget.h"
#include "search/targets/PoseTarget.h"
#include "search/targets/VelocityTarget.h"
#include "search/targets/VolumeEntryTarget.h"

#include <optional>
#include <stdexcept>

namespace quenwick {

namespace cuda_search_configuration_detail {

using namespace vantorel::experimental;

// The validators admit no such text; reaching here means a caller skipped them.
[[noreturn]] void Unreadable(const std::string& key)
{
    throw std::invalid_argument("CUDA configuration setting is unreadable: " + key);
}

// Returns a reference into the map, so it holds only while the map lives and the entry is
// unchanged. A missing key ends in the same exception as unreadable text.
const std::string& Text(const SettingsMap& settings, const std::string& key)
{
    const auto found = settings.find(key);
    if (found == settings.end()) {
        Unreadable(key);
    }
    return found->second;
}

// Unwraps a parser's result or throws. The key serves only the message, which is why the group
// parsers can pass a label such as "velocity settings" instead of a real key.
template<typename T>
T Required(std::optional<T> value, const std::string& key)
{
    if (!value) {
        Unreadable(key);
    }
    return *value;
}

// Text runs first, so a missing key throws before the parser is called. The other typed readers
// follow the same order.
std::uint32_t Count(const SettingsMap& settings, const std::string& key)
{
    return Required(ParseCountSetting(Text(settings, key)), key);
}

// Serves both points in time, such as the window's bounds, and durations, such as holds and radii.
// The keys read through it are in milliseconds.
std::int64_t Time(const SettingsMap& settings, const std::string& key)
{
    return Required(ParsePlainDecimalInt64(Text(settings, key)), key);
}

// The text spells a steering fraction, but the result is a 32-bit integer.
std::int32_t Analog(const SettingsMap& settings, const std::string& key)
{
    return Required(ParseSteeringFraction(Text(settings, key)), key);
}

bool Switch(const SettingsMap& settings, const std::string& key)
{
    return Required(ParseBoolSetting(Text(settings, key)), key);
}

// Both steering ranges are read whatever the mode, so the delta keys must be present and readable
// even in absolute mode, and the absolute keys even in delta mode.
PhysicsSandboxCudaExistingEventModifier ExistingEvent(const SettingsMap& settings)
{
    PhysicsSandboxCudaExistingEventModifier modifier;
    modifier.window = ReadCudaModifierWindow(settings);
    modifier.minimumCount = Count(settings, "minCount");
    modifier.maximumCount = Count(settings, "maxCount");
    modifier.maximumTimeShiftMs = Time(settings, "maxTimeShiftMs");
    // A comparison with one exact word: any other text, including a different spelling of it,
    // leaves this flag false. The mode key itself must still be present.
    modifier.absoluteSteering = Text(settings, "steerMode") == "absolute";
    modifier.steeringDeltaMinimum = Analog(settings, "steerDeltaMin");
    modifier.steeringDeltaMaximum = Analog(settings, "steerDeltaMax");
    modifier.steeringAbsoluteMinimum = Analog(settings, "steerAbsoluteMin");
    modifier.steeringAbsoluteMaximum = Analog(settings, "steerAbsoluteMax");
    modifier.toggleAccelerate = Switch(settings, "toggleAccelerate");
    modifier.toggleBrake = Switch(settings, "toggleBrake");
    return modifier;
}

// The first missing or unreadable key throws, so the caller never receives a partly filled
// modifier.
PhysicsSandboxCudaSmoothSteeringModifier SmoothSteering(const SettingsMap& settings)
{
    PhysicsSandboxCudaSmoothSteeringModifier modifier;
    modifier.window = ReadCudaModifierWindow(settings);
    modifier.deformationCount = Count(settings, "deformationCount");
    modifier.radiusMs = Time(settings, "radiusMs");
    modifier.amplitudeMinimum = Analog(settings, "amplitudeMin");
    modifier.amplitudeMaximum = Analog(settings, "amplitudeMax");
    return modifier;
}

// The three channels share one shape and differ only in their key names. A channel's counts and
// hold time are read even when its switch is off, so a disabled channel still needs readable
// values.
PhysicsSandboxCudaInputInsertionModifier InputInsertion(const SettingsMap& settings)
{
    PhysicsSandboxCudaInputInsertionModifier modifier;
    modifier.window = ReadCudaModifierWindow(settings);
    modifier.steering = ReadCudaInsertionChannel(settings, "steerEnabled", "steerMinCount", "steerMaxCount",
                                                 "steerMaxHoldMs");
    modifier.accelerate = ReadCudaInsertionChannel(settings, "accelerateEnabled", "accelerateMinCount",
                                                   "accelerateMaxCount", "accelerateMaxHoldMs");
    modifier.brake =
        ReadCudaInsertionChannel(settings, "brakeEnabled", "brakeMinCount", "brakeMaxCount", "brakeMaxHoldMs");
    // Only the exact word "offset" sets this flag. The absolute and the offset range are both
    // filled below in either case.
    modifier.steeringOffset = Text(settings, "steerMode") == "offset";
    modifier.steeringAbsoluteMinimum = Analog(settings, "steerAbsoluteMin");
    modifier.steeringAbsoluteMaximum = Analog(settings, "steerAbsoluteMax");
    modifier.steeringOffsetMinimum = Analog(settings, "steerOffsetMin");
    modifier.steeringOffsetMaximum = Analog(settings, "steerOffsetMax");
    return modifier;
}

// A deletion channel carries just a switch and a maximum count. Unlike insertion, no minimum
// count, hold time or steering range is read.
PhysicsSandboxCudaInputDeletionModifier InputDeletion(const SettingsMap& settings)
{
    PhysicsSandboxCudaInputDeletionModifier modifier;
    modifier.window = ReadCudaModifierWindow(settings);
    modifier.steering = ReadCudaDeletionChannel(settings, "steerEnabled", "steerMaxCount");
    modifier.accelerate = ReadCudaDeletionChannel(settings, "accelerateEnabled", "accelerateMaxCount");
    modifier.brake = ReadCudaDeletionChannel(settings, "brakeEnabled", "brakeMaxCount");
    return modifier;
}

// The settings come separately from the pass because the caller hands over a copy with converted
// times. Only the id may be taken from the pass here; reading its own settings would bring back
// the unconverted times.
PhysicsSandboxCudaModifier Modifier(const SearchComponentConfiguration& pass, const SettingsMap& settings)
{
    if (pass.id == "random-steering") {
        return PhysicsSandboxCudaRandomSteeringModifier{ReadCudaModifierWindow(settings)};
    }
    if (pass.id == "existing-event-perturbation") {
        return ExistingEvent(settings);
    }
    if (pass.id == "smooth-steering") {
        return SmoothSteering(settings);
    }
    if (pass.id == "input-insertion") {
        return InputInsertion(settings);
    }
    if (pass.id == "input-deletion") {
        return InputDeletion(settings);
    }
    // An unknown id stops the whole build. Skipping the pass instead would let the search run with
    // a different pipeline from the one requested.
    throw std::invalid_argument("CUDA does not support modifier: " + pass.id);
}

// The group parser reads all the velocity settings at once, so a failure names the group and not
// the single key. The record is filled by position, so the order of the values must match its
// fields.
PhysicsSandboxCudaEvaluator Velocity(const SettingsMap& settings)
{
    const VelocitySettings parsed = Required(ParseVelocitySettings(settings, nullptr), "velocity settings");
    return PhysicsSandboxCudaVelocityEvaluator{parsed.projected,
                                               parsed.alignmentEnabled,
                                               {parsed.directionX, parsed.directionY, parsed.directionZ},
                                               parsed.minAlignment};
}

// The rotation goes in as x, y, z, w, followed by the weight. These are filled by position, so
// putting w first could still compile and yield a different rotation.
PhysicsSandboxCudaEvaluator Pose(const SettingsMap& settings)
{
    const PoseSettings parsed = Required(ParsePoseSettings(settings), "pose settings");
    const PoseQuaternion& rotation = parsed.orientation;
    return PhysicsSandboxCudaPoseEvaluator{
        {parsed.x, parsed.y, parsed.z}, rotation.x, rotation.y, rotation.z, rotation.w, parsed.rotationWeight};
}

// The box is passed as two corners, the minimum first and the maximum second.
PhysicsSandboxCudaEvaluator VolumeEntry(const SettingsMap& settings)
{
    const VolumeBox box = Required(ParseVolumeEntrySettings(settings), "volume settings");
    return PhysicsSandboxCudaVolumeEntryEvaluator{{box.minX, box.minY, box.minZ}, {box.maxX, box.maxY, box.maxZ}};
}

}  // namespace cuda_search_configuration_detail

// Shared by all five modifier kinds, so each pass must carry its own time bounds and seed under
// these key names. The seed is parsed by the same rule as a count.
vantorel::experimental::PhysicsSandboxCudaModifierWindow ReadCudaModifierWindow(const SettingsMap& settings)
{
    using namespace cuda_search_configuration_detail;
    return {Time(settings, "minTimeMs"), Time(settings, "maxTimeMs"), Count(settings, "seed")};
}

// The caller supplies the key names, so one reader serves steering, accelerate and brake. The two
// count keys have the same type; swapping them would compile and exchange the limits.
vantorel::experimental::PhysicsSandboxCudaInsertionChannel ReadCudaInsertionChannel(
    const SettingsMap& settings, const std::string& enabledKey, const std::string& minimumCountKey,
    const std::string& maximumCountKey, const std::string& maximumHoldKey)
{
    using namespace cuda_search_configuration_detail;
    return {Switch(settings, enabledKey), Count(settings, minimumCountKey), Count(settings, maximumCountKey),
            Time(settings, maximumHoldKey)};
}

vantorel::experimental::PhysicsSandboxCudaDeletionChannel ReadCudaDeletionChannel(const SettingsMap& settings,
                                                                                 const std::string& enabledKey,
                                                                                 const std::string& maximumCountKey)
{
    using namespace cuda_search_configuration_detail;
    return {Switch(settings, enabledKey), Count(settings, maximumCountKey)};
}

// Reads one real number. The point target uses it key by key for its coordinates, so an error
// there names the exact coordinate.
double ReadCudaNumberSetting(const SettingsMap& settings, const std::string& key)
{
    using namespace cuda_search_configuration_detail;
    return Required(ParseRealSetting(Text(settings, key)), key);
}

std::vector<vantorel::experimental::PhysicsSandboxCudaModifier> BuildCudaModifierConfigurations(
    const std::vector<SearchComponentConfiguration>& pipeline, std::uint32_t tickDurationMs)
{
    std::vector<vantorel::experimental::PhysicsSandboxCudaModifier> modifiers;
    modifiers.reserve(pipeline.size());
    for (const SearchComponentConfiguration& pass : pipeline) {
        // The conversion yields a separate map, so the request's own settings stay as they were.
        const std::optional<SettingsMap> onTimeline = ConvertTimelineTimeSettings(pass.settings, tickDurationMs);
        if (!onTimeline) {
            throw std::invalid_argument("CUDA configuration timeline translation failed");
        }
        // A throw on any pass discards the modifiers built so far; the caller gets the full list
        // or none. An empty pipeline gives an empty list.
        modifiers.push_back(cuda_search_configuration_detail::Modifier(pass, *onTimeline));
    }
    return modifiers;
}

vantorel::experimental::PhysicsSandboxCudaEvaluator BuildCudaEvaluatorTarget(const SearchComponentConfiguration& target,
                                                                            std::uint32_t tickDurationMs)
{
    using namespace cuda_search_configuration_detail;
    // Checked before the id, so a zero tick fails even for targets that read no settings.
    if (tickDurationMs == 0) {
        throw std::invalid_argument("CUDA evaluator tick duration must be greater than zero");
    }
    const SettingsMap& settings = target.settings;
    if (target.id == "velocity") {
        return Velocity(settings);
    }
    if (target.id == "point-target") {
        return PhysicsSandboxCudaPointEvaluator{{ReadCudaNumberSetting(settings, "x"),
                                                 ReadCudaNumberSetting(settings, "y"),
                                                 ReadCudaNumberSetting(settings, "z")}};
    }
    if (target.id == "pose-target") {
        return Pose(settings);
    }
    if (target.id == "volume-entry-time") {
        return VolumeEntry(settings);
    }
    if (target.id == "stunt-points") {
        return PhysicsSandboxCudaStuntPointsEvaluator{};
    }
    // Both finish-time ids map to the same evaluator, and neither passes any settings on.
    if (target.id == "precise-finish-time" || target.id == "finish-time") {
        return PhysicsSandboxCudaFinishTimeEvaluator{};
    }
    throw std::invalid_argument("CUDA does not support evaluator: " + target.id);
}

}  // namespace quenwick
