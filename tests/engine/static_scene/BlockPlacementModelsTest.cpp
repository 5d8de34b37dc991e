/*
 * Checks the way from the blocks of a challenge to the models of a static scene. AddBlock puts
 * blocks with their mobils into the challenge, PopulateFromChallenge turns them into placements,
 * and AppendBlockPlacementModels turns those into models with a purpose, a world position and a
 * provenance. Build runs the last two steps, so a block has to be fully set up before it is
 * called. Tests that look only at placements populate them directly, and the last test needs no
 * challenge at all: it covers clip transforms and composite assets.
 */
#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/scene/mobil/CSceneObjectLink.h"
#include "engine/solid/StaticSolidAsset.h"
#include "engine/static_scene/BlockPlacementModels.h"
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "engine/static_scene/ReplaySceneCompositeAsset.h"
#include "engine/static_scene/StaticSceneModelCollection.h"

#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace block_placement_models_test {

using physics_support::Translation;

// An asset whose base solid is a unit box; none for an asset without solids.
StaticSolidAssetHandle BoxAsset(bool withSolid = true)
{
    auto asset = std::make_shared<StaticSolidAsset>();
    if (withSolid) {
        // Goes out of scope at the end of the block, so from there on the asset has to keep the
        // solid alive.
        const CMwNodRef<CPlugSolid> solid =
            physicstest::SurfaceSolid(physicstest::Owned(physics_support::Box({}, {1.0f, 1.0f, 1.0f})));
        asset->SetPrototype(StaticSolidMaterialVariant::Base, solid.Get());
    }
    return asset;
}

// A mobil whose solid reference is resolved to the asset (null: unresolved).
CMwNodRef<CSceneMobil> Mobil(StaticSolidAssetHandle asset)
{
    CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
    // The request comes first and the result second. With a null asset the mobil has a reference
    // but nothing behind it, which differs from an asset that exists and has no solid.
    mobil->StaticSolidAsset() = StaticSolidAssetReference::Request(StaticSolidAssetSourceHandle{1});
    mobil->StaticSolidAsset().Resolve(std::move(asset));
    return mobil;
}

// Carries one challenge through placements to models. The blocks of a test share a single block
// info, so a race role or spawn set on it applies to each of them.
class BlockPlacementModelsTest : public ::testing::Test {
protected:
    BlockPlacementModelsTest() : info_(MakeMwNod<CGameCtnBlockInfo>())
    {
        info_->identifier.id = CMwId::CreateFromLocalName("Road");
        info_->identifier.collection = CMwId::CreateFromLocalName("Env");
    }

    // The block is given its mobil before it goes on the add list, and main may be null for a
    // block without one. The challenge holds the block. The returned pointer lets a test change it
    // further until the placements are populated.
    CGameCtnBlock* AddBlock(CSceneMobil* main, GmNat3 coord = {1, 0, 2})
    {
        CGameCtnBlock* block = challenge_.AddLoadedBlock(MakeMwNod<CGameCtnBlock>(
            info_.Get(), coord, ECardinalDir::North, BlockPlacementState{}, nullptr));
        block->SetMobilAndHelper(main, nullptr, nullptr);
        challenge_.AddBlockToAddList(block);
        return block;
    }

    // The models are cleared first because the append step adds to what is there. A true result
    // doesn't mean a complete scene: an asset without a solid still gives true, while IsComplete()
    // turns false.
    bool Build()
    {
        placements_.PopulateFromChallenge(challenge_);
        models_.Clear();
        return AppendBlockPlacementModels(placements_, models_);
    }

    // Declared before the challenge and so destroyed after it, since the blocks there were made
    // with it.
    CMwNodRef<CGameCtnBlockInfo> info_;
    CGameCtnChallenge challenge_;
    ReplaySceneBlockPlacements placements_;
    StaticSceneModelCollection models_;
};

