/*
 * Runs placed blocks through the whole static scene path on a synthetic installed game: blocks
 * become a map, the map fills the placements, the environment turns placements into models, and
 * the models become collision corpora that a zone can hold. The circuit base contributes two
 * models ahead of the blocks, which is why the counts and indices below start from two. One test
 * goes on to step the physics and let a ball land on the result.
 */
#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "engine/static_scene/ReplayStaticCorpusCollection.h"
#include "engine/static_scene/StaticSceneModelCollection.h"
#include "format/asset_repository/EnvironmentDecorationModels.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"
#include "format/static_solid/archive/StaticSolidModelList.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/pack/PackWriter.h"
#include "support/physics/CollisionSolids.h"
#include "support/physics/RigidBodyScene.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

namespace static_scene_collection_test {

using DodoFormat::InstalledPackAssetRepository;

// The installed game is shared by the whole suite, while environment, map, placements and models
// are new for each test. Place has to succeed before Collect, which reads what Place left in
// placements_. Members are destroyed in reverse order, so models and placements go before the map
// and the environment they came from.
class StaticSceneCollectionTest : public ::testing::Test {
protected:
    // The suite owns the game through a raw static pointer, so the pointer released here has to be
    // deleted in TearDownTestSuite.
    static void SetUpTestSuite() { game_ = gametest::SyntheticInstalledGame::Create().release(); }
    static void TearDownTestSuite()
    {
        delete game_;
        game_ = nullptr;
    }

    void SetUp() override { environment_ = game_->OpenEnvironment(); }

    // The map's placements, filled from its queued blocks.
    bool Place(const std::vector<gametest::PlacedBlock>& blocks)
    {
        map_ = gametest::BuildSyntheticMap(*environment_, blocks);
        if (!map_) {
            return false;
        }
        placements_.PopulateFromChallenge(*map_);
        return true;
    }

    // The map input is default-constructed; the blocks reach the collection through placements_
    // alone. The environment is passed to its own method as an argument too.
    bool Collect()
    {
        return environment_->CollectStaticSceneModels(environment_.get(), CGameCtnReplayMapInput{}, placements_,
                                                      models_);
    }

