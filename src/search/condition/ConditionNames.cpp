/*
 * Resolves the variable names of condition scripts to value identifiers by linear search through
 * constant tables. A scalar name is tried as a vector component, then as a plain name, then as a
 * wheel property; whole vectors have a table and a lookup of their own. Comparison is exact, so
 * callers must pass lower-case names. An unknown name gives an empty optional, and the error text
 * is left to the caller.
 */
#include "search/condition/ConditionNames.h"

#include <array>
#include <cstddef>

namespace quenwick {

namespace condition_names_detail {

using V = CudaSearchConditionValue;

struct NamedValue {
    std::string_view name;
    V value;
};

// Several names may share one value. The array size must follow the list: extra entries do not
// compile, but a size that is too large does, and leaves entries with an empty name that an empty
// lookup would match.
constexpr std::array<NamedValue, 30> kScalars = {{
    {"car.speed", V::Speed},
    {"car.prev.speed", V::PreviousSpeed},
    {"car.localspeed", V::LocalSpeed},
    {"car.prev.localspeed", V::PreviousLocalSpeed},
    {"car.yaw", V::Yaw},
    {"car.rotation.yaw", V::Yaw},
    {"car.pitch", V::Pitch},
    {"car.rotation.pitch", V::Pitch},
    {"car.roll", V::Roll},
    {"car.rotation.roll", V::Roll},
    {"car.prev.yaw", V::PreviousYaw},
    {"car.prev.rotation.yaw", V::PreviousYaw},
    {"car.prev.pitch", V::PreviousPitch},
    {"car.prev.rotation.pitch", V::PreviousPitch},
    {"car.prev.roll", V::PreviousRoll},
    {"car.prev.rotation.roll", V::PreviousRoll},
    {"car.freewheel", V::FreeWheeling},
    {"car.lateralcontact", V::LateralContact},
    {"car.sliding", V::Sliding},
    {"car.is_sliding", V::Sliding},
    {"car.is", V::Sliding},
    {"car.gear", V::Gear},
    {"car.rpm", V::Rpm},
    {"car.turning_rate", V::TurningRate},
    {"car.tr", V::TurningRate},
    {"car.turbo_type", V::TurboType},
    {"car.tt", V::TurboType},
    {"car.turbo_boost_factor", V::TurboBoostFactor},
    {"car.tbf", V::TurboBoostFactor},
    {"car.cps", V::CheckpointCount},
}};

constexpr std::array<NamedValue, 3> kSearchScalars = {{
    {"iterations", V::Iterations},
    {"last_improvement.time", V::LastImprovementTime},
    {"last_restart.time", V::LastRestartTime},
}};

// Wheel i of a property's value is its first value + i.
constexpr std::string_view kWheelsPrefix = "car.wheels.";
// The order carries meaning: `backleft` has index 2 and so selects a property's first value + 2.
// Reordering the names would make them read other wheels.
constexpr std::array<std::string_view, 4> kWheels = {"frontleft", "frontright", "backleft", "backright"};
// Each value listed here must be the first of four consecutive enumerators, one per wheel in the
// order above.
constexpr std::array<NamedValue, 4> kWheelProperties = {{
    {"groundcontact", V::WheelGroundContact0},
    {"is_sliding", V::WheelSliding0},
    {"is", V::WheelSliding0},
    {"surface", V::WheelSurface0},
}};

// The prefixes of component names: ".x", ".y" and ".z" pick a coordinate of
// the linear value; the velocities also take ".pitch", ".yaw" and ".roll"
// for the coordinates of the angular one.
struct VectorPrefix {
    std::string_view name;
    V linear;
    // Empty for prefixes that take only x, y and z.
    std::optional<V> angular;
};

constexpr std::array<VectorPrefix, 12> kComponentPrefixes = {{
    {"car", V::Position, std::nullopt},
    {"car.position", V::Position, std::nullopt},
    {"car.prev", V::PreviousPosition, std::nullopt},
    {"car.prev.position", V::PreviousPosition, std::nullopt},
    {"car.vel", V::Velocity, V::AngularVelocity},
    {"car.velocity", V::Velocity, V::AngularVelocity},
    {"car.prev.vel", V::PreviousVelocity, V::PreviousAngularVelocity},
    {"car.prev.velocity", V::PreviousVelocity, V::PreviousAngularVelocity},
    {"car.localvel", V::LocalVelocity, std::nullopt},
    {"car.localvelocity", V::LocalVelocity, std::nullopt},
    {"car.prev.localvel", V::PreviousLocalVelocity, std::nullopt},
    {"car.prev.localvelocity", V::PreviousLocalVelocity, std::nullopt},
}};

// The place in the list becomes the component number, so x, y and z are 1, 2 and 3.
constexpr std::array<std::string_view, 3> kLinearSuffixes = {"x", "y", "z"};
// Here pitch is 1, yaw 2 and roll 3: `car.vel.yaw` becomes component 2 of AngularVelocity.
constexpr std::array<std::string_view, 3> kAngularSuffixes = {"pitch", "yaw", "roll"};

// These names stand for a whole vector, without a component, and are not consulted by the scalar
// lookup.
constexpr std::array<NamedValue, 12> kVectors = {{
    {"car.pos", V::Position},
    {"car.position", V::Position},
    {"car.prev.pos", V::PreviousPosition},
    {"car.prev.position", V::PreviousPosition},
    {"car.vel", V::Velocity},
    {"car.velocity", V::Velocity},
    {"car.prev.vel", V::PreviousVelocity},
    {"car.prev.velocity", V::PreviousVelocity},
    {"car.localvel", V::LocalVelocity},
    {"car.localvelocity", V::LocalVelocity},
    {"car.prev.localvel", V::PreviousLocalVelocity},
    {"car.prev.localvelocity", V::PreviousLocalVelocity},
}};

// Returns the first match; the size is a template parameter because the tables differ in length.
template <std::size_t N>
std::optional<V> Find(const std::array<NamedValue, N>& table, std::string_view name)
{
    for (const NamedValue& entry : table) {
        if (entry.name == name) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// 1 to 3, or 0 when the suffix is not one of the three.
std::size_t ComponentOf(const std::array<std::string_view, 3>& suffixes, std::string_view suffix)
{
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
        if (suffixes[i] == suffix) {
            return i + 1;
        }
    }
    return 0;
}

std::optional<ConditionScalarVariable> FindComponent(std::string_view name)
{
    // Splits at the last dot, since prefixes contain dots themselves: `car.prev.velocity.y` gives
    // the prefix `car.prev.velocity` and the suffix `y`, hence component 2 of PreviousVelocity.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view prefix = name.substr(0, dot);
    const std::string_view suffix = name.substr(dot + 1);
    for (const VectorPrefix& entry : kComponentPrefixes) {
        if (entry.name != prefix) {
            continue;
        }
        if (const std::size_t linear = ComponentOf(kLinearSuffixes, suffix); linear != 0) {
            return ConditionScalarVariable{entry.linear, static_cast<double>(linear)};
        }
        if (const std::size_t angular = ComponentOf(kAngularSuffixes, suffix); angular != 0 && entry.angular) {
            return ConditionScalarVariable{*entry.angular, static_cast<double>(angular)};
        }
        // No prefix occurs twice, so the search can stop here. This is not yet a failure of the
        // whole lookup: `car.pitch` matches the prefix `car`, finds no angular value and is found
        // later among the plain scalars.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<V> FindWheelValue(std::string_view name)
{
    if (!name.starts_with(kWheelsPrefix)) {
        return std::nullopt;
    }
    // The view was passed by value, so trimming it does not affect the caller's name.
    name.remove_prefix(kWheelsPrefix.size());
    // Splits at the first dot after the prefix: `car.wheels.backleft.surface` leaves `backleft`
    // and `surface`, which gives WheelSurface0 + 2.
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<V> first = Find(kWheelProperties, name.substr(dot + 1));
    if (!first) {
        return std::nullopt;
    }
    const std::string_view wheel = name.substr(0, dot);
    for (std::size_t i = 0; i < kWheels.size(); ++i) {
        if (kWheels[i] == wheel) {
            // Correct only while the enumerators of the four wheels stay consecutive.
            return static_cast<V>(static_cast<std::uint32_t>(*first) + i);
        }
    }
    return std::nullopt;
}

}  // namespace condition_names_detail

std::optional<ConditionScalarVariable> FindConditionScalarVariable(std::string_view name)
{
    using namespace condition_names_detail;
    // The groups of names do not overlap, so the order of the attempts does not change a result.
    if (const std::optional<ConditionScalarVariable> component = FindComponent(name)) {
        return component;
    }
    std::optional<V> value = Find(kScalars, name);
    if (!value) {
        value = Find(kSearchScalars, name);
    }
    if (!value) {
        value = FindWheelValue(name);
    }
    if (!value) {
        return std::nullopt;
    }
    // Component 0 marks a value that is a scalar by itself, as opposed to 1 to 3 for a coordinate.
    return ConditionScalarVariable{*value, 0.0};
}

// `car.position` is found here as a vector, whereas the scalar lookup knows only its coordinates,
// such as `car.position.x`.
std::optional<CudaSearchConditionValue> FindConditionVectorVariable(std::string_view name)
{
    return condition_names_detail::Find(condition_names_detail::kVectors, name);
}

}  // namespace quenwick