TEST_F(BlockPlacementModelsTest, MainModelTakesTheBlocksPlaceAndProvenance)
{
    const CMwNodRef<CSceneMobil> main = Mobil(BoxAsset());
    CGameCtnBlock* block = AddBlock(main.Get());
    // Set after AddBlock but still in time, because the placements are only populated in Build.
    block->SetInstanceId(41);
    ASSERT_TRUE(Build());
    ASSERT_EQ(models_.Models().size(), 1u);
    const StaticSceneModel& model = models_.Models()[0];
    EXPECT_EQ(model.Purpose(), StaticScenePurpose::PlacedBlock);
    // The default coordinate is (1, 0, 2) and a cell is 32 wide, so x is 1 * 32 = 32 and z is 2 *
    // 32 = 64.
    EXPECT_EQ(model.WorldIso().translation.x, 32.0f);
    EXPECT_EQ(model.WorldIso().translation.z, 64.0f);
    StaticSceneProvenance expected;
    expected.blockName = "Road";
    expected.collection = "Env";
    // The only block gets placement identity 0, whereas the instance id is carried over as it was
    // set.
    expected.placementIdentity = 0;
    expected.blockInstanceId = 41;
    expected.variant = 0;
    expected.authored = true;
    EXPECT_EQ(model.Provenance(), expected);
    EXPECT_TRUE(models_.IsComplete());
}

TEST_F(BlockPlacementModelsTest, TerrainBlocksSuppressedBlocksAndUnresolvedMobils)
{
    const CMwNodRef<CSceneMobil> terrain = Mobil(BoxAsset());
    const CMwNodRef<CSceneMobil> suppressed = Mobil(BoxAsset());
    const CMwNodRef<CSceneMobil> unresolved = Mobil(nullptr);
    const CMwNodRef<CSceneMobil> empty = Mobil(BoxAsset(false));
    // Of the four blocks only this one gives a model. Its origin makes the purpose Terrain and
    // clears the authored flag.
    AddBlock(terrain.Get())->SetSourceAsset({}, CGameCtnBlock::PlacementOrigin::TerrainModifier);
    AddBlock(suppressed.Get(), {2, 0, 0})->SetSuppressed(true);
    AddBlock(unresolved.Get(), {3, 0, 0});
    AddBlock(empty.Get(), {4, 0, 0});
    ASSERT_TRUE(Build());
    ASSERT_EQ(models_.Models().size(), 1u);
    EXPECT_EQ(models_.Models()[0].Purpose(), StaticScenePurpose::Terrain);
    EXPECT_FALSE(models_.Models()[0].Provenance().authored);
    // A mobil without an asset makes no model; an asset without a solid
    // marks the scene incomplete.
    EXPECT_FALSE(models_.IsComplete());
}

TEST_F(BlockPlacementModelsTest, SubMobilsNumberOnlyTheirUsableModels)
{
    const CMwNodRef<CSceneMobil> main = Mobil(BoxAsset());
    CGameCtnBlock* block = AddBlock(main.Get());
    // The middle sub-mobil has no solid and is skipped without using up a number, so the first and
    // third become components 0 and 1. Model 0 is the main mobil's.
    for (bool withSolid : {true, false, true}) {
        block->SubMobils().push_back(Mobil(BoxAsset(withSolid)));
    }
    ASSERT_TRUE(Build());
    ASSERT_EQ(models_.Models().size(), 3u);
    EXPECT_EQ(models_.Models()[1].Purpose(), StaticScenePurpose::SubMobil);
    EXPECT_EQ(models_.Models()[1].Provenance().componentIndex, 0u);
    EXPECT_EQ(models_.Models()[2].Provenance().componentIndex, 1u);
    EXPECT_FALSE(models_.IsComplete());
}

TEST_F(BlockPlacementModelsTest, MotionBoundMainGivesOnlyADedicatedModelWithItsProperties)
{
    const CMwNodRef<CSceneMobil> main = Mobil(BoxAsset());
    // With both flags set the block leaves the ordinary placements and appears once among the
    // dedicated ones.
    main->SetReplayMotionChangesLocations(true);
    main->SetReplayCollisionUsesInitialTransform(true);
    CHmsItem::Properties properties;
    // The model has to carry this value through unchanged. The test only compares it.
    properties.collisionGroup = static_cast<CHmsItem::ECollisionGroup>(2);
    main->SetInitialItemProperties(properties);
    AddBlock(main.Get());
    ASSERT_TRUE(Build());
    EXPECT_TRUE(placements_.Placements().empty());
    EXPECT_EQ(placements_.DedicatedCollisionPlacements().size(), 1u);
    ASSERT_EQ(models_.Models().size(), 1u);
    EXPECT_EQ(models_.Models()[0].Purpose(), StaticScenePurpose::DedicatedInitialCollision);
    ASSERT_TRUE(models_.Models()[0].ItemProperties().has_value());
    EXPECT_EQ(models_.Models()[0].ItemProperties()->collisionGroup, properties.collisionGroup);
}