    static gametest::SyntheticInstalledGame* game_;
    std::unique_ptr<InstalledPackAssetRepository> environment_;
    CMwNodRef<CGameCtnChallenge> map_;
    ReplaySceneBlockPlacements placements_;
    StaticSceneModelCollection models_;
};

gametest::SyntheticInstalledGame* StaticSceneCollectionTest::game_ = nullptr;

TEST_F(StaticSceneCollectionTest, TheGameIsInstalledOnDisk)
{
    for (const char* file : {"packlist.dat", "Vudiriz.pak", "Vehicles.pak"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(game_->PacksDirectory() / file)) << file;
    }
    // The pack on disk must be as long as the copy of its bytes that the game object keeps in
    // memory.
    EXPECT_EQ(std::filesystem::file_size(game_->PacksDirectory() / "Vudiriz.pak"), game_->EnvironmentPackBytes().size());
}

TEST_F(StaticSceneCollectionTest, CircuitBaseDecorationRecordsComeFirstWithTheGroundLifted)
{
    DodoFormat::StaticSolidModelList models;
    ASSERT_TRUE(DodoFormat::AppendEnvironmentDecorationModels(*environment_, models));
    ASSERT_EQ(models.Count(), 2u);
    // Comparing bit patterns asks for the exact same float, with no tolerance and no mixing of 0
    // and -0.
    EXPECT_EQ(std::bit_cast<u32>(models.Records()[0].worldIso.translation.y),
              std::bit_cast<u32>(gametest::CircuitBaseGroundHeight));
    EXPECT_EQ(models.Records()[1].worldIso.translation.y, 0.0f);
    EXPECT_NE(models.Records()[0].path, models.Records()[1].path);
}

TEST_F(StaticSceneCollectionTest, MapOfPlacedBlocksBecomesModelsInInstallationOrder)
{
    // Four blocks give seven models: two for the circuit base at 0 and 1, one for each block at 2
    // to 5, and the finish block's trigger at 6.
    ASSERT_TRUE(Place({{gametest::StartBlock, {4, 1, 4}},
                       {gametest::RoadBlock, {4, 1, 5}},
                       {gametest::RoadBlock, {4, 1, 6}, ECardinalDir::East},
                       {gametest::FinishBlock, {4, 1, 7}}}));
    ASSERT_EQ(placements_.CollisionPlacements().size(), 4u);
    ASSERT_TRUE(Collect());
    EXPECT_TRUE(models_.IsComplete());
    const std::vector<StaticSceneModel>& models = models_.Models();
    // The finish block's trigger follows its road.
    ASSERT_EQ(models.size(), 7u);
    EXPECT_EQ(models[0].Purpose(), StaticScenePurpose::Environment);
    EXPECT_EQ(models[1].Purpose(), StaticScenePurpose::Environment);
    EXPECT_EQ(models[6].Purpose(), StaticScenePurpose::CheckpointTrigger);
    EXPECT_EQ(models[6].Provenance().blockName, gametest::FinishBlock);
    EXPECT_TRUE(models[6].CheckpointIdentity().has_value());
    for (std::size_t i = 2; i < 6; ++i) {
        const StaticSceneModel& model = models[i];
        EXPECT_EQ(model.Purpose(), StaticScenePurpose::PlacedBlock) << i;
        EXPECT_TRUE(model.Prototype().IsValid()) << i;
        // Placement identities count the blocks from zero, without the two base models: model 2 is
        // placement 0 and model 5 is placement 3.
        EXPECT_EQ(model.Provenance().placementIdentity, std::optional<u64>(i - 2)) << i;
        EXPECT_TRUE(model.Provenance().authored);
        EXPECT_EQ(model.Provenance().collection, gametest::EnvironmentName);
    }
    EXPECT_EQ(models[2].Provenance().blockName, gametest::StartBlock);
    EXPECT_EQ(models[5].Provenance().blockName, gametest::FinishBlock);
    // A grid square is 32 wide and a layer 8 high, so the road at {4, 1, 5} stands at z = 160 and
    // y = 8.
    EXPECT_EQ(models[3].WorldIso().translation.z, 5.0f * 32.0f);
    EXPECT_EQ(models[3].WorldIso().translation.y, 8.0f);
    // Two blocks of one block info share one solid.
    EXPECT_EQ(models[3].Prototype().Solid(), models[4].Prototype().Solid());
    // The second road block faces East and still shares its solid with the first, so the direction
    // has to live in the placement. A different block info brings a different solid.
    EXPECT_NE(models[2].Prototype().Solid(), models[3].Prototype().Solid());
    ASSERT_TRUE(placements_.FirstStartLineSpawn().has_value());
    // On the start block's road, in the middle of its square.
    EXPECT_EQ(placements_.FirstStartLineSpawn()->translation.x, 4.0f * 32.0f + 16.0f);
    EXPECT_EQ(placements_.FirstStartLineSpawn()->translation.y, 8.0f);
    EXPECT_EQ(placements_.FirstStartLineSpawn()->translation.z, 4.0f * 32.0f + 16.0f);
}

TEST_F(StaticSceneCollectionTest, ModelSolidsCarryTheArchiveSurfaces)
{
    ASSERT_TRUE(Place({{gametest::RoadBlock, {0, 0, 0}}}));
    ASSERT_TRUE(Collect());
    ASSERT_EQ(models_.Models().size(), 3u);
    // Index 2 is the road block, the first model after the two of the circuit base.
    const CPlugTree* tree = models_.Models()[2].Prototype().Solid()->CollisionTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->State().collisionEnabled);
    const CPlugSurface* surface = CPlugSurface::Of(tree->Surface());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->MaterialCount(), 1u);
    EXPECT_EQ(static_cast<u32>(surface->SurfaceMaterialIdFromLocalIndex(GmLocalMaterialIndex::FromIndex(0))),
              gametest::RoadSurfaceMaterial);
    // Half of the 32-wide square, so the collision box spans the block's full width.
    EXPECT_EQ(tree->Box().halfExtents.x, 16.0f);
}

TEST_F(StaticSceneCollectionTest, TheModelsInstallAsStaticCorporaInModelOrder)
{
    ASSERT_TRUE(Place({{gametest::StartBlock, {1, 1, 1}}, {gametest::RoadBlock, {1, 1, 2}}}));
    ASSERT_TRUE(Collect());
    ReplayStaticCorpusCollection corpora;
    ASSERT_TRUE(corpora.BuildFromModels(models_));
    // One corpus is built per model, here two for the base and two for the blocks. Later code can
    // therefore use a model's index to find its corpus.
    ASSERT_EQ(corpora.Count(), models_.Models().size());
    CHmsCollisionManager::SZone zone;
    EXPECT_TRUE(corpora.InstallIntoZone(zone));
    // Neither a start nor a road block brings a checkpoint trigger; in this suite the finish block
    // does.
    EXPECT_EQ(corpora.CheckpointCount(), 0u);
}

