/*
 * Checks how installed files are fetched, decoded and cached for a validation. A ValidationState
 * is given an asset provider, here a map of files that counts requests, and the detail functions
 * build on one another: load a file, decode the key catalog, open a pack, then prepare the assets
 * of a route. Successful steps stay in the state and are reused, while failed ones must leave
 * nothing behind, so that a later attempt asks again. The request counts and the sizes of the
 * state's containers make this visible.
 */
#include "validation/api/ValidationState.h"

#include "format/asset_repository/ReplayAssetRepository.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "validation/planning/ReplayAssetRoute.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <new>
#include <string>

namespace validation_state_test {

using namespace vantorel;
using detail::ValidationState;
using R = ValidationFailureReason;

// Nothing is opened under this name; it is passed along so that errors can say which replay they
// belong to.
const ReplayIdentity Replay{"run.Replay.Gbx"};

// Serves files by identifier and counts what it is asked for.
struct FakeInstallation {
    std::map<std::string, AssetBytes> files;
    // Counts requests for missing files as well, because the counter goes up before the lookup.
    std::map<std::string, int> requests;

    // The returned function holds a pointer to this object. The installation must therefore
    // outlive the state that uses it and stay where it is; the tests declare it before the state,
    // so it is destroyed after it.
    AssetProvider Provider()
    {
        return [this](const AssetRequest& request) {
            ++requests[request.identifier];
            const auto found = files.find(request.identifier);
            // A missing file is answered with success and no bytes, not with a failure. Turning
            // the empty answer into a reason is left to the code under test. A found file is
            // copied, so it can be served again.
            return Result<AssetBytes>::Success(found != files.end() ? found->second : AssetBytes{});
        };
    }
};

// The synthetic game's Vudiriz installation.
FakeInstallation Installed(const gametest::SyntheticInstalledGame& game)
{
    // These two files are enough for VudirizRoute: PrepareAssets succeeds below with nothing else
    // installed.
    FakeInstallation installation;
    installation.files["packlist.dat"] = game.KeyCatalogBytes();
    installation.files["Vudiriz.pak"] = game.EnvironmentPackBytes();
    return installation;
}

detail::ReplayAssetRoute VudirizRoute()
{
    detail::ReplayAssetRoute route;
    EXPECT_EQ(detail::BuildReplayAssetRoute(DodoFormat::ReplayMapEnvironment::Vudiriz,
                                            DodoFormat::ReplayVehicleModel::VudirizCar, EChallengePlayMode::Race,
                                            &route),
              detail::ReplayAssetRouteResult::Success);
    return route;
}

// Whatever a provider does, the caller gets an error in one shape, with the AssetLoading stage and
// the replay's name filled in. A thrown exception must not escape, not even one that is not
// derived from std::exception.
TEST(LoadRequiredAsset, ProviderFailuresBecomeAssetErrors)
{
    struct Case {
        const char* name;
        AssetProvider provider;
        ValidationErrorCategory category;
        R reason;
        const char* diagnostic;
    };
    // Stage and replay are left unset on purpose: the loader has to add them while keeping the
    // category, reason, text and related asset given here.
    ValidationError ownError;
    ownError.category = ValidationErrorCategory::InvalidInput;
    ownError.code = ValidationErrorCode::InvalidArgument;
    ownError.reason = R::InvalidAssetIdentifier;
    ownError.diagnostic = "not here";
    ownError.relatedAsset = "elsewhere";
    // The throwing lambdas spell out their return type, since it would otherwise be deduced as
    // void and not convert to an AssetProvider. A default error says nothing useful, so it is
    // expected to become AssetProviderFailed with an empty text.
    const Case cases[] = {
        {"throws an integer", [](const AssetRequest&) -> Result<AssetBytes> { throw 7; },
         ValidationErrorCategory::Asset, R::AssetProviderFailed, "asset provider threw an unexpected exception"},
        {"runs out of memory", [](const AssetRequest&) -> Result<AssetBytes> { throw std::bad_alloc(); },
         ValidationErrorCategory::Allocation, R::AllocationFailed, "allocation failed in asset provider"},
        {"answers a default error",
         [](const AssetRequest&) { return Result<AssetBytes>::Failure(ValidationError{}); },
         ValidationErrorCategory::Asset, R::AssetProviderFailed, ""},
        {"answers its own error", [ownError](const AssetRequest&) { return Result<AssetBytes>::Failure(ownError); },
         ValidationErrorCategory::InvalidInput, R::InvalidAssetIdentifier, "not here"},
        {"answers no bytes", [](const AssetRequest&) { return Result<AssetBytes>::Success({}); },
         ValidationErrorCategory::Asset, R::PacklistMissing, "required installed-pack asset is empty or unavailable"},
        {"ignores the size bound", [](const AssetRequest&) { return Result<AssetBytes>::Success(AssetBytes(9, 1)); },
         ValidationErrorCategory::Asset, R::AssetProviderFailed, "installed asset is larger than its format allows"},
    };
    for (const Case& c : cases) {
        ValidationState state(c.provider);
        // The bound of 8 bytes is what the last case breaks by answering with 9. PacklistMissing
        // is the reason to use for an empty answer, so only that case reports it.
        const Result<AssetBytes> loaded =
            detail::LoadRequiredAsset(state, "packlist.dat", 8, R::PacklistMissing, Replay);
        ASSERT_FALSE(loaded) << c.name;
        const ValidationError& error = loaded.Error();
        EXPECT_EQ(error.category, c.category) << c.name;
        EXPECT_EQ(error.reason, c.reason) << c.name;
        EXPECT_EQ(error.diagnostic, c.diagnostic) << c.name;
        EXPECT_EQ(error.stage, ValidationStage::AssetLoading) << c.name;
        EXPECT_EQ(error.replay.name, Replay.name) << c.name;
        // The case with its own error is the only one with this reason, and the asset it names
        // must not be overwritten by the requested one.
        EXPECT_EQ(error.relatedAsset, c.reason == R::InvalidAssetIdentifier ? "elsewhere" : "packlist.dat") << c.name;
    }
}

// The key catalog is present, so the missing pack file is what fails. Vudiriz has a reason of its
// own, while another pack name gets the general one, and the related asset tells which file it
// was.
TEST(PrepareInstalledPack, MissingPacksHaveTheirOwnReasons)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    struct Case {
        std::string packName;
        R reason;
    };
    for (const Case& c : {Case{"Vudiriz", R::VudirizPackMissing}, Case{"Speed", R::InstalledPackMissing}}) {
        FakeInstallation installation;
        installation.files["packlist.dat"] = game->KeyCatalogBytes();
        ValidationState state(installation.Provider());
        const auto prepared = detail::PrepareInstalledPack(state, c.packName, Replay);
        ASSERT_FALSE(prepared) << c.packName;
        EXPECT_EQ(prepared.Error().reason, c.reason) << c.packName;
        EXPECT_EQ(prepared.Error().relatedAsset, c.packName + ".pak");
        EXPECT_TRUE(state.installedPacks.empty());
    }
}

