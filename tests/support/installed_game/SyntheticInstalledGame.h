#pragma once

// The one small installed game of the test tree, shared by end-to-end tests,
// benchmarks and the demo.
//
//   auto game = gametest::SyntheticInstalledGame::Create();
//   auto environment = game->OpenEnvironment();        // the "Vudiriz" pack
//   auto map = gametest::BuildSyntheticMap(*environment, {{gametest::StartBlock, {4, 2, 4}},
//                                                         {gametest::RoadBlock, {4, 2, 5}}});
//   std::filesystem::path replay = game->WriteReplay("Run.Replay.Gbx", gametest::SmallCircuit());
//   std::filesystem::path turns = game->WriteReplay("Turns.Replay.Gbx", gametest::TurningCircuit(),
//                                                   gametest::TurningDrive());
//
// Create writes a Packs folder into a fresh temporary directory (removed with
// the game): "packlist.dat", the environment pack "Vudiriz.pak", the
// vehicle pack "Vehicles.pak" and, for the cars of the other handling
// models, "Alpine.pak", "Speed.pak", "Rally.pak" and "Island.pak" with one
// car each (HandlingModelCars.h). The environment pack holds
// - its collection, with water, the dry flat zone "Grass" (the default
//   base) and the wet flat zone of the pools, each a landscape block info
//   and its clip, neither with solids;
// - the road block infos below, each with one solid (a flat 32 m square of
//   road, the block's cell, for the turn a quarter disc of it, for the ramp
//   and the sloped start a square falling one layer) and one ground unit;
// - the circuit base decoration with its ground and stands, both in the
//   static collision group, and the decoration "Day"
//   whose size puts the landscape at DefaultZoneHeight;
// - on every road, ground and stand solid, a visual of its collision
//   triangles (grey asphalt, green grass, concrete) that only a viewer reads;
// - the environment's car, with a far (Race) and a near (Race2) race camera.
// The vehicle pack holds the same vehicle files: a car solid whose body and
// four wheel surfaces are named as the car expects. Everything is also kept
// in memory, so tests can open the packs without touching the disk.
//
// CreateEmpty gives an empty Packs folder, without even a key catalog, for
// tests that bring their own packs with AddPack.

#include "engine/core/Types.h"
#include "engine/core/math/GmNat3.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/challenge/EChallengePlayMode.h"
#include "engine/game/vehicle_definition/ReplayVehicleTuningDefinition.h"
#include "engine/resources/catalog/ECardinalDir.h"
#include "format/pack/InstalledPackKeyCatalog.h"
#include "support/replay/ChallengeWriter.h"
#include "support/replay/GhostWriter.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CGameCtnChallenge;

namespace DodoFormat {
class InstalledPackAssetRepository;
}

namespace testpack {
class PackWriter;
}