// The circuit base lies under the whole map: what leaves the road lands on
// its ground instead of falling forever.
TEST_F(StaticSceneCollectionTest, ABallDroppedBesideTheRoadLandsOnTheCircuitBaseGround)
{
    ASSERT_TRUE(Place({{gametest::RoadBlock, {4, gametest::GroundLayer, 4}}}));
    ASSERT_TRUE(Collect());
    physicstest::RigidBodyScene scene;
    ReplayStaticCorpusCollection corpora;
    ASSERT_TRUE(corpora.BuildFromModels(models_));
    ASSERT_EQ(corpora.Count(), 3u);
    // The base's ground and stands, then the road.
    for (u32 i = 0; i < corpora.Count(); ++i) {
        EXPECT_EQ(corpora.CorpusAt(i)->Item().GetProperties().collisionGroup, CHmsItem::ECollisionGroup_Static) << i;
    }
    EXPECT_TRUE(corpora.InstallIntoZone(scene.collisionZone));

    constexpr float radius = 0.5f;
    const CMwNodRef<CPlugMaterial> grass = physicstest::OwnMaterial(EPlugSurfaceMaterialId_Grass);
    physicstest::BodySpec spec = physicstest::DefaultBodySpec();
    spec.solid = physicstest::SurfaceSolid(physicstest::Owned(physics_support::Sphere(radius)), grass.Get());
    spec.impulsePriority = CHmsItem::EDynamicType_Normal;
    // Well clear of the road's square (128 to 160 on x and z), 3 m up.
    spec.location.translation = {64.0f, gametest::CircuitBaseGroundHeight + 3.0f, 64.0f};
    physicstest::RigidBody& ball = scene.AddBody(spec);
    for (int tick = 0; tick < 300; ++tick) {
        scene.Step();
    }
    const float height = ball.dyna.CurrentState().position.y;
    // A ball at rest has its centre about one radius above the ground. The bounds allow 0.25 to
    // 1.0 above it: a lower value means it sank in or fell through, a higher one that it has not
    // come down from its start at 3.
    EXPECT_GT(height, gametest::CircuitBaseGroundHeight + 0.5f * radius);
    EXPECT_LT(height, gametest::CircuitBaseGroundHeight + 2.0f * radius);
}

TEST_F(StaticSceneCollectionTest, RemovedBlockLeavesTheScene)
{
    ASSERT_TRUE(Place({{gametest::RoadBlock, {0, 0, 0}}, {gametest::RoadBlock, {0, 0, 1}}}));
    CGameCtnBlock* first = map_->Blocks()[0].Get();
    ASSERT_EQ(map_->RemoveBlock(first), 1u);
    // RemoveBlock changes the map only. The mobils it dropped wait in a list that has to be taken
    // and passed on to the placements, or the block would stay in the scene.
    for (const CGameCtnBlockMobilRef& mobil : map_->TakeMobilRemoveList()) {
        placements_.RemoveMobilFromScene(mobil.Get());
    }
    EXPECT_EQ(placements_.CollisionPlacements().size(), 1u);
    EXPECT_FALSE(placements_.ReferencesBlock(first));
    // The installation stream keeps the removed entry and marks it inactive, so the second block
    // keeps its position. Collision placements, in contrast, shrink to one.
    ASSERT_EQ(placements_.InstallationStream().size(), 2u);
    EXPECT_FALSE(placements_.InstallationStream()[0].IsActive());
    ASSERT_TRUE(Collect());
    // The two models of the circuit base and the one remaining road.
    EXPECT_EQ(models_.Models().size(), 3u);
}

TEST_F(StaticSceneCollectionTest, AnEnvironmentWithoutItsCircuitBaseFails)
{
    testpack::PackWriter pack;
    // No file is added to this pack, so the circuit base can't be found in it. Without the base
    // the collection has to fail as a whole and leave no models behind, rather than return a scene
    // with no ground.
    std::vector<u8> bytes = pack.Build(testpack::MakePackKey(31));
    InstalledPackAssetRepository repository(bytes.data(), bytes.size(), game_->Keys(), gametest::EnvironmentName);
    DodoFormat::StaticSolidModelList models;
    EXPECT_FALSE(DodoFormat::AppendEnvironmentDecorationModels(repository, models));
    EXPECT_FALSE(repository.CollectStaticSceneModels(&repository, CGameCtnReplayMapInput{}, placements_, models_));
    EXPECT_TRUE(models_.Empty());
}

}  // namespace static_scene_collection_test
