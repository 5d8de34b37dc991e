/*
 * Checks that loading a scenario into a sandbox fails with the right code, diagnostic and reason,
 * and what state the sandbox is in afterwards. The inputs are replay and map files written in
 * memory, and the assets come from a synthetic installed game or from a callback. The tests follow
 * a load through its steps: the request, the container, the route and backend scope, the assets,
 * the map, and finally the start of the simulation. A failure before the last step leaves no
 * scenario, while a failure to start keeps the loaded one.
 */
#include "validation/api/sandbox/PhysicsSandboxImpl.h"

#include "format/archive/ids/GameIds.h"
#include "format/static_solid/stream/StaticSolidArchiveStream.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/pack/PackWriter.h"
#include "support/replay/ChallengeWriter.h"
#include "support/replay/ReplayWriter.h"
#include "support/static_solid/SolidTreeFiles.h"
#include "support/static_solid/StaticSolidFileWriter.h"
#include "validation/sandbox/SandboxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace physics_sandbox_load_test {

using namespace sandboxtest;
using Code = PhysicsSandboxErrorCode;
using R = ValidationFailureReason;

const ReplayIdentity Replay{"run.Replay.Gbx"};

// The view does not own the bytes, so the vector must outlive every use of it.
ByteView ViewOf(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.data(), bytes.size()};
}

// Lets a test alter a single property of the map in an otherwise standard replay. The changed
// challenge is written as a complete file and then embedded as the first body chunk, replacing the
// standard map.
std::vector<std::uint8_t> ReplayWith(const std::function<void(replaytest::ChallengeSpec&)>& change)
{
    replaytest::ReplaySpec spec = replaytest::StandardReplay();
    replaytest::ChallengeSpec challenge = replaytest::StandardChallenge();
    change(challenge);
    spec.body[0] = replaytest::MapChunk(replaytest::BuildChallengeFile(challenge));
    return replaytest::BuildReplayFile(spec);
}

AssetSource InstalledGame(const gametest::SyntheticInstalledGame& game)
{
    Result<AssetSource> source = OpenInstalledPackDirectory(game.PacksDirectory().string());
    // An ASSERT cannot be used in a function that returns a value, so a failure is recorded here
    // and execution goes on to the next line.
    EXPECT_TRUE(source);
    return std::move(source).Value();
}

// One load attempt and its expected error. A reason of UnexpectedFailure marks a refusal for which
// the replay name in the error is not checked.
struct LoadCase {
    const char* name;
    PhysicsSandboxOptions options;
    std::vector<std::uint8_t> bytes;
    bool acceptStandalone;
    Code code;
    const char* diagnostic;
    R reason;
};

