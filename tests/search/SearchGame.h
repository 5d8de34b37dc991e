#pragma once

#include "inputs/script/DebuggerInputScript.h"
#include "search/driver/ApplyBaseInputScript.h"
#include "search/records/SearchRequest.h"
#include "search/records/SearchRunControl.h"
#include "search/run/SearchSandboxOptions.h"
#include "search/run/UnwrapSearchStep.h"
#include "support/installed_game/CarCircuits.h"
#include "support/installed_game/SyntheticInstalledGame.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/validation/AssetSource.h"
#include "vantorel/validation/ReplayFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The synthetic installed game with a replay of its turning circuit,
// written once for the whole test binary, and requests over it.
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
    // The lateral car's circuit, driven by its script.
    std::string LateralReplayPath() const { return lateralReplayPath_.string(); }
    // The stunts map's drive over the jump, which scores its stunt points.
    std::string StuntsReplayPath() const { return stuntsReplayPath_.string(); }
    // The geared-drive car's circuit, and the same car through the pool
    // circuit's water; the radius-steering and standard cars' circuits.
    // Each with its car's recorded drive.
    std::string GearedDriveReplayPath() const { return gearedDrive_.path.string(); }
    std::string GearedDrivePoolReplayPath() const { return gearedDrivePool_.path.string(); }
    std::string RadiusSteeringReplayPath() const { return radiusSteering_.path.string(); }
    std::string StandardReplayPath() const { return standard_.path.string(); }
    const std::vector<std::uint8_t>& ReplayBytesAt(std::string_view path) const
    {
        if (path == StuntsReplayPath()) {
            return stuntsReplayBytes_;
        }
        for (const CarReplay* car : {&gearedDrive_, &gearedDrivePool_, &radiusSteering_, &standard_}) {
            if (path == car->path.string()) {
                return car->bytes;
            }
        }
        return path == LateralReplayPath() ? lateralReplayBytes_ : replayBytes_;
    }

private:
    SearchGame()
        : game_(gametest::SyntheticInstalledGame::Create()),
          replayPath_(game_->WriteReplay("Turns.Replay.Gbx", gametest::TurningCircuit(), gametest::TurningDrive())),
          root_(replayPath_.parent_path()),
          replayBytes_(gametest::SyntheticReplayBytes(gametest::TurningCircuit(), gametest::TurningDrive())),
          lateralReplayPath_(game_->WriteReplay("LateralCircuit.Replay.Gbx", LateralCircuit(), LateralDrive())),
          lateralReplayBytes_(gametest::SyntheticReplayBytes(LateralCircuit(), LateralDrive())),
          stuntsReplayPath_(game_->WriteReplay("StuntsCircuit.Replay.Gbx", gametest::StuntsCircuit(),
                                               gametest::StuntsDrive())),
          stuntsReplayBytes_(gametest::SyntheticReplayBytes(gametest::StuntsCircuit(), gametest::StuntsDrive())),
          gearedDrive_(Write("GearedDriveCircuit.Replay.Gbx", ReplayVehicleHandlingModel::GearedDrive,
                             gametest::CarCircuit(ReplayVehicleHandlingModel::GearedDrive))),
          gearedDrivePool_(Write("GearedDrivePool.Replay.Gbx", ReplayVehicleHandlingModel::GearedDrive, GearedPool())),
          radiusSteering_(Write("RadiusSteeringCircuit.Replay.Gbx", ReplayVehicleHandlingModel::RadiusSteering,
                                gametest::CarCircuit(ReplayVehicleHandlingModel::RadiusSteering))),
          standard_(Write("StandardCircuit.Replay.Gbx", ReplayVehicleHandlingModel::Standard,
                          gametest::CarCircuit(ReplayVehicleHandlingModel::Standard)))
    {
    }
    struct CarReplay {
        std::filesystem::path path;
        std::vector<std::uint8_t> bytes;
    };
    CarReplay Write(const char* name, ReplayVehicleHandlingModel model, const gametest::SyntheticMap& map) const
    {
        const gametest::SyntheticDrive drive = gametest::CarDrive(model);
        return {game_->WriteReplay(name, map, drive), gametest::SyntheticReplayBytes(map, drive)};
    }
    static gametest::SyntheticMap GearedPool()
    {
        gametest::SyntheticMap pool = gametest::PoolCircuit();
        pool.car = ReplayVehicleHandlingModel::GearedDrive;
        return pool;
    }
    static gametest::SyntheticMap LateralCircuit()
    {
        return gametest::CarCircuit(ReplayVehicleHandlingModel::Lateral);
    }
    static gametest::SyntheticDrive LateralDrive() { return gametest::CarDrive(ReplayVehicleHandlingModel::Lateral); }

    std::unique_ptr<gametest::SyntheticInstalledGame> game_;
    std::filesystem::path replayPath_;
    std::filesystem::path root_;
    std::vector<std::uint8_t> replayBytes_;
    std::filesystem::path lateralReplayPath_;
    std::vector<std::uint8_t> lateralReplayBytes_;
    std::filesystem::path stuntsReplayPath_;
    std::vector<std::uint8_t> stuntsReplayBytes_;
    CarReplay gearedDrive_;
    CarReplay gearedDrivePool_;
    CarReplay radiusSteering_;
    CarReplay standard_;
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

