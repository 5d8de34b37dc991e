/*
 * Checks how a replay's collection, decoration, vehicle and play mode are turned into the packs to
 * open and the mode to validate in. Replays are put together in memory and handed to
 * BuildReplayAssetRoute, which answers with a result code and fills a route. The tests follow that
 * route on success, follow the result code into a validation error on refusal, and finally ask
 * whether a built route may run on CUDA.
 */
#include "validation/planning/ReplayAssetRoute.h"

#include "format/replay/ReplayFile.h"
#include "validation/api/ReplayValidationErrors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace replay_asset_route_test {

using namespace vantorel::detail;
using DodoFormat::ReplayMapEnvironment;
using DodoFormat::ReplayVehicleModel;

// Sets just what routing is tested on and leaves the other parts empty. The play mode is optional
// so that a replay without one can be built. The names are not checked here, so unsupported ones
// reach the route builder.
DodoFormat::ReplayFile ReplayOn(const std::string& collection, const std::string& decoration,
                                const std::string& vehicle, std::optional<EChallengePlayMode> playMode)
{
    CGameCtnReplayMapInput mapInput;
    EXPECT_TRUE(CGameCtnReplayMapInput::Create({32, 32, 32}, CGameCtnReplayMapIdentifier(collection), {},
                                               CGameCtnReplayMapIdentifier(decoration), {}, {}, &mapInput));
    DodoFormat::ReplayChallengeMetadata metadata;
    metadata.playMode = playMode;
    DodoFormat::ReplayIdent car;
    car.id = vehicle;
    return DodoFormat::ReplayFile({}, {}, {}, {}, std::move(mapInput), std::move(metadata), std::move(car), true);
}

TEST(ReplayAssetRoute, RoutesEachPartToItsEnvironmentsPack)
{
    struct Case {
        std::string collection;
        std::string decoration;
        std::string vehicle;
        EChallengePlayMode playMode;
        const char* mapPack;
        const char* decorationPack;
        const char* vehiclePack;
        ReplayValidationMode mode;
    };
    // The rows show that the three packs are chosen independently: Bay, Coast and Rally give three
    // different packs. The vehicle's pack follows from the car's identifier, not from the map, so
    // American gives Speed and SnowCar gives Alpine. Shortcut is validated as Race, yet the route
    // still keeps Shortcut as its play mode.
    const Case cases[] = {
        {"Vudiriz", "Vudiriz", "VudirizCar", EChallengePlayMode::Race, "Vudiriz", "Vudiriz", "Vudiriz",
         ReplayValidationMode::Race},
        {"Speed", "Alpine", "American", EChallengePlayMode::Shortcut, "Speed", "Alpine", "Speed",
         ReplayValidationMode::Race},
        {"Island", "Island", "SportCar", EChallengePlayMode::Stunts, "Island", "Island", "Island",
         ReplayValidationMode::Stunts},
        {"Bay", "Coast", "Rally", EChallengePlayMode::Platform, "Bay", "Coast", "Rally",
         ReplayValidationMode::Platform},
        {"Alpine", "Alpine", "SnowCar", EChallengePlayMode::Puzzle, "Alpine", "Alpine", "Alpine",
         ReplayValidationMode::Puzzle},
    };
    for (const Case& c : cases) {
        ReplayAssetRoute route;
        // The replay is a temporary that is gone after this statement, so the route read below
        // must not refer into it.
        ASSERT_EQ(BuildReplayAssetRoute(ReplayOn(c.collection, c.decoration, c.vehicle, c.playMode), &route),
                  ReplayAssetRouteResult::Success)
            << c.collection;
        EXPECT_EQ(route.mapPackName, c.mapPack);
        EXPECT_EQ(route.decorationPackName, c.decorationPack);
        EXPECT_EQ(route.vehiclePackName, c.vehiclePack);
        EXPECT_EQ(route.validationMode, c.mode);
        EXPECT_EQ(route.playMode, c.playMode);
    }
}