namespace gametest {

inline constexpr const char* EnvironmentName = "Vudiriz";
inline constexpr const char* VehiclePackName = "Vehicles";

// Block infos of the environment (collection "Vudiriz"); the race blocks
// take their race roles from their names.
inline constexpr const char* RoadBlock = "VudirizRoad";
inline constexpr const char* StartBlock = "VudirizStart";
inline constexpr const char* CheckpointBlock = "VudirizCheckpoint";
inline constexpr const char* FinishBlock = "VudirizFinish";
// A quarter turn to the left: its road is the quarter disc of radius 32 m
// around the corner of its cell between the south side (z = 0 in the
// block's frame) and the east side (x = 32), so it joins the road that
// comes in from the south to the road that goes out to the east. Placed
// facing South it turns right, from the west side to the north side. A car
// that keeps straight on drops off its far edge.
inline constexpr const char* TurnBlock = "VudirizTurn";
inline constexpr const char* CircuitBaseBlock = "VudirizCircuitBase";
// A straight road that falls one layer along its cell, from the south side
// (z = 0 in the block's frame, one layer up) to the north side; placed
// facing North it leads a road one layer up down to one on its own layer.
inline constexpr const char* RampBlock = "VudirizRamp";
// A start on the same slope as the ramp: the car is dropped onto it just
// above the slope's middle, facing downhill, so that a car without a drive
// of its own rolls off.
inline constexpr const char* StartSlopeBlock = "VudirizStartSlope";
// The landscape of the default zone and the clip that borders it.
inline constexpr const char* GrassZone = "Grass";
inline constexpr const char* GrassClip = "GrassClip";
// The landscape of the wet zone, placed on the landscape layer under a road,
// and its clip. The water of the collection stands this high above the
// landscape's top, deep enough on the road above it to float the car.
inline constexpr const char* PoolZone = "VudirizPool";
inline constexpr const char* PoolClip = "VudirizPoolClip";
inline constexpr float PoolWaterDepth = 2.0f;

// The surface ids of the road units and of the grass landscape.
inline constexpr const char* RoadSurfaceId = "Asphalt";
inline constexpr const char* GrassSurfaceId = "Grass";

// The circuit base's ground stands this high (its block info's ground spawn).
inline constexpr float CircuitBaseGroundHeight = 9.0f;
// The surface material of the road solids (Asphalt) and of the base ground (Grass).
inline constexpr u16 RoadSurfaceMaterial = 16;
inline constexpr u16 GroundSurfaceMaterial = 2;

// The height of a layer of blocks.
inline constexpr float LayerHeight = 8.0f;

// The decoration of the synthetic maps: its landscape lies at this layer, so
// blocks on the ground stand one layer higher.
inline constexpr const char* DecorationName = "Day";
inline constexpr const char* MapAuthor = "Maker";
inline constexpr u32 DefaultZoneHeight = 1;
inline constexpr u32 GroundLayer = DefaultZoneHeight + 1;

struct PlacedBlock {
    std::string blockInfo;
    GmNat3 coord;
    ECardinalDir direction = ECardinalDir::North;
};

// A map's blocks and its size in squares.
struct SyntheticMap {
    GmNat3 size{8, 16, 8};
    std::vector<PlacedBlock> blocks;
    // The car that drives it (see HandlingModelCars.h).
    ReplayVehicleHandlingModel car = ReplayVehicleHandlingModel::SlipResponse;
    EChallengePlayMode playMode = EChallengePlayMode::Race;
};

// A start, two roads, a checkpoint, a road and a finish in a line along z,
// on the ground.
SyntheticMap SmallCircuit();

// A change for CreateWithEnvironment: the circuit base's ground and stands
// get the car's own priority (a static body the car meets as an equal), and
// the ground's solid this mass.
inline constexpr float CircuitBaseGroundMass = 1250.0f;
void GiveCircuitBaseTheCarsPriority(testpack::PackWriter& pack);

// A change for CreateWithEnvironment: the road's solid also holds a static
// shape of the kind (sphere 0, ellipsoid 1, box 6) this high above the
// middle of its square, where a car driving along the road meets it. The
// solid reader gives such shapes no size, so the shape is a point.
inline constexpr float StaticPrimitiveHeight = 0.5f;
std::function<void(testpack::PackWriter&)> RoadsWithStaticPrimitive(u32 shapeKind);

// The small circuit with a pool under its second road: the car drives
// through the water there.
SyntheticMap PoolCircuit();

// A start and a road along z, a turn to the left, a road and a checkpoint
// along x, a turn to the right and the finish along z again, on the ground.
SyntheticMap TurningCircuit();
// Where the checkpoint of the turning circuit respawns the car: on the
// middle of its block, on the road, facing along it (+x).
inline constexpr std::array<float, 3> TurningCheckpointSpawn{112.0f, 16.0f, 112.0f};

struct SyntheticDrive;

// A start and then roads, blockCount in all, in rows of `side` along x on
// the ground and, past side x side blocks, on the layers above; with side
// 0, all of them on one square of a 256 x 256 map (each hiding the one
// before). For maps of many blocks.
SyntheticMap RoadField(u32 blockCount, u32 side);
// The road field of `side` on a map of 8 x 8 squares: past the first rows,
// the blocks stand outside the map and are dropped from its grid.
SyntheticMap RoadFieldPastTheMap(u32 blockCount, u32 side);
// The road field of `side` with a start line on every square.
SyntheticMap StartLineField(u32 blockCount, u32 side);

// The full names of the environment pack's files, for tests that change them.
std::string EnvironmentBlockInfoPath(const std::string& blockInfo);
// A block's solid is "<block>.Solid.Gbx".
std::string EnvironmentSolidPath(const std::string& fileName);

class SyntheticInstalledGame {
public:
    static std::unique_ptr<SyntheticInstalledGame> Create();
    // Create, with the Vudiriz car given the tuning of another handling
    // model (HandlingModelTuning). The optimized backend's specialised paths
    // are taken for the Vudiriz car alone, so this is the game that runs
    // them for a lateral or geared-drive car.
    static std::unique_ptr<SyntheticInstalledGame> Create(ReplayVehicleHandlingModel vudirizCarModel);
    // Create, with the environment pack's files changed before the pack is
    // built (a damaged install).
    static std::unique_ptr<SyntheticInstalledGame> CreateWithEnvironment(
        const std::function<void(testpack::PackWriter&)>& change);
    static std::unique_ptr<SyntheticInstalledGame> CreateEmpty();
    // Create, but in the given directory (made when missing), which stays
    // when the game goes.
    static std::unique_ptr<SyntheticInstalledGame> CreateIn(const std::filesystem::path& directory);
    ~SyntheticInstalledGame();
    SyntheticInstalledGame(const SyntheticInstalledGame&) = delete;
    SyntheticInstalledGame& operator=(const SyntheticInstalledGame&) = delete;