// The hand-written drive through the turning circuit to the finish.
inline std::string TurningDrive()
{
    return gametest::DriveScript(gametest::TurningDriveCommands());
}

// The drive's script with steering commands (time, value) added, in time order.
inline std::string DriveWithSteering(std::vector<gametest::DriveCommand> commands,
                                     std::initializer_list<std::pair<u32, s32>> steering)
{
    for (const auto& [timeMs, value] : steering) {
        commands.push_back({timeMs, gametest::DriveCommand::Input::Steer, value});
    }
    std::stable_sort(commands.begin(), commands.end(),
                     [](const auto& a, const auto& b) { return a.timeMs < b.timeMs; });
    return gametest::DriveScript(commands);
}

// The drive over the stunts map's jump, with the steering held straight at
// a few times on the ramp for a search to redraw.
inline std::string StuntsDriveWithSteering()
{
    return DriveWithSteering(gametest::StuntsDriveCommands(), {{3500, 0}, {4000, 0}, {4500, 0}, {5000, 0}});
}

// The same drive steering too little for a moment at 4.5 s into the first
// turn: it still finishes, but later than with almost any other steering there.
inline constexpr std::int64_t kBadSteeringMs = 4500;
inline std::string BadlySteeredDrive(std::vector<gametest::DriveCommand> commands = gametest::TurningDriveCommands())
{
    return DriveWithSteering(std::move(commands), {{kBadSteeringMs, -40000}, {kBadSteeringMs + 300, -52000}});
}

// A request over the game's replay with the given base script (the badly
// steered drive by default) and horizon, otherwise the defaults: random
// steering against the velocity target, which observes to the horizon. The
// pass redraws the bad steering only, so a few iterations find a better one.
inline SearchRequest GameRequest(std::string_view script = BadlySteeredDrive(), std::uint32_t horizonMs = 6000)
{
    const SearchGame& game = SearchGame::Get();
    SearchRequest request(game.PacksDirectory(), game.ReplayPath());
    request.baseScriptEvents = Script(script);
    request.simulationHorizonMs = horizonMs;
    request.modifierPasses[0].settings["minTimeMs"] = std::to_string(kBadSteeringMs);
    request.modifierPasses[0].settings["maxTimeMs"] = std::to_string(kBadSteeringMs);
    request.evaluationTarget.settings["maxTimeMs"] = std::to_string(horizonMs);
    return request;
}

// A run control that ends the loop after that many iterations.
inline SearchRunControl Limited(std::uint64_t iterations)
{
    SearchRunControl control;
    control.maximumIterations = iterations;
    return control;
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
    const std::vector<std::uint8_t>& bytes = game.ReplayBytesAt(request.replayPath);
    UnwrapSearchStep(sandbox.LoadScenario({bytes.data(), bytes.size()}, {request.replayPath}), "loading");
    UnwrapSearchStep(sandbox.ReplaceInputs(ApplyBaseInputScript(request, UnwrapSearchStep(sandbox.ReadInputs(), "reading"))),
                     "applying");
    return sandbox;
}

}  // namespace quenwick::test