TEST(PhysicsSandboxLoad, RefusesAtTheFirstStepThatFails)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    const std::vector<std::uint8_t> replay = replaytest::BuildReplayFile(replaytest::StandardReplay());
    std::vector<std::uint8_t> truncated = replay;
    // Half of a valid file, so the start is intact and the data ends too early.
    truncated.resize(truncated.size() / 2);
    const std::vector<std::uint8_t> map = replaytest::BuildChallengeFile(replaytest::StandardChallenge());
    PhysicsSandboxOptions cuda;
    cuda.backend = SimulationBackend::Cuda;

    // The same map bytes appear twice. Without acceptStandalone they fail as a replay container,
    // and with it they are recognized but refused because the default options do not select the
    // canonical timeline. The last case changes only the decoration's collection, which is enough
    // to leave the certified map and vehicle pair.
    const LoadCase cases[] = {
        {"a truncated replay", {}, truncated, false, Code::ReplayLoadingFailed,
         "sandbox scenario could not be decoded: invalid replay container", R::ReplayInvalidContainer},
        {"a map given as a replay", {}, map, false, Code::ReplayLoadingFailed,
         "sandbox scenario could not be decoded: invalid replay container", R::ReplayInvalidContainer},
        {"a map outside the canonical mode", {}, map, true, Code::InvalidRequest,
         "standalone challenges require the canonical timeline mode", R::UnexpectedFailure},
        {"a map of an unknown environment", {}, ReplayWith([](auto& c) { c.map.collection = "Moon"; }), false,
         Code::ReplayLoadingFailed, "sandbox scenario route is unsupported: unsupported map environment (Moon)",
         R::UnsupportedMapEnvironmentIdentifier},
        {"a Cuda sandbox off its certified pairs", cuda,
         ReplayWith([](auto& c) { c.decoration.collection = "Speed"; }), false, Code::SimulationFailed,
         "CUDA simulation scope is unsupported: CUDA supports only certified map and vehicle combinations "
         "(Vudiriz/VudirizCar)",
         R::CudaUnsupportedSimulationScope},
    };
    for (const LoadCase& c : cases) {
        // A new sandbox for each case, so that the loaded flag checked at the end can only come
        // from this attempt.
        PhysicsSandbox sandbox = Created(c.options, InstalledGame(*game));
        const auto loaded = sandbox.LoadScenarioFile(ViewOf(c.bytes), Replay, c.acceptStandalone);
        ExpectFailure(loaded, c.code, c.diagnostic);
        EXPECT_EQ(loaded.Error().validationError.reason, c.reason) << c.name;
        if (c.reason != R::UnexpectedFailure) {
            EXPECT_EQ(loaded.Error().validationError.replay.name, Replay.name) << c.name;
        }
        // None of these refusals may leave the sandbox marked as holding a scenario.
        EXPECT_FALSE(PhysicsSandboxAccess::Get(sandbox)->loaded) << c.name;
    }
}

TEST(PhysicsSandboxLoad, RefusesRequestsItCannotRead)
{
    PhysicsSandbox sandbox = Created();
    const std::uint8_t byte = 0;
    // Three malformed requests: no bytes at all, a length of 5 with a null pointer, and one
    // readable byte with an empty identity. The diagnostic is about the request and not the
    // container, so these checks come before any decoding.
    ExpectFailure(sandbox.LoadReplay({}, Replay), Code::InvalidRequest, "invalid sandbox scenario request");
    ExpectFailure(sandbox.LoadReplay({nullptr, 5}, Replay), Code::InvalidRequest, "invalid sandbox scenario request");
    ExpectFailure(sandbox.LoadReplay({&byte, 1}, {}), Code::InvalidRequest, "invalid sandbox scenario request");
}

TEST(PhysicsSandboxLoad, AMissingPackFailsTheAssetPreparationAndIsAskedForAgain)
{
    int packRequests = 0;
    // Answers every request with success but no bytes. An empty asset must be treated like a
    // missing one, and the load has to notice that itself. The lambda counts through a reference,
    // so the counter must outlive the source.
    Result<AssetSource> source = CreateAssetSource([&](const AssetRequest& request) {
        packRequests += request.identifier == "Vudiriz.pak";
        return Result<AssetBytes>::Success({});
    });
    ASSERT_TRUE(source);
    PhysicsSandbox sandbox = Created({}, std::move(source).Value());
    const std::vector<std::uint8_t> replay = replaytest::BuildReplayFile(replaytest::StandardReplay());
    // The second attempt on the same sandbox must give the same error, so a failed preparation
    // leaves it able to take another load request.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const auto loaded = sandbox.LoadReplay(ViewOf(replay), Replay);
        ExpectFailure(loaded, Code::MapLoadingFailed,
                      "sandbox assets could not be prepared: required installed-pack asset is empty or unavailable "
                      "(packlist.dat)");
        EXPECT_EQ(loaded.Error().validationError.reason, R::PacklistMissing);
    }
    // The load stops at packlist.dat in both attempts and never gets as far as requesting the
    // pack.
    EXPECT_EQ(packRequests, 0);
}

