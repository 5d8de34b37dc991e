// Writes the demo the debug worker runs on: the synthetic installed game's
// Packs folder, replays of its small circuit and of its turning circuit, and
// an input script that drives each to the finish, all in the given directory;
// then, per handling model, "<Model>Circuit.Replay.Gbx" driven by that
// model's car and the script "<Model>.txt" that takes it to the finish, and
// the stunts map with its jump, "StuntsCircuit.Replay.Gbx" and "Stunts.txt".
//
//   quenwick-demo-game build/release/demo
//   quenwick-simulation-debug-worker build/release/demo/Packs
//       build/release/demo/SmallCircuit.Replay.Gbx 10000 build/release/demo/Drive.txt
//   quenwick-simulation-debug-worker build/release/demo/Packs
//       build/release/demo/TurningCircuit.Replay.Gbx 15000 build/release/demo/Steer.txt
//   quenwick-simulation-debug-worker build/release/demo/Packs
//       build/release/demo/GearedDriveCircuit.Replay.Gbx 20000 build/release/demo/GearedDrive.txt

#include "support/installed_game/HandlingModelCars.h"
#include "support/installed_game/CarCircuits.h"
#include "support/installed_game/SyntheticInstalledGame.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace write_demo_game_detail {

// The worker runs a replay's map on the canonical timeline, where the car
// moves only as the script says.
constexpr const char* kDriveScript =
    "# Full throttle from the start line, straight over the checkpoint to the finish.\n"
    "0.00 press up\n";

constexpr const char* kSteerScriptHead =
    "# Through both turns of the turning circuit: brake before each, steer left, then right.\n";

std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void WriteText(const std::filesystem::path& path, const char* text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + Utf8(path));
    }
}

void WriteHandlingModelCircuits(const gametest::SyntheticInstalledGame& game, const std::filesystem::path& directory)
{
    for (const gametest::HandlingModelCar& car : gametest::HandlingModelCars) {
        const std::string name = car.modelName;
        const std::filesystem::path replay = game.WriteReplay(name + "Circuit.Replay.Gbx",
                                                              gametest::CarCircuit(car.model),
                                                              gametest::CarDrive(car.model));
        const std::vector<gametest::DriveCommand> commands = gametest::CarDriveCommands(car.model);
        const std::string head = commands.empty() ? "# The " + name + " car has no drive of its own: it rolls down the slope.\n"
                                                  : "# The " + name + " car from the start over the checkpoint to the finish.\n";
        const std::filesystem::path script = directory / (name + ".txt");
        WriteText(script, (head + gametest::DriveScript(commands)).c_str());
        std::printf("%s circuit: %s\n%s script: %s\n", car.modelName, Utf8(replay).c_str(), car.modelName,
                    Utf8(script).c_str());
    }
}

void WriteStuntsCircuit(const gametest::SyntheticInstalledGame& game, const std::filesystem::path& directory)
{
    const std::filesystem::path replay =
        game.WriteReplay("StuntsCircuit.Replay.Gbx", gametest::StuntsCircuit(), gametest::StuntsDrive());
    const std::filesystem::path script = directory / "Stunts.txt";
    WriteText(script, ("# Full throttle over the jump to the finish.\n" + gametest::DriveScript(gametest::StuntsDriveCommands())).c_str());
    std::printf("stunts circuit: %s\nstunts script: %s\n", Utf8(replay).c_str(), Utf8(script).c_str());
}

}  // namespace write_demo_game_detail

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quenwick-demo-game <directory>\n");
        return 2;
    }
    try {
        const std::filesystem::path directory(argv[1]);
        const auto game = gametest::SyntheticInstalledGame::CreateIn(directory);
        const std::filesystem::path replay = game->WriteReplay("SmallCircuit.Replay.Gbx", gametest::SmallCircuit());
        const std::filesystem::path script = directory / "Drive.txt";
        write_demo_game_detail::WriteText(script, write_demo_game_detail::kDriveScript);
        const std::filesystem::path turningReplay =
            game->WriteReplay("TurningCircuit.Replay.Gbx", gametest::TurningCircuit(), gametest::TurningDrive());
        const std::filesystem::path steeringScript = directory / "Steer.txt";
        write_demo_game_detail::WriteText(steeringScript, (std::string(write_demo_game_detail::kSteerScriptHead) +
                                                           gametest::DriveScript(gametest::TurningDriveCommands()))
                                                              .c_str());
        std::printf("Packs directory: %s\nreplay: %s\ninput script: %s\nturning replay: %s\nsteering script: %s\n",
                    game->PacksDirectoryText().c_str(), write_demo_game_detail::Utf8(replay).c_str(),
                    write_demo_game_detail::Utf8(script).c_str(), write_demo_game_detail::Utf8(turningReplay).c_str(),
                    write_demo_game_detail::Utf8(steeringScript).c_str());
        write_demo_game_detail::WriteHandlingModelCircuits(*game, directory);
        write_demo_game_detail::WriteStuntsCircuit(*game, directory);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quenwick-demo-game: %s\n", error.what());
        return 1;
    }
}
