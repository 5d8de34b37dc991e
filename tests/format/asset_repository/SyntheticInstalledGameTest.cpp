/*
 * Checks the synthetic installed game that other tests build on: its packs folder, the answers of
 * its environment repository, the replays it writes and the packs added to it. Each test creates
 * its own game, so files written by one don't show up in another's object. Replay bytes go through
 * the ordinary replay reader, and the result is compared with the circuit and drive they were made
 * from.
 */
#include "engine/resources/catalog/BlockInfoCatalog.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/replay/ReplayFile.h"
#include "format/replay/ReplayFileReader.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/pack/PackWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace synthetic_installed_game_test {

using gametest::SyntheticInstalledGame;

// Uses EXPECT because the ASSERT macros return without a value and can't be used in a function
// that returns one. After a failed read the test is marked as failed, but the caller still gets a
// replay and carries on with it.
DodoFormat::ReplayFile ReadReplay(const std::vector<u8>& bytes)
{
    DodoFormat::ReplayFile replay;
    EXPECT_EQ(DodoFormat::ReadReplayBytes(bytes.data(), bytes.size(), &replay), DodoFormat::ReplayFileReadError::Success);
    return replay;
}

TEST(SyntheticInstalledGameTest, ThePacksFolderHoldsTheCatalogAndBothPacks)
{
    const std::unique_ptr<SyntheticInstalledGame> game = SyntheticInstalledGame::Create();
    for (const char* file : {"packlist.dat", "Vudiriz.pak", "Vehicles.pak"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(game->PacksDirectory() / file)) << file;
    }
    EXPECT_EQ(game->PacksDirectoryText(), game->PacksDirectory().string());
}

TEST(SyntheticInstalledGameTest, TheEnvironmentAnswersBlocksCollectionAndDecoration)
{
    const std::unique_ptr<SyntheticInstalledGame> game = SyntheticInstalledGame::Create();
    const auto environment = game->OpenEnvironment();
    const BlockInfoCatalog* catalog = environment->Catalog();
    ASSERT_NE(catalog, nullptr);
    struct Expected {
        const char* identifier;
        EBlockType type;
    };
    // Road pieces are classic blocks, while each zone comes as a pair of a flat block and a clip
    // block. The catalog must list them all under the environment's collection.
    for (const Expected& block :
         {Expected{gametest::StartBlock, EBlockType::Classic}, Expected{gametest::RoadBlock, EBlockType::Classic},
          Expected{gametest::CheckpointBlock, EBlockType::Classic}, Expected{gametest::FinishBlock, EBlockType::Classic},
          Expected{gametest::TurnBlock, EBlockType::Classic}, Expected{gametest::GrassZone, EBlockType::Flat}, Expected{gametest::GrassClip, EBlockType::Clip},
          Expected{gametest::PoolZone, EBlockType::Flat}, Expected{gametest::PoolClip, EBlockType::Clip}}) {
        const BlockInfoCatalogEntry* entry =
            catalog->FindForIdentifierAndCollection(block.identifier, gametest::EnvironmentName);
        ASSERT_NE(entry, nullptr) << block.identifier;
        EXPECT_EQ(entry->blockType, block.type) << block.identifier;
        // Finding the entry isn't enough: the asset it names must also load as a block info from
        // the same environment.
        EXPECT_NE(environment->BlockInfo(entry->asset), nullptr) << block.identifier;
    }

    const auto collection = environment->Collection(gametest::EnvironmentName);
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->defaultBaseIdentifier, std::optional<std::string>(gametest::GrassZone));
    EXPECT_EQ(collection->defaultZoneKind, CatalogConstructionZoneKind::Flat);
    ASSERT_TRUE(collection->water);
    ASSERT_EQ(collection->water->zones.size(), 2u);
    // The order of the zones counts here: grass is first and dry, the pool is second and has
    // water. The default zone is the grass, and defaultWater is false to match.
    EXPECT_EQ(collection->water->zones[0].clipIdentifier, std::optional<std::string>(gametest::GrassClip));
    EXPECT_FALSE(collection->water->zones[0].hasWater);
    EXPECT_EQ(collection->water->zones[1].clipIdentifier, std::optional<std::string>(gametest::PoolClip));
    EXPECT_TRUE(collection->water->zones[1].hasWater);
    EXPECT_EQ(collection->water->surfaceOffset, gametest::PoolWaterDepth);
    EXPECT_FALSE(collection->water->defaultWater);

    // The decoration is looked up from a map input, so a replay is made in memory and read back
    // first. It is kept in a variable because MapInput is called on it below.
    const DodoFormat::ReplayFile replay = ReadReplay(gametest::SyntheticReplayBytes(gametest::SmallCircuit()));
    const auto decoration = environment->DecorationSize(replay.MapInput());
    ASSERT_TRUE(decoration);
    EXPECT_EQ(decoration->defaultZoneHeight, gametest::DefaultZoneHeight);
}

