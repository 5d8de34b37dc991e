#pragma once

#include "engine/core/Types.h"
#include "engine/game/challenge/EChallengePlayMode.h"
#include "format/replay/ReplayNames.h"

#include <optional>
#include <string_view>

namespace DodoFormat {
class ReplayFile;
}

namespace vantorel::detail {

// The rules that decide whether a run is valid.
enum class ReplayValidationMode : u32 {
    Race = 0,
    Platform = 1,
    Puzzle = 2,
    Stunts = 3,
};

enum class ReplayAssetRouteResult : u32 {
    Success = 0,
    MissingOutput = 1,
    UnsupportedMapEnvironment = 2,
    UnsupportedDecorationEnvironment = 3,
    UnsupportedVehicleIdentifier = 4,
    MissingPlayMode = 5,
    UnsupportedPlayMode = 6,
};

// The installed packs a replay needs and how its run is judged. Pack names
// have no ".pak" and view static text. A failed build leaves it default.
struct ReplayAssetRoute {
    DodoFormat::ReplayMapEnvironment mapEnvironment = DodoFormat::ReplayMapEnvironment::Unknown;
    DodoFormat::ReplayMapEnvironment decorationEnvironment = DodoFormat::ReplayMapEnvironment::Unknown;
    DodoFormat::ReplayVehicleModel vehicleModel = DodoFormat::ReplayVehicleModel::Unknown;
    EChallengePlayMode playMode = EChallengePlayMode::Race;
    ReplayValidationMode validationMode = ReplayValidationMode::Race;
    std::string_view mapPackName;
    std::string_view decorationPackName;
    std::string_view vehiclePackName;
};

// Reads the map's default collection, its decoration collection, the car
// and the declared play mode.
ReplayAssetRouteResult BuildReplayAssetRoute(const DodoFormat::ReplayFile& replay, ReplayAssetRoute* output);
// The map environment also stands for the decoration's.
ReplayAssetRouteResult BuildReplayAssetRoute(DodoFormat::ReplayMapEnvironment mapEnvironment,
                                             DodoFormat::ReplayVehicleModel vehicleModel,
                                             std::optional<EChallengePlayMode> playMode, ReplayAssetRoute* output);
ReplayAssetRouteResult BuildReplayAssetRoute(DodoFormat::ReplayMapEnvironment mapEnvironment,
                                             DodoFormat::ReplayMapEnvironment decorationEnvironment,
                                             DodoFormat::ReplayVehicleModel vehicleModel,
                                             std::optional<EChallengePlayMode> playMode, ReplayAssetRoute* output);

// "success", "missing output", ...; "unknown route result" otherwise.
const char* ReplayAssetRouteResultName(ReplayAssetRouteResult result) noexcept;
// "Race", "Platform", "Puzzle", "Stunts"; "Unknown" otherwise.
const char* ReplayValidationModeName(ReplayValidationMode mode) noexcept;

// The GPU path is certified for Vudiriz with its car and Speed with the
// desert car, on a map whose decoration is of the same environment.
bool IsCudaSupportedRoute(const ReplayAssetRoute& route) noexcept;

}  // namespace vantorel::detail
