/*
 * Checks how a list of static scene models becomes collision corpora and how race triggers report
 * contacts. Models are gathered in a collection, BuildFromModels turns them into corpora, and
 * InstallReplaySceneCollisionCorpuses enters these in a collision zone. InstallRaceTriggerHooks
 * links the triggers to an observer, so that a contact found by the physics step arrives there
 * with the item, block and touching corpus. Building has to come first, as both installations work
 * on the built corpora.
 */
#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/physics/collision/CHmsCollisionZone.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/static_scene/CGameCtnReplayCheckpointMobil.h"
#include "engine/static_scene/ReplayCheckpointContactObserver.h"
#include "engine/static_scene/ReplayStaticCorpusCollection.h"
#include "engine/static_scene/StaticSceneModelCollection.h"

#include "support/physics/CollisionSolids.h"
#include "support/physics/RigidBodyScene.h"
#include "support/physics/ShapeFixtures.h"
#include "support/static_scene/CheckpointCourseModels.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace replay_static_corpus_test {

using coursetest::Collection;
using coursetest::Model;
using coursetest::Trigger;
using coursetest::TriggerProperties;
using physics_support::Translation;

// Collects contacts in the order they arrive. An event holds plain pointers and owns nothing, so
// it must be read while the course and the touching body still exist.
struct CheckpointLog final : ReplayCheckpointContactObserver {
    struct Event {
        CHmsItem* item;
        CGameCtnBlock* block;
        CHmsCorpus* toucher;
    };
    std::vector<Event> events;

    void OnCheckpointContact(CHmsItem& triggerItem, CHmsPhysicalContact& contact) override
    {
        // The block is reached through the item's owning mobil. dynamic_cast gives null both for
        // no owner and for an owner of another type, so either case is logged with a null block
        // instead of being dropped.
        const auto* mobil = dynamic_cast<CGameCtnReplayCheckpointMobil*>(triggerItem.SceneMobilOwner());
        events.push_back({&triggerItem, mobil != nullptr ? mobil->Block() : nullptr, contact.peer});
    }
};

TEST(ReplayStaticCorpus, DedicatedModelsInstallBetweenTheOthersInModelOrder)
{
    std::vector<StaticSceneModel> models;
    models.push_back(Model(StaticScenePurpose::Environment));
    models.push_back(Model(StaticScenePurpose::PlacedBlock));
    models.push_back(Model(StaticScenePurpose::DedicatedInitialCollision));
    models.push_back(Trigger(BlockRaceRole::Checkpoint, 5));
    const StaticSceneModelCollection collection = Collection(std::move(models));

    ReplayStaticCorpusCollection statics;
    ReplayDedicatedCollisionCorpusCollection dedicated;
    // The two collections split one model list: this one leaves out index 2 and keeps 0, 1 and 3,
    // and the other takes index 2 alone.
    ASSERT_TRUE(statics.BuildFromModels(collection, ReplayStaticCorpusModelSelection::ExcludeDedicatedInitialCollision));
    ASSERT_TRUE(dedicated.BuildFromModels(collection));
    ASSERT_EQ(statics.Count(), 3u);
    ASSERT_EQ(dedicated.Count(), 1u);
    // The installation order is the index in the complete model list, not the position in the
    // collection, hence 3 for the corpus at position 2.
    EXPECT_EQ(statics.CorpusAt(0)->InstallationOrder(), 0u);
    EXPECT_EQ(statics.CorpusAt(1)->InstallationOrder(), 1u);
    EXPECT_EQ(statics.CorpusAt(2)->InstallationOrder(), 3u);
    EXPECT_EQ(dedicated.CorpusAt(0)->InstallationOrder(), 2u);
    EXPECT_EQ(statics.CorpusAt(3), nullptr);

    CHmsCollisionManager::SZone zone;
    ASSERT_TRUE(InstallReplaySceneCollisionCorpuses(statics, dedicated, zone));
    // Ids start at 1 in this empty zone and follow the installation order across both collections:
    // order 2 from the dedicated collection gets id 3, between ids 2 and 4 of the others.
    EXPECT_EQ(statics.CorpusAt(0)->Corpus().Id().Value(), 1u);
    EXPECT_EQ(statics.CorpusAt(1)->Corpus().Id().Value(), 2u);
    EXPECT_EQ(dedicated.CorpusAt(0)->Corpus().Id().Value(), 3u);
    EXPECT_EQ(statics.CorpusAt(2)->Corpus().Id().Value(), 4u);
    // Three block-mobil corpora in the static group, the trigger in group 1.
    EXPECT_EQ(zone.GroupAtOrNull(3)->StaticTreeCount(), 4u);
    EXPECT_EQ(zone.GroupAtOrNull(3)->NonStaticCorpusCount(), 0u);
    EXPECT_EQ(zone.GroupAtOrNull(0)->StaticTreeCount(), 2u);

    statics.Clear();
    EXPECT_EQ(zone.RegisteredCorpuses().size(), 1u) << "cleared corpora leave the zone";
    // The expected tree counts are one higher than the number of corpora: three gave 4 above, and
    // the dedicated one that is left gives 2.
    EXPECT_EQ(zone.GroupAtOrNull(3)->StaticTreeCount(), 2u);
}

