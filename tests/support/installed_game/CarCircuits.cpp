/*
 * Supplies matching sets of map, timed inputs and recorded times, chosen by handling model or
 * fixed for the stunts and pool drives. The drive functions join a script with its times through
 * ScriptedDrive. The times are constants that nothing here recomputes, so a change to a circuit or
 * a script calls for new times as well.
 */
#include "support/installed_game/CarCircuits.h"

#include "support/installed_game/HandlingModelCars.h"

namespace gametest {

namespace car_circuits_detail {

// The turning drive's brakes and throttle; the radius car turns on its
// radius at once, so each turn's steering ends sooner.
std::vector<DriveCommand> RadiusSteeringDriveCommands()
{
    std::vector<DriveCommand> commands = TurningDriveCommands();
    for (DriveCommand& command : commands) {
        if (command.input == DriveCommand::Input::Steer && command.value == 0) {
            // Steering releases are recognised by their exact time: the one at 5750 moves to 5300
            // and any other to 9000. Changing the release times in TurningDriveCommands therefore
            // affects this mapping.
            command.timeMs = command.timeMs == 5750 ? 5300 : 9000;
        }
    }
    return commands;
}

}  // namespace car_circuits_detail

SyntheticMap SlopeCircuit()
{
    SyntheticMap map;
    map.car = ReplayVehicleHandlingModel::Standard;
    // The start sits one layer above the rest, so the ramp at z = 2 can bring the car down to the
    // ground.
    map.blocks.push_back({StartSlopeBlock, GmNat3{3, GroundLayer + 1, 1}});
    const char* line[] = {RampBlock, RoadBlock, CheckpointBlock, RoadBlock, FinishBlock};
    for (u32 i = 0; i < std::size(line); ++i) {
        // The line fills z = 2 to 6 without a gap, with the checkpoint at 4 and the finish at 6.
        map.blocks.push_back({line[i], GmNat3{3, GroundLayer, 2 + i}});
    }
    return map;
}

SyntheticMap CarCircuit(ReplayVehicleHandlingModel model)
{
    if (model == ReplayVehicleHandlingModel::Standard) {
        return SlopeCircuit();
    }
    // The standard model has returned already; of the others, only the geared drive gets the small
    // circuit.
    SyntheticMap map = model == ReplayVehicleHandlingModel::GearedDrive ? SmallCircuit() : TurningCircuit();
    map.car = CarOfModel(model).model;
    return map;
}

SyntheticMap VudirizCarCircuit(ReplayVehicleHandlingModel model)
{
    SyntheticMap map = CarCircuit(model);
    // The circuit is picked by the model first and the car replaced afterwards; passing
    // SlipResponse to CarCircuit instead would select the turning circuit for every model.
    map.car = ReplayVehicleHandlingModel::SlipResponse;
    return map;
}

std::vector<DriveCommand> CarDriveCommands(ReplayVehicleHandlingModel model)
{
    switch (model) {
    // An empty script is intended here, since the slope alone moves the car.
    case ReplayVehicleHandlingModel::Standard: return {};
    case ReplayVehicleHandlingModel::GearedDrive: return {{0, DriveCommand::Input::Accelerate, 1}};
    case ReplayVehicleHandlingModel::RadiusSteering: return car_circuits_detail::RadiusSteeringDriveCommands();
    // Lateral and SlipResponse share the unmodified turning script, returned after the switch.
    default: break;
    }
    return TurningDriveCommands();
}

// Each pair is the checkpoint time, then the race time, in milliseconds. They belong to the script
// CarDriveCommands returns for the same model; for Standard the car passes the checkpoint at 8280
// and finishes at 12640.
DriveTimes CarDriveTimes(ReplayVehicleHandlingModel model)
{
    switch (model) {
    case ReplayVehicleHandlingModel::Standard: return {8280, 12640};
    case ReplayVehicleHandlingModel::Lateral: return {7300, 9700};
    case ReplayVehicleHandlingModel::RadiusSteering: return {7370, 9360};
    case ReplayVehicleHandlingModel::SlipResponse: return {TurningDriveCheckpointTimeMs, TurningDriveRaceTimeMs};
    case ReplayVehicleHandlingModel::GearedDrive: return {5480, 7140};
    }
    // Reached only by a value outside the cases above, which gets zero for both times.
    return {};
}

SyntheticDrive CarDrive(ReplayVehicleHandlingModel model)
{
    const DriveTimes times = CarDriveTimes(model);
    return ScriptedDrive(CarDriveCommands(model), times.checkpointTimeMs, times.raceTimeMs);
}

SyntheticMap StuntsCircuit()
{
    SyntheticMap map;
    // The blocks run along z from 1 to 9, inside the depth of 12, so a longer track may need a
    // larger size.
    map.size = GmNat3{8, 16, 12};
    map.playMode = EChallengePlayMode::Stunts;
    constexpr u32 y = GroundLayer;
    // The two ramps stand back to back: the first climbs at z = 3 and the second, in its default
    // direction, descends at z = 4, as in SlopeCircuit.
    map.blocks = {
        {StartBlock, GmNat3{3, y, 1}},
        {RoadBlock, GmNat3{3, y, 2}},
        // Turned round, the ramp rises along z.
        {RampBlock, GmNat3{3, y, 3}, ECardinalDir::South},
        {RampBlock, GmNat3{3, y, 4}},
        {RoadBlock, GmNat3{3, y, 5}},
        {RoadBlock, GmNat3{3, y, 6}},
        {CheckpointBlock, GmNat3{3, y, 7}},
        {RoadBlock, GmNat3{3, y, 8}},
        {FinishBlock, GmNat3{3, y, 9}},
    };
    return map;
}

std::vector<DriveCommand> StuntsDriveCommands()
{
    using Input = DriveCommand::Input;
    // Coasting up the hump keeps the jump short enough to land on the far
    // slope on the wheels.
    return {{0, Input::Accelerate, 1}, {3400, Input::Accelerate, 0}, {6500, Input::Accelerate, 1}};
}

// Valid only for the script above with its throttle gap from 3400 to 6500; shifting either moment
// changes the jump and so the times.
DriveTimes StuntsDriveTimes() { return {10290, 11770}; }

SyntheticDrive StuntsDrive()
{
    const DriveTimes times = StuntsDriveTimes();
    return ScriptedDrive(StuntsDriveCommands(), times.checkpointTimeMs, times.raceTimeMs);
}

DriveTimes PoolDriveTimes() { return {5640, 7630}; }

SyntheticDrive PoolDrive()
{
    const DriveTimes times = PoolDriveTimes();
    // The throttle is pressed at time 0 and never released, and no steering is given.
    return ScriptedDrive({{0, DriveCommand::Input::Accelerate, 1}}, times.checkpointTimeMs, times.raceTimeMs);
}

}  // namespace gametest
