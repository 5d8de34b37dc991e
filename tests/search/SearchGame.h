#pragma once

#include "debug_worker/input_script/DebuggerInputScript.h"
#include "search/driver/ApplyBaseInputScript.h"
#include "search/records/SearchRequest.h"
#include "search/run/SearchSandboxOptions.h"
#include "search/run/UnwrapSearchStep.h"
#include "support/installed_game/SyntheticInstalledGame.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/ReplayFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The synthetic installed game with a replay of its circuit, written once
// for the whole test binary, and requests over it.
namespace quenwick::test {

class SearchGame {
public:
    static const SearchGame& Get()
    {
        static const SearchGame game;
        return game;
    }

    std::string PacksDirectory() const { return game_->PacksDirectoryText(); }
    std::string ReplayPath() const { return replayPath_.string(); }
    const std::filesystem::path& Root() const { return root_; }
    const std::vector<std::uint8_t>& ReplayBytes() const { return replayBytes_; }

private:
    SearchGame()
        : game_(gametest::SyntheticInstalledGame::Create()),
          replayPath_(game_->WriteReplay("Circuit.Replay.Gbx", gametest::SmallCircuit())),
          root_(replayPath_.parent_path()),
          replayBytes_(gametest::SyntheticReplayBytes(gametest::SmallCircuit()))
    {
    }

    std::unique_ptr<gametest::SyntheticInstalledGame> game_;
    std::filesystem::path replayPath_;
    std::filesystem::path root_;
    std::vector<std::uint8_t> replayBytes_;
};

// The script as the application parses it; a bad script fails the test.
inline std::vector<DebuggerInputScriptEvent> Script(std::string_view text)
{
    DebuggerInputScriptParseResult parsed = ParseDebuggerInputScript(text);
    EXPECT_FALSE(parsed.error) << *parsed.error;
    return parsed.events;
}

// Full throttle, with a steering command every half second.
inline constexpr std::string_view kWobblyDrive =
    "0.00 press up\n0.50 steer 20000\n1.00 steer -20000\n1.50 steer 20000\n2.00 steer -20000\n"
    "2.50 steer 20000\n3.00 steer -20000\n3.50 steer 20000\n4.00 steer -20000\n4.50 steer 0\n";

// Full throttle with a swerve at full lock at 1 s: slower to the finish
// than any milder swerve.
inline constexpr std::string_view kSwerve = "0.00 press up\n1.00 steer 65536\n1.20 steer 0\n";

// A request over the game's replay with the given base script and horizon,
// otherwise the defaults: random steering against the velocity target,
// which observes to the horizon. The pass redraws the swerve only, so a
// few iterations find a better one.
inline SearchRequest GameRequest(std::string_view script = kSwerve, std::uint32_t horizonMs = 6000)
{
    const SearchGame& game = SearchGame::Get();
    SearchRequest request(game.PacksDirectory(), game.ReplayPath());
    request.baseScriptEvents = Script(script);
    request.simulationHorizonMs = horizonMs;
    request.modifierPasses[0].settings["minTimeMs"] = "1000";
    request.modifierPasses[0].settings["maxTimeMs"] = "1000";
    request.evaluationTarget.settings["maxTimeMs"] = std::to_string(horizonMs);
    return request;
}

// The request's scenario loaded as the search loads it, with its base
// script applied.
inline vantorel::experimental::PhysicsSandbox LoadedSandbox(const SearchRequest& request)
{
    using namespace vantorel::experimental;
    const SearchGame& game = SearchGame::Get();
    PhysicsSandbox sandbox = UnwrapSearchStep(
        CreatePhysicsSandbox(UnwrapSearchStep(vantorel::OpenInstalledPackDirectory(request.packsDirectory), "opening"),
                             SearchSandboxOptions(request.backend, request.simulationHorizonMs, false)),
        "creating");
    const std::vector<std::uint8_t>& bytes = game.ReplayBytes();
    UnwrapSearchStep(sandbox.LoadScenario({bytes.data(), bytes.size()}, {request.replayPath}), "loading");
    UnwrapSearchStep(sandbox.ReplaceInputs(ApplyBaseInputScript(request, UnwrapSearchStep(sandbox.ReadInputs(), "reading"))),
                     "applying");
    return sandbox;
}

}  // namespace quenwick::test
