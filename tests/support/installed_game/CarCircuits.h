#pragma once

// A circuit and a drive for the car of each handling model, shared by the
// tests, the benchmarks and the demo:
//
//   const gametest::SyntheticMap map = gametest::CarCircuit(ReplayVehicleHandlingModel::Lateral);
//   game->WriteReplay("LateralCircuit.Replay.Gbx", map, gametest::CarDrive(map.car));
//   std::string script = gametest::DriveScript(gametest::CarDriveCommands(map.car));
//
// The drives' times come from our own simulation of their scripts on the
// reference backend, in race time.

#include "support/installed_game/SyntheticInstalledGame.h"

#include <vector>

namespace gametest {

// The standard car rolls: a start on a slope, a ramp down one layer, then a
// road, the checkpoint, a road and the finish in a line along z on the
// ground. The geared-drive car drives the small circuit at full throttle,
// shifting up through its gears; the others the turning circuit, steering.
SyntheticMap SlopeCircuit();
SyntheticMap CarCircuit(ReplayVehicleHandlingModel model);

// The model's circuit driven by the Vudiriz car, for a game made with
// SyntheticInstalledGame::Create(model), whose Vudiriz car has the model's
// tuning: the car the optimized backend's specialised paths take.
SyntheticMap VudirizCarCircuit(ReplayVehicleHandlingModel model);

// The script that takes the model's car from the start over the checkpoint
// to the finish of its circuit (none for the standard car, which rolls).
std::vector<DriveCommand> CarDriveCommands(ReplayVehicleHandlingModel model);

struct DriveTimes {
    u32 checkpointTimeMs = 0;
    u32 raceTimeMs = 0;
};
DriveTimes CarDriveTimes(ReplayVehicleHandlingModel model);

// The script recorded as the replay's ghost, with those times.
SyntheticDrive CarDrive(ReplayVehicleHandlingModel model);

// A stunts map with a jump for the slip-response car: a start and a road
// along z on the ground, a ramp up one layer whose top edge drops back to
// the ground, then three roads, the checkpoint, a road and the finish.
SyntheticMap StuntsCircuit();
// Full throttle, then coasting onto the ramp: the car jumps off its top,
// lands on the road behind it, drives on and finishes.
std::vector<DriveCommand> StuntsDriveCommands();
DriveTimes StuntsDriveTimes();
// The stunt points of the drive at the finish.
inline constexpr u32 StuntsDriveScore = 10;
SyntheticDrive StuntsDrive();

// Full throttle through the pool circuit, over the checkpoint to the finish.
DriveTimes PoolDriveTimes();
SyntheticDrive PoolDrive();

}  // namespace gametest