TEST(ReplayStaticCorpus, AModelWithoutCollisionTreeFailsTheWholeBuild)
{
    std::vector<StaticSceneModel> models;
    models.push_back(Model(StaticScenePurpose::PlacedBlock));
    const CMwNodRef<CPlugSolid> bare = MakeMwNod<CPlugSolid>();
    models.emplace_back(StaticSolidPrototype(bare.Get()), Translation(0.0f, 0.0f, 0.0f));
    ReplayStaticCorpusCollection statics;
    // Failure leaves the collection empty: the usable first model does not stay behind as a
    // half-built scene.
    EXPECT_FALSE(statics.BuildFromModels(Collection(std::move(models))));
    EXPECT_EQ(statics.Count(), 0u);
}

TEST(ReplayStaticCorpus, ItemsTakeTheModelsPropertiesOrTheBlockMobilDefaults)
{
    std::vector<StaticSceneModel> models;
    models.push_back(Model(StaticScenePurpose::PlacedBlock));
    models.push_back(Trigger(BlockRaceRole::FinishLine, 3));
    StaticSceneModel pylon = Model(StaticScenePurpose::Pylon);
    CHmsItem::Properties pylonProperties;
    pylonProperties.collisionGroup = CHmsItem::ECollisionGroup_Dynamic;
    pylon.SetItemProperties(pylonProperties);
    models.push_back(std::move(pylon));
    ReplayStaticCorpusCollection statics;
    ASSERT_TRUE(statics.BuildFromModels(Collection(std::move(models))));

    const CHmsItem::Properties& block = statics.CorpusAt(0)->Item().GetProperties();
    EXPECT_EQ(block.collisionGroup, CHmsItem::ECollisionGroup_Static);
    EXPECT_TRUE(block.collisionStatic && block.visionStatic && block.lightEmitter);
    EXPECT_EQ(block.shadowCasterGroupMask, 2u);
    EXPECT_EQ(block.shadowTexCastedCount, 0u);

    // The expected value is the trigger's own properties with one field set: the build forces
    // collisionStatic on and leaves the rest as the model gave them.
    CHmsItem::Properties trigger = TriggerProperties();
    trigger.collisionStatic = true;
    EXPECT_EQ(statics.CorpusAt(1)->Item().GetProperties(), trigger);
    EXPECT_FALSE(statics.CorpusAt(2)->Item().GetProperties().collisionStatic) << "only a trigger is made static";
    EXPECT_EQ(statics.CorpusAt(0)->Corpus().Dynamics(), nullptr);
    // A finish line gets the same purpose as a checkpoint; the two are told apart by race role.
    EXPECT_EQ(statics.CorpusAt(1)->Purpose(), StaticScenePurpose::CheckpointTrigger);
}

TEST(ReplayStaticCorpus, OnlyTheCollisionTreeRootIsOwned)
{
    std::vector<std::unique_ptr<CPlugTree>> children;
    children.push_back(physicstest::CollisionNode(physicstest::Owned(physics_support::Sphere(1.0f))));
    const CMwNodRef<CPlugSolid> solid =
        physicstest::SolidOwning(physicstest::CollisionNode(nullptr, nullptr, std::move(children)));
    std::vector<StaticSceneModel> models;
    models.emplace_back(StaticSolidPrototype(solid.Get()), Translation(0.0f, 0.0f, 0.0f));
    ReplayStaticCorpusCollection statics;
    ASSERT_TRUE(statics.BuildFromModels(Collection(std::move(models))));
    const ReplayStaticCorpus& corpus = *statics.CorpusAt(0);
    const CPlugTree* root = corpus.Item().Solid()->CollisionTree();
    EXPECT_TRUE(corpus.OwnsTreeInAncestry(root));
    // The name suggests a walk up the parents, yet a direct child of the owned root is refused.
    // Callers have to pass the root itself.
    EXPECT_FALSE(corpus.OwnsTreeInAncestry(root->GetChild(0)));
    EXPECT_FALSE(corpus.OwnsTreeInAncestry(nullptr));
    EXPECT_FALSE(corpus.OwnsTreeInAncestry(solid->CollisionTree())) << "the instance's tree, not the prototype's";
}