// A damaged install never loads as a map with a hole in it: the load fails
// and names the file.
TEST(PhysicsSandboxLoad, AMapWhoseBlockInfosOrSolidsCannotBeReadFailsToLoadNamingTheFile)
{
    const std::string roadInfo = gametest::EnvironmentBlockInfoPath(gametest::RoadBlock);
    const std::string roadSolid = gametest::EnvironmentSolidPath(std::string(gametest::RoadBlock) + ".Solid.Gbx");
    struct Case {
        const char* name;
        std::function<void(testpack::PackWriter&)> damage;
        std::string diagnostic;
        std::string relatedAsset;
    };
    // Each damage function removes a good file and adds a bad one under the same path, so the pack
    // still lists the file and only reading it fails.
    const Case cases[] = {
        {"a block info of zero bytes",
         [&](testpack::PackWriter& pack) {
             pack.RemoveFile(roadInfo);
             pack.AddFile(roadInfo, std::vector<u8>(100, 0), {.classId = DodoFormat::GameIds::BlockInfoClassic::ClassId});
         },
         "sandbox map could not be loaded: replay challenge preload failed: a map block names no installed block "
         "info, and a block-info file cannot be read (" + roadInfo + ")",
         roadInfo},
        {"a solid nested deeper than the reader goes",
         [&](testpack::PackWriter& pack) {
             pack.RemoveFile(roadSolid);
             solidtest::AddStaticSolidFile(
                 pack, roadSolid, solidtest::NestedTreesFile(DodoFormat::StaticSolidArchiveHeader::MaxNodeDepth));
         },
         // The block whose model it is names the gap.
         std::string("sandbox map could not be loaded: replay challenge preload failed: a static model's solid cannot "
                     "be read (") +
             gametest::RoadBlock + ")",
         gametest::RoadBlock},
    };
    const std::vector<std::uint8_t> replay = gametest::SyntheticReplayBytes(gametest::SmallCircuit());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own installation, so exactly one file is damaged at a time.
        const auto game = gametest::SyntheticInstalledGame::CreateWithEnvironment(c.damage);
        PhysicsSandbox sandbox = Created(CanonicalOptions(1000), InstalledGame(*game));
        const auto loaded = sandbox.LoadScenario(ViewOf(replay), Replay);
        ExpectFailure(loaded, Code::MapLoadingFailed, c.diagnostic.c_str());
        // The error may only be read if the load really failed. Without this check, an unexpected
        // success would lead to reading an error that is not there.
        if (!loaded) {
            EXPECT_EQ(loaded.Error().validationError.relatedAsset, c.relatedAsset);
        }
    }
}

TEST(PhysicsSandboxLoad, AMapWithoutAStartIsStoredButDoesNotStart)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    PhysicsSandbox sandbox = Created({}, InstalledGame(*game));
    // The standard replay's map has no start line the car could spawn at.
    const std::vector<std::uint8_t> replay = replaytest::BuildReplayFile(replaytest::StandardReplay());
    const auto loaded = sandbox.LoadReplay(ViewOf(replay), Replay);
    ExpectFailure(loaded, Code::SimulationFailed, "sandbox simulation could not start");
    const PhysicsSandbox::Impl& impl = *PhysicsSandboxAccess::Get(sandbox);
    // The scenario counts as loaded although the call failed, because only the last step, starting
    // the simulation, went wrong.
    EXPECT_TRUE(impl.loaded);
    EXPECT_EQ(impl.cursor, 0u);
    // Reading the state needs a started simulation. The diagnostic speaks of no loaded scenario
    // even though the loaded flag is set.
    ExpectFailure(sandbox.ReadState(), Code::InvalidSandbox, "sandbox has no loaded scenario");
    // The pack and the vehicle assets prepared before the failed start are kept, one of each.
    EXPECT_EQ(impl.validationState.installedPacks.size(), 1u);
    EXPECT_EQ(impl.validationState.vehicleAssets.size(), 1u);
}

}  // namespace physics_sandbox_load_test