TEST(ReplayAssetRoute, RefusesInTheOrderOfItsChecksAndLeavesTheRouteCleared)
{
    struct Case {
        std::string collection;
        std::string decoration;
        std::string vehicle;
        std::optional<EChallengePlayMode> playMode;
        ReplayAssetRouteResult result;
        const char* relatedAsset;
    };
    // The first row has two faults, a lower-case collection and an unknown vehicle, and must
    // report the map: names are case-sensitive and the map is checked before the vehicle. The
    // other rows have one fault each. The last column is the text the error should carry, which is
    // empty when there is no play mode to name and "Unknown" for the value 6.
    const Case cases[] = {
        {"vudiriz", "Vudiriz", "Unknown", EChallengePlayMode::Race, ReplayAssetRouteResult::UnsupportedMapEnvironment,
         "vudiriz"},
        {"Vudiriz", "Moon", "VudirizCar", EChallengePlayMode::Race,
         ReplayAssetRouteResult::UnsupportedDecorationEnvironment, "Moon"},
        {"Vudiriz", "Vudiriz", "Hovercraft", EChallengePlayMode::Race,
         ReplayAssetRouteResult::UnsupportedVehicleIdentifier, "Hovercraft"},
        {"Vudiriz", "Vudiriz", "VudirizCar", std::nullopt, ReplayAssetRouteResult::MissingPlayMode, ""},
        {"Vudiriz", "Vudiriz", "VudirizCar", EChallengePlayMode::Crazy, ReplayAssetRouteResult::UnsupportedPlayMode,
         "Crazy"},
        {"Vudiriz", "Vudiriz", "VudirizCar", static_cast<EChallengePlayMode>(6),
         ReplayAssetRouteResult::UnsupportedPlayMode, "Unknown"},
    };
    for (const Case& c : cases) {
        const DodoFormat::ReplayFile replay = ReplayOn(c.collection, c.decoration, c.vehicle, c.playMode);
        ReplayAssetRoute route;
        // Without this value the check for an empty name below would pass even if the builder
        // never touched the route on refusal.
        route.mapPackName = "stale";
        const ReplayAssetRouteResult result = BuildReplayAssetRoute(replay, &route);
        EXPECT_EQ(result, c.result) << ReplayAssetRouteResultName(result);
        EXPECT_TRUE(route.mapPackName.empty());
        EXPECT_EQ(route.mapEnvironment, ReplayMapEnvironment::Unknown);

        // Whatever the reason for the refusal, the error code is the same; the diagnostic and the
        // related asset tell the cases apart.
        const vantorel::ValidationError error = ReplayRouteError(result, {"run"}, replay);
        EXPECT_EQ(error.diagnostic, ReplayAssetRouteResultName(result));
        EXPECT_EQ(error.relatedAsset, c.relatedAsset);
        EXPECT_EQ(error.code, vantorel::ValidationErrorCode::ReplayDecodingFailed);
    }
    // This overload takes enumerators in place of a replay. The null output must be answered with
    // a result code, not written through.
    EXPECT_EQ(BuildReplayAssetRoute(ReplayMapEnvironment::Speed, ReplayVehicleModel::DesertCar,
                                    EChallengePlayMode::Race, nullptr),
              ReplayAssetRouteResult::MissingOutput);
}

TEST(ReplayAssetRoute, NamesItsResultsAndModes)
{
    EXPECT_STREQ(ReplayAssetRouteResultName(ReplayAssetRouteResult::MissingPlayMode), "missing play mode");
    // The number has to lie outside the named results. If a result with the value 7 is added, this
    // line needs another number; the same goes for the mode 4 below.
    EXPECT_STREQ(ReplayAssetRouteResultName(static_cast<ReplayAssetRouteResult>(7)), "unknown route result");
    EXPECT_STREQ(ReplayValidationModeName(ReplayValidationMode::Stunts), "Stunts");
    EXPECT_STREQ(ReplayValidationModeName(static_cast<ReplayValidationMode>(4)), "Unknown");
}

TEST(ReplayAssetRoute, OnlyCertifiedPairsOnOneEnvironmentRunOnTheGpu)
{
    struct Case {
        ReplayMapEnvironment map;
        ReplayMapEnvironment decoration;
        ReplayVehicleModel vehicle;
        bool supported;
    };
    // The rejected rows differ in kind: a decoration from another environment, a car from another
    // environment, and a matching set that is still not supported.
    const Case cases[] = {
        {ReplayMapEnvironment::Vudiriz, ReplayMapEnvironment::Vudiriz, ReplayVehicleModel::VudirizCar, true},
        {ReplayMapEnvironment::Speed, ReplayMapEnvironment::Speed, ReplayVehicleModel::DesertCar, true},
        {ReplayMapEnvironment::Vudiriz, ReplayMapEnvironment::Speed, ReplayVehicleModel::VudirizCar, false},
        {ReplayMapEnvironment::Speed, ReplayMapEnvironment::Speed, ReplayVehicleModel::VudirizCar, false},
        {ReplayMapEnvironment::Island, ReplayMapEnvironment::Island, ReplayVehicleModel::IslandCar, false},
    };
    for (const Case& c : cases) {
        ReplayAssetRoute route;
        // Routing succeeds for the unsupported rows too, so CUDA support is a separate question
        // asked of a finished route.
        ASSERT_EQ(BuildReplayAssetRoute(c.map, c.decoration, c.vehicle, EChallengePlayMode::Race, &route),
                  ReplayAssetRouteResult::Success);
        EXPECT_EQ(IsCudaSupportedRoute(route), c.supported);
    }
}

}  // namespace replay_asset_route_test
