#pragma once

#include "support/installed_game/SyntheticInstalledGame.h"

#include <QtCore/QString>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace quenwick::test {

// The synthetic installed game with a replay of its turning circuit, written
// once for the whole test run.
class AppSearchGame {
public:
    static const AppSearchGame& get()
    {
        static const AppSearchGame game;
        return game;
    }

    QString packsDirectory() const { return QString::fromStdString(game_->PacksDirectoryText()); }
    QString replayPath() const { return QString::fromStdString(replayPath_.string()); }
    QString root() const { return QString::fromStdString(replayPath_.parent_path().string()); }

private:
    AppSearchGame()
        : game_(gametest::SyntheticInstalledGame::Create()),
          replayPath_(game_->WriteReplay("Turns.Replay.Gbx", gametest::TurningCircuit(), gametest::TurningDrive()))
    {
    }

    std::unique_ptr<gametest::SyntheticInstalledGame> game_;
    std::filesystem::path replayPath_;
};

// The turning drive steering too little for a moment at 4.5 s: a random
// steering pass over that instant alone soon finds a faster run.
inline constexpr std::uint32_t kBadSteeringMs = 4500;
inline QString badlySteeredDrive()
{
    std::vector<gametest::DriveCommand> commands = gametest::TurningDriveCommands();
    commands.push_back({kBadSteeringMs, gametest::DriveCommand::Input::Steer, -40000});
    commands.push_back({kBadSteeringMs + 300, gametest::DriveCommand::Input::Steer, -52000});
    std::stable_sort(commands.begin(), commands.end(),
                     [](const auto& a, const auto& b) { return a.timeMs < b.timeMs; });
    return QString::fromStdString(gametest::DriveScript(commands));
}

}  // namespace quenwick::test
