/*
 * Works out which asset packs a replay needs and which rules judge its run. The replay overload
 * parses names into enum values, and both it and the shorter overload end in the full one, which
 * does all the checking. Small lookups turn each enum value into a pack name or a validation mode,
 * with an empty view or nullopt meaning there is none. The first lookup that comes back empty
 * decides the result code, and the route is filled only once all of them have succeeded. The
 * remaining functions name the codes and modes for display and tell whether a finished route fits
 * the GPU path.
 */
#include "validation/planning/ReplayAssetRoute.h"

#include "format/replay/ReplayFile.h"

namespace vantorel::detail {

namespace replay_asset_route_detail {

using DodoFormat::ReplayMapEnvironment;
using DodoFormat::ReplayVehicleModel;

// One pack per environment, named after it.
std::string_view EnvironmentPack(ReplayMapEnvironment environment)
{
    switch (environment) {
    case ReplayMapEnvironment::Alpine: return "Alpine";
    case ReplayMapEnvironment::Speed: return "Speed";
    case ReplayMapEnvironment::Rally: return "Rally";
    case ReplayMapEnvironment::Island: return "Island";
    case ReplayMapEnvironment::Coast: return "Coast";
    case ReplayMapEnvironment::Bay: return "Bay";
    case ReplayMapEnvironment::Vudiriz: return "Vudiriz";
    case ReplayMapEnvironment::Unknown: break;
    }
    // Unknown and any number outside the enum end here. Callers take the empty view as
    // unsupported.
    return {};
}

// A car lives in the pack of its home environment, which has its number.
std::string_view VehiclePack(ReplayVehicleModel model)
{
    // Unknown has to be caught before the cast, which would otherwise read its number as an
    // environment.
    if (model == ReplayVehicleModel::Unknown) {
        return {};
    }
    // The cast relies on both enums keeping matching numbers. A car numbered out of step would get
    // another environment's pack, or an empty name if no environment has that number.
    return EnvironmentPack(static_cast<ReplayMapEnvironment>(static_cast<u32>(model)));
}

std::optional<ReplayValidationMode> ValidationModeOf(EChallengePlayMode playMode)
{
    switch (playMode) {
    case EChallengePlayMode::Race:
    // Shortcut has no validation mode of its own and is judged by the Race rules.
    case EChallengePlayMode::Shortcut: return ReplayValidationMode::Race;
    case EChallengePlayMode::Platform: return ReplayValidationMode::Platform;
    case EChallengePlayMode::Puzzle: return ReplayValidationMode::Puzzle;
    case EChallengePlayMode::Stunts: return ReplayValidationMode::Stunts;
    case EChallengePlayMode::Crazy: break;
    }
    // Crazy lands here, and the route builder reports it as an unsupported play mode.
    return std::nullopt;
}

}  // namespace replay_asset_route_detail

ReplayAssetRouteResult BuildReplayAssetRoute(const DodoFormat::ReplayFile& replay, ReplayAssetRoute* output)
{
    const DodoFormat::ReplayVehicleModel vehicleModel = DodoFormat::ParseReplayVehicleModel(replay.VehicleIdentifier().id);
    // The decoration is parsed apart from the map, so the two may name different environments and
    // lead to different packs.
    const DodoFormat::ReplayMapEnvironment decorationEnvironment =
        DodoFormat::ParseReplayMapEnvironment(replay.MapInput().DecorationCollection().Name());
    const DodoFormat::ReplayMapEnvironment mapEnvironment =
        DodoFormat::ParseReplayMapEnvironment(replay.MapInput().DefaultCollectionName());
    return BuildReplayAssetRoute(mapEnvironment, decorationEnvironment, vehicleModel,
                                 replay.ChallengeMetadata().playMode, output);
}

ReplayAssetRouteResult BuildReplayAssetRoute(DodoFormat::ReplayMapEnvironment mapEnvironment,
                                             DodoFormat::ReplayVehicleModel vehicleModel,
                                             std::optional<EChallengePlayMode> playMode, ReplayAssetRoute* output)
{
    // With one environment in both places, an unsupported value is always reported as the map's,
    // since that check comes first.
    return BuildReplayAssetRoute(mapEnvironment, mapEnvironment, vehicleModel, playMode, output);
}

ReplayAssetRouteResult BuildReplayAssetRoute(DodoFormat::ReplayMapEnvironment mapEnvironment,
                                             DodoFormat::ReplayMapEnvironment decorationEnvironment,
                                             DodoFormat::ReplayVehicleModel vehicleModel,
                                             std::optional<EChallengePlayMode> playMode, ReplayAssetRoute* output)
{
    using namespace replay_asset_route_detail;
    // Null has to be refused before the reset below writes through the pointer. That reset also
    // clears whatever an earlier build left in the route.
    if (output == nullptr) {
        return ReplayAssetRouteResult::MissingOutput;
    }
    *output = ReplayAssetRoute{};
    // Checks run in the order map, decoration, car, play mode, and the first failure wins: an
    // unknown map with no play mode gives UnsupportedMapEnvironment, not MissingPlayMode.
    const std::string_view mapPack = EnvironmentPack(mapEnvironment);
    if (mapPack.empty()) {
        return ReplayAssetRouteResult::UnsupportedMapEnvironment;
    }
    const std::string_view decorationPack = EnvironmentPack(decorationEnvironment);
    if (decorationPack.empty()) {
        return ReplayAssetRouteResult::UnsupportedDecorationEnvironment;
    }
    const std::string_view vehiclePack = VehiclePack(vehicleModel);
    if (vehiclePack.empty()) {
        return ReplayAssetRouteResult::UnsupportedVehicleIdentifier;
    }
    // An absent mode gets its own code, and the test must precede the dereference below.
    if (!playMode) {
        return ReplayAssetRouteResult::MissingPlayMode;
    }
    const std::optional<ReplayValidationMode> validationMode = ValidationModeOf(*playMode);
    if (!validationMode) {
        return ReplayAssetRouteResult::UnsupportedPlayMode;
    }
    // Nothing is written until every check has passed, so a failed build leaves the default route.
    // For example, a Shortcut map in Speed with an Island decoration gets the packs "Speed" and
    // "Island", keeps playMode Shortcut and gets validationMode Race.
    output->mapEnvironment = mapEnvironment;
    output->decorationEnvironment = decorationEnvironment;
    output->vehicleModel = vehicleModel;
    output->playMode = *playMode;
    output->validationMode = *validationMode;
    output->mapPackName = mapPack;
    output->decorationPackName = decorationPack;
    output->vehiclePackName = vehiclePack;
    return ReplayAssetRouteResult::Success;
}

const char* ReplayAssetRouteResultName(ReplayAssetRouteResult result) noexcept
{
    switch (result) {
    case ReplayAssetRouteResult::Success: return "success";
    case ReplayAssetRouteResult::MissingOutput: return "missing output";
    case ReplayAssetRouteResult::UnsupportedMapEnvironment: return "unsupported map environment";
    case ReplayAssetRouteResult::UnsupportedDecorationEnvironment: return "unsupported decoration environment";
    case ReplayAssetRouteResult::UnsupportedVehicleIdentifier: return "unsupported vehicle identifier";
    case ReplayAssetRouteResult::MissingPlayMode: return "missing play mode";
    case ReplayAssetRouteResult::UnsupportedPlayMode: return "unsupported play mode";
    }
    // Reached only by a number cast to the enum that matches none of its values.
    return "unknown route result";
}

const char* ReplayValidationModeName(ReplayValidationMode mode) noexcept
{
    switch (mode) {
    case ReplayValidationMode::Race: return "Race";
    case ReplayValidationMode::Platform: return "Platform";
    case ReplayValidationMode::Puzzle: return "Puzzle";
    case ReplayValidationMode::Stunts: return "Stunts";
    }
    return "Unknown";
}

bool IsCudaSupportedRoute(const ReplayAssetRoute& route) noexcept
{
    using DodoFormat::ReplayMapEnvironment;
    using DodoFormat::ReplayVehicleModel;
    // A mixed route is refused whatever the car: a Speed map with an Island decoration gives false
    // even with DesertCar.
    if (route.mapEnvironment != route.decorationEnvironment) {
        return false;
    }
    // Environment and car must match as a pair, so Speed with VudirizCar is refused. A default
    // route passes the comparison above, Unknown being equal to Unknown, but matches neither pair
    // and gives false. The play mode plays no part.
    return (route.mapEnvironment == ReplayMapEnvironment::Vudiriz &&
            route.vehicleModel == ReplayVehicleModel::VudirizCar) ||
           (route.mapEnvironment == ReplayMapEnvironment::Speed && route.vehicleModel == ReplayVehicleModel::DesertCar);
}

}  // namespace vantorel::detail