TEST_F(BlockPlacementModelsTest, CheckpointTriggerStandsWhereItsLinkPutsIt)
{
    info_->SetRaceRole(BlockRaceRole::Checkpoint);
    const CMwNodRef<CSceneMobil> main = Mobil(BoxAsset());
    const CMwNodRef<CSceneMobil> trigger = Mobil(BoxAsset());
    trigger->SetInitialItemProperties(CHmsItem::Properties{});
    CSceneObjectLink* link = nullptr;
    main->AddObject(trigger.Get(), link);
    ASSERT_NE(link, nullptr);
    // The trigger's place combines two steps: the block gives x = 32 and this link adds y = 2.
    link->SetRelativeLocation(Translation(0.0f, 2.0f, 0.0f));
    CGameCtnBlock* block = AddBlock(main.Get());
    // Repeats the call made in AddBlock, this time with the trigger, which the block has to know
    // in addition to the link under the main mobil.
    block->SetMobilAndHelper(main.Get(), nullptr, trigger.Get());
    block->SetInstanceId(6);
    ASSERT_TRUE(Build());
    ASSERT_EQ(models_.Models().size(), 2u);
    const StaticSceneModel& model = models_.Models()[1];
    EXPECT_EQ(model.Purpose(), StaticScenePurpose::CheckpointTrigger);
    EXPECT_EQ(model.WorldIso().translation.y, 2.0f);
    EXPECT_EQ(model.WorldIso().translation.x, 32.0f);
    ASSERT_TRUE(model.CheckpointIdentity().has_value());
    EXPECT_EQ(model.CheckpointIdentity()->raceRole, BlockRaceRole::Checkpoint);
    // One more than the instance id: 6 becomes 7.
    EXPECT_EQ(model.CheckpointIdentity()->raceBlockId, 7u);
}

TEST_F(BlockPlacementModelsTest, RemovingMobilsKeepsTheViewsConsistent)
{
    const CMwNodRef<CSceneMobil> main = Mobil(BoxAsset());
    const CMwNodRef<CSceneMobil> sub = Mobil(BoxAsset());
    CGameCtnBlock* block = AddBlock(main.Get());
    block->SubMobils().push_back(sub);
    placements_.PopulateFromChallenge(challenge_);
    ASSERT_EQ(placements_.Placements().size(), 1u);
    // The placement stays without its main asset, because the sub-mobil still belongs to it. Only
    // when that is removed too does the placement disappear.
    placements_.RemoveMobilFromScene(main.Get());
    ASSERT_EQ(placements_.Placements().size(), 1u);
    EXPECT_FALSE(placements_.Placements()[0].MainAssetPlacement().has_value());
    EXPECT_TRUE(placements_.ContainsMobil(sub.Get()));
    placements_.RemoveMobilFromScene(sub.Get());
    EXPECT_TRUE(placements_.Placements().empty());
    EXPECT_TRUE(placements_.CollisionPlacements().empty());
    // The stream keeps its entry and marks it inactive instead of erasing it, so its size stays 1.
    ASSERT_EQ(placements_.InstallationStream().size(), 1u);
    EXPECT_FALSE(placements_.InstallationStream()[0].IsActive());
    EXPECT_FALSE(placements_.ReferencesBlock(block));
}

