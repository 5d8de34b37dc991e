/*
 * Converts between replay name strings and enum values by position in fixed tables. A name's
 * number is its index plus 1, which leaves 0 for Unknown, so the order of each table must match
 * its enum. Parsing and printing share the tables, except that the older car names are only
 * parsed: "American" becomes DesertCar and prints as "DesertCar".
 */
#include "format/replay/ReplayNames.h"

#include <array>
#include <utility>

namespace DodoFormat {

namespace replay_names_detail {

constexpr std::string_view Unknown = "Unknown";

constexpr std::array<std::string_view, 7> EnvironmentNames = {
    "Alpine", "Speed", "Rally", "Island", "Coast", "Bay", "Vudiriz",
};

// Entry n names the own car of entry n in EnvironmentNames, as a default car is found by reusing
// the environment's number.
constexpr std::array<std::string_view, 7> VehicleModelNames = {
    "SnowCar", "DesertCar", "RallyCar", "IslandCar", "CoastCar", "BayCar", "VudirizCar",
};

// Names that older replays give the same cars.
constexpr std::array<std::pair<std::string_view, ReplayVehicleModel>, 3> VehicleModelAliases = {{
    {"American", ReplayVehicleModel::DesertCar},
    {"Rally", ReplayVehicleModel::RallyCar},
    {"SportCar", ReplayVehicleModel::IslandCar},
}};

constexpr std::array<std::string_view, 6> PlayModeNames = {
    "Race", "Platform", "Puzzle", "Crazy", "Shortcut", "Stunts",
};

// Position + 1 of the name in the table, or 0.
template <std::size_t N>
u32 NumberOf(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<u32>(i + 1);
        }
    }
    return 0;
}

template <std::size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, u32 number)
{
    // Testing for 1 before subtracting keeps number 0 from wrapping to a huge index; with seven
    // names, 7 gives names[6] and 8 gives Unknown.
    return number >= 1 && number <= names.size() ? names[number - 1] : Unknown;
}

}  // namespace replay_names_detail

ReplayMapEnvironment ParseReplayMapEnvironment(std::string_view name)
{
    using namespace replay_names_detail;
    return static_cast<ReplayMapEnvironment>(NumberOf(EnvironmentNames, name));
}

ReplayVehicleModel ParseReplayVehicleModel(std::string_view name)
{
    using namespace replay_names_detail;
    for (const auto& [alias, model] : VehicleModelAliases) {
        if (alias == name) {
            return model;
        }
    }
    // For an unlisted name NumberOf gives 0, which the cast turns into
    // ReplayVehicleModel::Unknown.
    return static_cast<ReplayVehicleModel>(NumberOf(VehicleModelNames, name));
}

ReplayVehicleModel DefaultVehicleModelForEnvironment(ReplayMapEnvironment environment)
{
    const auto number = static_cast<u32>(environment);
    // Relies on both enums numbering alike, so Rally (3) gives RallyCar (3); a new environment
    // needs this bound of 7 raised.
    return number >= 1 && number <= 7 ? static_cast<ReplayVehicleModel>(number) : ReplayVehicleModel::Unknown;
}

std::string_view ReplayMapEnvironmentName(ReplayMapEnvironment environment)
{
    return replay_names_detail::NameOf(replay_names_detail::EnvironmentNames, static_cast<u32>(environment));
}

std::string_view ReplayVehicleModelName(ReplayVehicleModel model)
{
    return replay_names_detail::NameOf(replay_names_detail::VehicleModelNames, static_cast<u32>(model));
}

std::string_view EChallengePlayModeName(EChallengePlayMode playMode)
{
    // Play modes count from 0; the table helper counts from 1.
    return replay_names_detail::NameOf(replay_names_detail::PlayModeNames, static_cast<u32>(playMode) + 1);
}

}  // namespace DodoFormat