TEST(SyntheticInstalledGameTest, TheReplaysCarryTheirMapsBlocksInOrder)
{
    const std::unique_ptr<SyntheticInstalledGame> game = SyntheticInstalledGame::Create();
    // Both circuits are written under the same file name, so each pass reads its file back before
    // the next one writes. The stream is local to the loop body and closes at the end of the pass.
    for (const auto& [circuit, drive] : {std::pair{gametest::SmallCircuit(), gametest::StraightDrive()},
                                         std::pair{gametest::TurningCircuit(), gametest::TurningDrive()}}) {
        const std::filesystem::path path = game->WriteReplay("Circuit.Replay.Gbx", circuit, drive);
        std::ifstream in(path, std::ios::binary);
        // The empty braces stand for the end-of-stream iterator, so this reads the file to its
        // end. Binary mode keeps the bytes free of newline translation. If the file could not be
        // opened, the vector is empty and the read check in ReadReplay reports it.
        const std::vector<u8> bytes{std::istreambuf_iterator<char>(in), {}};
        const DodoFormat::ReplayFile replay = ReadReplay(bytes);
        const CGameCtnReplayMapInput& map = replay.MapInput();
        EXPECT_EQ(map.Size().x, circuit.size.x);
        EXPECT_EQ(map.DefaultCollectionName(), gametest::EnvironmentName);
        // Has to stop the test on a mismatch, since the loop below indexes both lists with the
        // same number.
        ASSERT_EQ(map.Blocks().size(), circuit.blocks.size());
        for (std::size_t i = 0; i < circuit.blocks.size(); ++i) {
            const CGameCtnReplayMapInputBlock& block = map.Blocks()[i];
            EXPECT_EQ(block.Identifier().Name(), circuit.blocks[i].blockInfo);
            EXPECT_EQ(block.Coordinate().x, circuit.blocks[i].coord.x);
            EXPECT_EQ(block.Coordinate().z, circuit.blocks[i].coord.z);
            EXPECT_EQ(block.Direction(), circuit.blocks[i].direction);
            EXPECT_TRUE(block.Placement().UsesGroundMobilFamily());
        }
        EXPECT_TRUE(replay.HasValidationInput());
        // The replay's input timeline must last exactly as long as the drive says, in
        // milliseconds.
        EXPECT_EQ(replay.InputTimeline().Metadata().durationMs, drive.raceTimeMs);
    }
}

TEST(SyntheticInstalledGameTest, AddedPacksJoinTheCatalog)
{
    // Starts without an environment pack, so the added one is the only source for what is checked
    // below.
    const std::unique_ptr<SyntheticInstalledGame> game = SyntheticInstalledGame::CreateEmpty();
    EXPECT_TRUE(game->EnvironmentPackBytes().empty());
    testpack::PackWriter pack;
    pack.AddFile("Readme.txt", std::vector<u8>{1, 2, 3});
    game->AddPack("Extra", pack);
    EXPECT_TRUE(std::filesystem::is_regular_file(game->PacksDirectory() / "Extra.pak"));
    // The key is registered under the bare name, while the file on disk gets the .pak extension.
    EXPECT_NE(game->Keys().FindPack("Extra"), nullptr);
}

}  // namespace synthetic_installed_game_test
