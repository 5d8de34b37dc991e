#pragma once

#include "engine/core/Types.h"
#include "engine/game/challenge/EChallengePlayMode.h"

#include <string_view>

namespace DodoFormat {

// The environment a map is built in.
enum class ReplayMapEnvironment : u32 {
    Unknown = 0,
    Alpine = 1,
    Speed = 2,
    Rally = 3,
    Island = 4,
    Coast = 5,
    Bay = 6,
    Vudiriz = 7,
};

// Each environment's own car has the environment's number.
enum class ReplayVehicleModel : u32 {
    Unknown = 0,
    SnowCar = 1,
    DesertCar = 2,
    RallyCar = 3,
    IslandCar = 4,
    CoastCar = 5,
    BayCar = 6,
    VudirizCar = 7,
};

// Exact, case-sensitive; anything unlisted is Unknown.
ReplayMapEnvironment ParseReplayMapEnvironment(std::string_view name);
// Also accepts the older car names ("American", "Rally", "SportCar").
ReplayVehicleModel ParseReplayVehicleModel(std::string_view name);
ReplayVehicleModel DefaultVehicleModelForEnvironment(ReplayMapEnvironment environment);

// "Unknown" for any value without a name.
std::string_view ReplayMapEnvironmentName(ReplayMapEnvironment environment);
std::string_view ReplayVehicleModelName(ReplayVehicleModel model);
std::string_view EChallengePlayModeName(EChallengePlayMode playMode);

}  // namespace DodoFormat