    // Writes the pack as "<name>.pak" with a key of its own and writes the
    // key catalog again.
    void AddPack(const std::string& name, const testpack::PackWriter& pack);
    // Any file of the Packs folder, as given (for damaged catalogs or packs).
    void WriteFile(const std::string& fileName, const std::vector<u8>& bytes) const;

    const std::filesystem::path& PacksDirectory() const { return packsDirectory_; }
    // The directory as the library takes it (UTF-8).
    std::string PacksDirectoryText() const;
    const DodoFormat::InstalledPackKeyCatalog& Keys() const { return keys_; }
    const std::vector<u8>& KeyCatalogBytes() const { return catalogBytes_; }
    // Empty for a game made with CreateEmpty.
    const std::vector<u8>& EnvironmentPackBytes() const;
    const std::vector<u8>& VehiclePackBytes() const;

    // A repository over the in-memory environment pack; the game must outlive it.
    std::unique_ptr<DodoFormat::InstalledPackAssetRepository> OpenEnvironment() const;

    // Writes a replay of the map with the drive as its recorded ghost, next
    // to the Packs folder, and returns its path.
    std::filesystem::path WriteReplay(const std::string& fileName, const SyntheticMap& map,
                                      const SyntheticDrive& drive) const;
    std::filesystem::path WriteReplay(const std::string& fileName, const SyntheticMap& map) const;

private:
    struct Pack {
        std::string name;
        std::vector<u8> bytes;
        u8 keySeed = 0;
    };

    SyntheticInstalledGame();
    SyntheticInstalledGame(std::filesystem::path root, bool removeRoot);
    void AddPackBytes(std::string name, std::vector<u8> bytes, u8 keySeed);
    void AddCarPacks();
    void WriteCatalog();
    const std::vector<u8>& PackBytes(const char* name) const;

