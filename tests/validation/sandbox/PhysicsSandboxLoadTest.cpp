#include "validation/api/sandbox/PhysicsSandboxImpl.h"

#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/replay/ChallengeWriter.h"
#include "support/replay/ReplayWriter.h"
#include "validation/sandbox/SandboxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace sandboxtest;
using Code = PhysicsSandboxErrorCode;
using R = ValidationFailureReason;

const ReplayIdentity Replay{"run.Replay.Gbx"};

ByteView ViewOf(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.data(), bytes.size()};
}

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
    EXPECT_TRUE(source);
    return std::move(source).Value();
}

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
    truncated.resize(truncated.size() / 2);
    const std::vector<std::uint8_t> map = replaytest::BuildChallengeFile(replaytest::StandardChallenge());
    PhysicsSandboxOptions cuda;
    cuda.backend = SimulationBackend::Cuda;

    const LoadCase cases[] = {
        {"a truncated replay", {}, truncated, false, Code::ReplayLoadingFailed,
         "sandbox scenario could not be decoded", R::ReplayInvalidContainer},
        {"a map given as a replay", {}, map, false, Code::ReplayLoadingFailed, "sandbox scenario could not be decoded",
         R::ReplayInvalidContainer},
        {"a map outside the canonical mode", {}, map, true, Code::InvalidRequest,
         "standalone challenges require the canonical timeline mode", R::UnexpectedFailure},
        {"a map of an unknown environment", {}, ReplayWith([](auto& c) { c.map.collection = "Moon"; }), false,
         Code::ReplayLoadingFailed, "sandbox scenario route is unsupported", R::UnsupportedMapEnvironmentIdentifier},
        {"a Cuda sandbox off its certified pairs", cuda,
         ReplayWith([](auto& c) { c.decoration.collection = "Speed"; }), false, Code::SimulationFailed,
         "CUDA simulation scope is unsupported", R::CudaUnsupportedSimulationScope},
    };
    for (const LoadCase& c : cases) {
        PhysicsSandbox sandbox = Created(c.options, InstalledGame(*game));
        const auto loaded = sandbox.LoadScenarioFile(ViewOf(c.bytes), Replay, c.acceptStandalone);
        ExpectFailure(loaded, c.code, c.diagnostic);
        EXPECT_EQ(loaded.Error().validationError.reason, c.reason) << c.name;
        if (c.reason != R::UnexpectedFailure) {
            EXPECT_EQ(loaded.Error().validationError.replay.name, Replay.name) << c.name;
        }
        EXPECT_FALSE(PhysicsSandboxAccess::Get(sandbox)->loaded) << c.name;
    }
}

TEST(PhysicsSandboxLoad, RefusesRequestsItCannotRead)
{
    PhysicsSandbox sandbox = Created();
    const std::uint8_t byte = 0;
    ExpectFailure(sandbox.LoadReplay({}, Replay), Code::InvalidRequest, "invalid sandbox scenario request");
    ExpectFailure(sandbox.LoadReplay({nullptr, 5}, Replay), Code::InvalidRequest, "invalid sandbox scenario request");
    ExpectFailure(sandbox.LoadReplay({&byte, 1}, {}), Code::InvalidRequest, "invalid sandbox scenario request");
}

TEST(PhysicsSandboxLoad, AMissingPackFailsTheAssetPreparationAndIsAskedForAgain)
{
    int packRequests = 0;
    Result<AssetSource> source = CreateAssetSource([&](const AssetRequest& request) {
        packRequests += request.identifier == "Vudiriz.pak";
        return Result<AssetBytes>::Success({});
    });
    ASSERT_TRUE(source);
    PhysicsSandbox sandbox = Created({}, std::move(source).Value());
    const std::vector<std::uint8_t> replay = replaytest::BuildReplayFile(replaytest::StandardReplay());
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const auto loaded = sandbox.LoadReplay(ViewOf(replay), Replay);
        ExpectFailure(loaded, Code::MapLoadingFailed, "sandbox assets could not be prepared");
        EXPECT_EQ(loaded.Error().validationError.reason, R::PacklistMissing);
    }
    EXPECT_EQ(packRequests, 0);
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
    EXPECT_TRUE(impl.loaded);
    EXPECT_EQ(impl.cursor, 0u);
    ExpectFailure(sandbox.ReadState(), Code::InvalidSandbox, "sandbox has no loaded scenario");
    EXPECT_EQ(impl.validationState.installedPacks.size(), 1u);
    EXPECT_EQ(impl.validationState.vehicleAssets.size(), 1u);
}

}  // namespace
