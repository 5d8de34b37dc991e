#pragma once

#include "engine/camera/RaceCameraConfig.h"
#include "vantorel/camera/RaceCameraProfile.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel::camera::detail {

// One camera resource: its name and the settings decoded from it.
template <typename Config>
struct ResourceConfig {
    std::string sourceName;
    Config config;
};

using RaceResourceConfig = ResourceConfig<RaceConfig>;
using Race2ResourceConfig = ResourceConfig<Race2Config>;
using Race3ResourceConfig = ResourceConfig<Race3Config>;

// What an environment holds. A profile's optional is the settings a session
// uses when no resource is named.
struct EnvironmentConfig {
    // What the settings were read from (a pack file name).
    std::string sourceName;
    std::optional<RaceConfig> race;
    std::optional<Race2Config> race2;
    std::optional<Race3Config> race3;
    // In the order the resources were added.
    std::vector<RaceResourceConfig> raceResources;
    std::vector<Race2ResourceConfig> race2Resources;
    std::vector<Race3ResourceConfig> race3Resources;
};

// Calls visit(optional settings, resource list) of the profile and returns
// its result; fallback() for a value outside the enumeration.
template <typename Environment, typename Visit, typename Fallback>
decltype(auto) VisitProfile(Environment& config, RaceCameraProfile profile, Visit&& visit, Fallback&& fallback)
{
    switch (profile) {
    case RaceCameraProfile::Race:
        return visit(config.race, config.raceResources);
    case RaceCameraProfile::Race2:
        return visit(config.race2, config.race2Resources);
    case RaceCameraProfile::Race3:
        return visit(config.race3, config.race3Resources);
    }
    return fallback();
}

}  // namespace vantorel::camera::detail