    std::filesystem::path root_;
    std::filesystem::path packsDirectory_;
    std::vector<u8> catalogBytes_;
    DodoFormat::InstalledPackKeyCatalog keys_;
    std::vector<Pack> packs_;
    bool removeRoot_ = true;
};

// The recorded drive of the synthetic replays: full throttle from the race
// start, no steering, through the checkpoint to the finish line, with the
// race time and the checkpoint time in the ghost. Both times come from our
// own simulation of the drive on the reference backend (the pack's car, 10 ms
// ticks after a 2600 ms pre-start), in race time: the car settles from its
// spawn on the road, passes the checkpoint's trigger and then the finish's.
inline constexpr u32 SyntheticDriveRaceStartMs = 100000;
inline constexpr u32 SyntheticDriveCheckpointTimeMs = 5390;
inline constexpr u32 SyntheticDriveRaceTimeMs = 7000;
inline constexpr u32 SyntheticDriveValidationSeed = 0x5EED;
// The drive's inputs as the replay records them.
replaytest::InputChunkSpec SyntheticDriveInputs();

// One command of a drive as an input script says it (the debug worker's
// script format): at a script time, a pedal pressed (1) or released (0), or
// an analog steering value (-65536 is full left).
struct DriveCommand {
    enum class Input : u8 { Accelerate, Brake, Steer };
    u32 timeMs = 0;
    Input input = Input::Accelerate;
    s32 value = 0;
};

// The script text of the commands, one line each.
std::string DriveScript(const std::vector<DriveCommand>& commands);

// A hand-written drive through the turning circuit: full throttle, then
// braking, steering through the first turn, over the checkpoint, braking
// and steering through the second turn to the finish. Its times come from
// our own simulation of the script on the reference backend, in race time.
std::vector<DriveCommand> TurningDriveCommands();
inline constexpr u32 TurningDriveCheckpointTimeMs = 7440;
inline constexpr u32 TurningDriveRaceTimeMs = 9760;

// A recorded drive of a synthetic replay: its inputs, its checkpoint and
// race times, and the samples of its ghost.
struct SyntheticDrive {
    replaytest::InputChunkSpec inputs;
    u32 checkpointTimeMs = 0;
    u32 raceTimeMs = 0;
    std::vector<GmVec3> ghostPositions;
};
// The drive above; its ghost state samples a line along the small circuit.
SyntheticDrive StraightDrive();
// The turning drive's commands recorded as the canonical timeline places a
// script's (one tick after the race start), so that the replay's own inputs
// drive as the script does; its ghost state has no samples.
SyntheticDrive TurningDrive();
// A script's commands recorded as TurningDrive records its own, with the
// times the ghost gives.
SyntheticDrive ScriptedDrive(const std::vector<DriveCommand>& commands, u32 checkpointTimeMs, u32 raceTimeMs);
// The turning drive with two presses of the respawn key, in script time:
// one before the checkpoint, which puts the car back on the start, and one
// after it, which puts it on the checkpoint.
inline constexpr u32 RespawningDriveFirstRespawnMs = 1500;
inline constexpr u32 RespawningDriveSecondRespawnMs = 8000;
SyntheticDrive RespawningDrive();

// The map file of a replay of the map: the environment's blocks (ground
// family, variant 0), the decoration and the car, one lap of the play mode.
replaytest::ChallengeSpec SyntheticChallengeSpec(const SyntheticMap& map,
                                                 EChallengePlayMode playMode = EChallengePlayMode::Race,
                                                 const std::string& decoration = DecorationName);

// The bytes of a replay of the map: the map names the environment's blocks
// (ground family, variant 0), the decoration "Day" and the car, and one ghost
// records the drive (race time, checkpoint times, inputs).
std::vector<u8> SyntheticReplayBytes(const SyntheticMap& map, const SyntheticDrive& drive = StraightDrive());

// A map of the environment's blocks, each on the ground family's variant 0
// with its mobils made and queued for the scene; null when a block info is
// missing from the repository.
CMwNodRef<CGameCtnChallenge> BuildSyntheticMap(DodoFormat::InstalledPackAssetRepository& environment,
                                               const std::vector<PlacedBlock>& blocks);

}  // namespace gametest