TEST_F(BlockPlacementModelsTest, AStartLineWithoutSolidsStillGivesTheSpawn)
{
    info_->SetRaceRole(BlockRaceRole::StartLine);
    info_->SetSpawnLocationForMobilFamily(false, Translation(0.0f, 1.5f, 0.0f));
    // Without a mobil there is nothing to collide with, but the placement is kept because the
    // spawn is read from it.
    AddBlock(nullptr);
    placements_.PopulateFromChallenge(challenge_);
    ASSERT_EQ(placements_.Placements().size(), 1u);
    EXPECT_TRUE(placements_.CollisionPlacements().empty());
    ASSERT_TRUE(placements_.FirstStartLineSpawn().has_value());
    EXPECT_EQ(placements_.FirstStartLineSpawn()->translation.y, 1.5f);
    // The largest 32-bit value has to come back unchanged instead of wrapping round to a small
    // number.
    EXPECT_EQ(placements_.ModelCounts().TotalWithEnvironment(0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST_F(BlockPlacementModelsTest, EveryStartLineIsPlacedOnce)
{
    info_->SetRaceRole(BlockRaceRole::StartLine);
    info_->SetSpawnLocationForMobilFamily(false, Translation(0.0f, 1.5f, 0.0f));
    std::vector<CMwNodRef<CSceneMobil>> mobils;
    std::vector<const CGameCtnBlock*> blocks;
    for (u32 i = 0; i < 6; ++i) {
        // Even indices get a mobil with a solid, odd ones none. The vector keeps the mobils alive,
        // since AddBlock takes only a raw pointer.
        mobils.push_back(i % 2 == 0 ? Mobil(BoxAsset()) : CMwNodRef<CSceneMobil>());
        blocks.push_back(AddBlock(mobils.back().Get(), {i, 0, 2}));
    }
    placements_.PopulateFromChallenge(challenge_);
    std::vector<const CGameCtnBlock*> placed;
    for (const ReplaySceneBlockPlacement& placement : placements_.Placements()) {
        placed.push_back(placement.Block());
    }
    // Those placed for their solids first, then the others as logical starts.
    EXPECT_EQ(placed, (std::vector<const CGameCtnBlock*>{blocks[0], blocks[2], blocks[4], blocks[1], blocks[3], blocks[5]}));
}

TEST(ReplaySceneCompositeAsset, ClipSidesArePlacedAroundTheSquare)
{
    struct Side {
        u32 side;
        float x;
        float z;
        float basisXz;
    };
    // Each side goes on by a quarter turn and moves to the next corner of the 32-wide square. The
    // basis entry is 0 for sides 0 and 2 alike, so it is the translation that tells those two
    // apart.
    const Side sides[] = {{0, 0, 0, 0}, {1, 32, 0, 1}, {2, 32, 32, 0}, {3, 0, 32, -1}};
    for (const Side& s : sides) {
        const std::optional<GmIso4> transform = ReplaySceneBlockPlacement::ClipSideTransform(s.side, 32.0f);
        ASSERT_TRUE(transform.has_value());
        EXPECT_EQ(transform->translation.x, s.x);
        EXPECT_EQ(transform->translation.z, s.z);
        EXPECT_EQ(transform->rotation.basisX.z, s.basisXz) << s.side;
    }
    // Sides run from 0 to 3, so 4 gives no transform.
    EXPECT_FALSE(ReplaySceneBlockPlacement::ClipSideTransform(4, 32.0f).has_value());

    // The first asset has no solid: it is counted as missing and adds no child. The root's
    // children 0 and 1 are therefore sides 1 and 2, at x = 32 and z = 32.
    std::vector<ReplaySceneAssetPlacement> placements = {
        {BoxAsset(false), StaticSolidMaterialVariant::Base, std::nullopt},
        {BoxAsset(), StaticSolidMaterialVariant::Base, ReplaySceneBlockPlacement::ClipSideTransform(1, 32.0f)},
        {BoxAsset(), StaticSolidMaterialVariant::Base, ReplaySceneBlockPlacement::ClipSideTransform(2, 32.0f)},
    };
    ReplaySceneCompositeAsset composite = ReplaySceneCompositeAsset::ForClip(placements);
    EXPECT_FALSE(composite.Empty());
    EXPECT_EQ(composite.MissingPrototypeCount(), 1u);
    // Moves the result out, so the composite is empty afterwards. The local prototype keeps the
    // solid, and with it the root read below, alive.
    StaticSolidPrototype prototype = composite.TakePrototype();
    ASSERT_TRUE(prototype.IsValid());
    const CPlugTree* root = prototype.Solid()->CollisionTree();
    ASSERT_EQ(root->GetChildCount(), 2u);
    EXPECT_EQ(root->GetChild(0)->LocalIso().translation.x, 32.0f);
    EXPECT_EQ(root->GetChild(1)->LocalIso().translation.z, 32.0f);
    EXPECT_TRUE(composite.Empty());
    // With no helpers at all nothing is missing, so the composite is complete and empty at once.
    EXPECT_TRUE(ReplaySceneCompositeAsset::ForHelpers({}).IsComplete());
    EXPECT_TRUE(ReplaySceneCompositeAsset::ForHelpers({}).Empty());
}

}  // namespace block_placement_models_test