TEST(PrepareInstalledPack, APackThatDoesNotOpenWithItsKeyIsInvalidAndNotCached)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    FakeInstallation installation = Installed(*game);
    // Real pack bytes under the wrong name: they are not empty, so loading succeeds and the
    // failure comes from decoding them.
    installation.files["Vudiriz.pak"] = game->VehiclePackBytes();
    ValidationState state(installation.Provider());
    const auto prepared = detail::PrepareInstalledPack(state, "Vudiriz", Replay);
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.Error().reason, R::VudirizPackInvalid);
    EXPECT_EQ(prepared.Error().diagnostic, "could not decode the selected installed pack");
    EXPECT_TRUE(state.installedPacks.empty());
    // The key catalog stays cached.
    EXPECT_NE(state.packKeys, nullptr);
}

// The request count rises with each attempt, which shows that the failure is not remembered. Had
// the bad bytes stayed in the state, a catalog repaired in the meantime would never be read.
TEST(PreparePackKeys, AnUndecodableCatalogIsAskedForAgain)
{
    FakeInstallation installation;
    installation.files["packlist.dat"] = AssetBytes(64, 0x5A);
    ValidationState state(installation.Provider());
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const auto prepared = detail::PreparePackKeys(state, Replay);
        ASSERT_FALSE(prepared);
        EXPECT_EQ(prepared.Error().reason, R::InstalledPackInvalid);
        EXPECT_EQ(prepared.Error().diagnostic, "could not authenticate or decode packlist.dat");
        EXPECT_EQ(installation.requests["packlist.dat"], attempt);
        EXPECT_TRUE(state.packlistBytes.empty());
    }
}

// Each call passes a newly built route, so the second one can hit the caches only if they go by
// the route's content and not by the object's address.
TEST(PrepareAssets, PreparesTheRouteOnceAndSharesOneRepositoryForMapAndDecoration)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    FakeInstallation installation = Installed(*game);
    ValidationState state(installation.Provider());

    const auto first = detail::PrepareAssets(state, VudirizRoute(), Replay);
    ASSERT_TRUE(first) << first.Error().diagnostic;
    EXPECT_NE(first.Value().mapAssets, nullptr);
    // Map and decoration come from the same pack here, so they must share one repository instead
    // of opening the pack twice.
    EXPECT_EQ(first.Value().mapAssets, first.Value().decorationAssets);
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_NE(first.Value().vehicleSources, nullptr);
    EXPECT_TRUE(first.Value().vehicleSources->IsComplete());

    const auto second = detail::PrepareAssets(state, VudirizRoute(), Replay);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.Value().mapAssets, first.Value().mapAssets);
    EXPECT_EQ(second.Value().vehicleSources, first.Value().vehicleSources);
    // Still one request per file after two calls, so the second was served from the state without
    // asking the provider.
    EXPECT_EQ(installation.requests["packlist.dat"], 1);
    EXPECT_EQ(installation.requests["Vudiriz.pak"], 1);
    EXPECT_EQ(state.installedPacks.size(), 1u);
    EXPECT_EQ(state.assetRepositories.size(), 1u);
    EXPECT_EQ(state.vehicleAssets.size(), 1u);
}

}  // namespace validation_state_test