TEST(ReplayStaticCorpus, CheckpointsAreNumberedInModelOrderAndAnswerForTheirOwnBlocks)
{
    std::vector<StaticSceneModel> models;
    // The last argument sets the spawn position's x and the number before it the race block id, so
    // the lookups below can be matched to one trigger.
    models.push_back(Trigger(BlockRaceRole::Checkpoint, 11, 0.0f));
    models.push_back(Model(StaticScenePurpose::PlacedBlock));
    models.push_back(Trigger(BlockRaceRole::StartLine, 12, 1.0f));
    models.push_back(Trigger(BlockRaceRole::Checkpoint, 13, 2.0f));
    models.push_back(Trigger(BlockRaceRole::Checkpoint, 14, 3.0f));
    ReplayStaticCorpusCollection course;
    ASSERT_TRUE(course.BuildFromModels(Collection(std::move(models))));
    CheckpointLog log;
    // The start line is hooked too, so four triggers are counted here but three checkpoints below.
    EXPECT_EQ(course.InstallRaceTriggerHooks(&log), 4u);
    EXPECT_EQ(course.CheckpointCount(), 3u);

    const CGameCtnBlock* third = course.CorpusAt(4)->CheckpointTrigger().Block();
    ASSERT_NE(third, nullptr);
    // Slots skip what is not a checkpoint: the checkpoints at positions 0, 3 and 4 take slots 0, 1
    // and 2.
    EXPECT_EQ(course.CheckpointSlotForBlock(third), 2u);
    EXPECT_EQ(course.CheckpointSlotForBlock(course.CorpusAt(0)->CheckpointTrigger().Block()), 0u);
    const CGameCtnBlock* start = course.CorpusAt(2)->CheckpointTrigger().Block();
    EXPECT_FALSE(course.CheckpointSlotForBlock(start)) << "a start line is no checkpoint";
    EXPECT_FALSE(course.CheckpointSlotForBlock(nullptr));
    // The race block id lookup is wider than the slot lookup: it answers for the start line too.
    EXPECT_EQ(course.RaceBlockIdForCheckpointBlock(start), 12u);
    EXPECT_EQ(course.RaceBlockIdForCheckpointBlock(third), 14u);
    ASSERT_NE(course.SpawnIsoForCheckpointBlock(third), nullptr);
    EXPECT_EQ(course.SpawnIsoForCheckpointBlock(third)->translation.x, 3.0f);
    EXPECT_EQ(course.CorpusAt(4)->CheckpointTrigger().Block()->BlockInfoRef()->RaceRole(), BlockRaceRole::Checkpoint);

    // A course without triggers is valid: the build succeeds and both counts are zero.
    ReplayStaticCorpusCollection plain;
    std::vector<StaticSceneModel> blocks;
    blocks.push_back(Model(StaticScenePurpose::PlacedBlock));
    ASSERT_TRUE(plain.BuildFromModels(Collection(std::move(blocks))));
    EXPECT_EQ(plain.InstallRaceTriggerHooks(&log), 0u);
    EXPECT_EQ(plain.CheckpointCount(), 0u);
}

TEST(ReplayStaticCorpus, ABallThroughATriggerReachesTheRaceAndAReinstalledHookAlone)
{
    // Declared before the course, so the scene and its zone are destroyed after the corpora
    // registered in them.
    physicstest::RigidBodyScene scene;
    std::vector<StaticSceneModel> models;
    models.push_back(Trigger(BlockRaceRole::Checkpoint, 21, 0.0f));
    ReplayStaticCorpusCollection course;
    // Stays empty; installation accepts a dedicated collection with no corpora.
    ReplayDedicatedCollisionCorpusCollection none;
    ASSERT_TRUE(course.BuildFromModels(Collection(std::move(models))));
    ASSERT_TRUE(InstallReplaySceneCollisionCorpuses(course, none, scene.collisionZone));
    CheckpointLog first;
    ASSERT_EQ(course.InstallRaceTriggerHooks(&first), 1u);
    // Installing hooks again replaces the mobil, so this reference keeps the first one alive for
    // the last check.
    CMwNodRef<CGameCtnReplayCheckpointMobil> keptAlive(course.CorpusAt(0)->CheckpointTrigger().MobilOwner());
    CheckpointLog second;
    ASSERT_EQ(course.InstallRaceTriggerHooks(&second), 1u);

    physicstest::BodySpec spec = physicstest::DefaultBodySpec();
    spec.solid = physicstest::SurfaceSolid(physicstest::Owned(physics_support::Sphere(0.5f)));
    // With a radius of 0.5 the ball reaches down to y = 0.7, and a single step from there is
    // enough to produce the contact.
    spec.location.translation = {0.0f, 1.2f, 0.0f};
    spec.params.angularDampingScale = 0.0f;
    physicstest::RigidBody& ball = scene.AddBody(spec);
    scene.Step();

    EXPECT_TRUE(first.events.empty()) << "the first hook's mobil no longer hears the trigger";
    ASSERT_FALSE(second.events.empty());
    EXPECT_EQ(second.events[0].item, &course.CorpusAt(0)->Item());
    EXPECT_EQ(second.events[0].toucher, &ball.corpus);
    EXPECT_EQ(course.CheckpointSlotForBlock(second.events[0].block), 0u);
    EXPECT_EQ(course.RaceBlockIdForCheckpointBlock(second.events[0].block), 21u);
    EXPECT_EQ(ball.dyna.CurrentState().linearSpeed.y < 0.0f, true) << "a trigger gives no impulse";

    // The item now belongs to the new mobil: the old one cannot take it.
    EXPECT_THROW(keptAlive->AttachTriggerPhysicsItem(course.CorpusAt(0)->Item()), std::logic_error);
}

}  // namespace replay_static_corpus_test
