#pragma once

// A small installed game for end-to-end tests, benchmarks and the demo.
//
//   auto game = gametest::SyntheticInstalledGame::Create();
//   auto environment = game->OpenEnvironment();        // the "Vudiriz" pack
//   auto map = gametest::BuildSyntheticMap(*environment, {{gametest::StartBlock, {4, 1, 4}},
//                                                         {gametest::RoadBlock, {4, 1, 5}}});
//
// Create writes a Packs folder into a fresh temporary directory (removed with
// the game): "packlist.dat", the environment pack "Vudiriz.pak" and the
// vehicle pack "Vehicles.pak". The environment pack holds its collection,
// the block infos below with one solid each (a flat 32 m square of road,
// the block's cell), the circuit base decoration with its ground, and the
// environment's car. The vehicle pack holds the same vehicle files: a car
// solid whose body and four wheel surfaces are named as the car expects.
// Everything is also kept in memory, so tests can open the packs without
// touching the disk.

#include "engine/core/Types.h"
#include "engine/core/math/GmNat3.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/resources/catalog/ECardinalDir.h"
#include "format/pack/InstalledPackKeyCatalog.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CGameCtnChallenge;

namespace DodoFormat {
class InstalledPackAssetRepository;
}

namespace gametest {

inline constexpr const char* EnvironmentName = "Vudiriz";
inline constexpr const char* VehiclePackName = "Vehicles";

// Block infos of the environment (collection "Vudiriz"); the start and
// finish take their race roles from their names.
inline constexpr const char* RoadBlock = "VudirizRoad";
inline constexpr const char* StartBlock = "VudirizStart";
inline constexpr const char* FinishBlock = "VudirizFinish";
inline constexpr const char* CircuitBaseBlock = "VudirizCircuitBase";

// The circuit base's ground stands this high (its block info's ground spawn).
inline constexpr float CircuitBaseGroundHeight = 9.0f;
// The surface material of the road solids (Asphalt) and of the base ground (Grass).
inline constexpr u16 RoadSurfaceMaterial = 16;
inline constexpr u16 GroundSurfaceMaterial = 2;

class SyntheticInstalledGame {
public:
    static std::unique_ptr<SyntheticInstalledGame> Create();
    ~SyntheticInstalledGame();
    SyntheticInstalledGame(const SyntheticInstalledGame&) = delete;
    SyntheticInstalledGame& operator=(const SyntheticInstalledGame&) = delete;

    const std::filesystem::path& PacksDirectory() const { return packsDirectory_; }
    const DodoFormat::InstalledPackKeyCatalog& Keys() const { return keys_; }
    const std::vector<u8>& KeyCatalogBytes() const { return catalogBytes_; }
    const std::vector<u8>& EnvironmentPackBytes() const { return environmentPack_; }
    const std::vector<u8>& VehiclePackBytes() const { return vehiclePack_; }

    // A repository over the in-memory environment pack; the game must outlive it.
    std::unique_ptr<DodoFormat::InstalledPackAssetRepository> OpenEnvironment() const;

private:
    SyntheticInstalledGame() = default;

    std::filesystem::path root_;
    std::filesystem::path packsDirectory_;
    std::vector<u8> catalogBytes_;
    DodoFormat::InstalledPackKeyCatalog keys_;
    std::vector<u8> environmentPack_;
    std::vector<u8> vehiclePack_;
};

struct PlacedBlock {
    std::string blockInfo;
    GmNat3 coord;
    ECardinalDir direction = ECardinalDir::North;
};

// A map of the environment's blocks, each on the ground family's variant 0
// with its mobils made and queued for the scene; null when a block info is
// missing from the repository.
CMwNodRef<CGameCtnChallenge> BuildSyntheticMap(DodoFormat::InstalledPackAssetRepository& environment,
                                               const std::vector<PlacedBlock>& blocks);

}  // namespace gametest
