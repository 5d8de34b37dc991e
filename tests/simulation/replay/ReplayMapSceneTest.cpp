/*
 * Exercises ReplayMapScene from preloading a construction to selecting a collision zone.
 * PreloadChallenge takes in the challenge and placements, InstallModels supplies the models and
 * Activate switches the scene on; after that EnsureReady builds the corpora once and prepares the
 * race on them. SelectCollisionZone does the same work on demand and answers with the scene's
 * persistent zone, or with the caller's zone when the scene is inactive or not ready. Small
 * hand-made models stand in for a real map.
 */
#include "simulation/replay/ReplayMapScene.h"

#include "engine/race/VIdavuDerorOdor.h"
#include "simulation/replay/DEzadIzuVirazozorAreviderezuz.h"
#include "support/static_scene/CheckpointCourseModels.h"

#include <gtest/gtest.h>

namespace replay_map_scene_test {

using coursetest::Model;
using coursetest::Trigger;

// A course of a ground, two checkpoints and a finish, with one dedicated
// initial-collision model.
StaticSceneModelCollection Course()
{
    // Five models: four become static corpora and the dedicated one goes to its own list. Only the
    // two checkpoints count as required; the finish does not.
    std::vector<StaticSceneModel> models;
    models.push_back(Model(StaticScenePurpose::PlacedBlock, 0.0f));
    models.push_back(Trigger(BlockRaceRole::Checkpoint, 1, 4.0f));
    models.push_back(Model(StaticScenePurpose::DedicatedInitialCollision, 6.0f));
    models.push_back(Trigger(BlockRaceRole::Checkpoint, 2, 8.0f));
    models.push_back(Trigger(BlockRaceRole::FinishLine, 3, 12.0f));
    return coursetest::Collection(std::move(models));
}

// The challenge is set before the placements, because setting it afterwards would drop them. By
// default the placements contain no start line.
DEzadIzuVirazozorAreviderezuz PreparedConstruction(std::vector<ReplaySceneLogicalStartPlacement> starts = {})
{
    DEzadIzuVirazozorAreviderezuz construction;
    construction.SetChallenge(MakeMwNod<CGameCtnChallenge>());
    ReplaySceneBlockPlacements placements;
    placements.SetRetainedLogicalStartPlacements(std::move(starts));
    construction.SetPreparedBlockPlacements(std::move(placements));
    return construction;
}

class ReplayMapSceneTest : public ::testing::Test {
protected:
    // Follows the order the scene needs: challenge, models, activation. The construction is a
    // local, so whatever the scene uses later it must hold itself.
    void Prepare(StaticSceneModelCollection models = Course())
    {
        DEzadIzuVirazozorAreviderezuz construction = PreparedConstruction();
        ASSERT_EQ(scene_.PreloadChallenge(construction), ReplayMapSceneResult::Ready);
        EXPECT_EQ(scene_.InstallModels(std::move(models)), ReplayMapSceneResult::Ready);
        scene_.Activate();
    }

    ReplayMapScene scene_;
    VIdavuDerorOdor race_;
    CHmsCollisionManager::SZone local_;
};

TEST_F(ReplayMapSceneTest, AnInactiveSceneSimulatesAgainstTheCallersZone)
{
    CHmsCollisionManager::SZone* selected = nullptr;
    EXPECT_EQ(scene_.SelectCollisionZone(local_, nullptr, race_, selected), ReplayMapSceneResult::Ready);
    // Without activation there is nothing to build, and the call still counts as Ready, while
    // EnsureReady reports the inactive state.
    EXPECT_EQ(selected, &local_);
    EXPECT_EQ(scene_.EnsureReady(race_), ReplayMapSceneResult::Inactive);
}

TEST_F(ReplayMapSceneTest, AConstructionWithoutPreparedPlacementsIsUnavailable)
{
    // The first attempt has no challenge at all, the second has one but no prepared placements;
    // both get the same answer.
    DEzadIzuVirazozorAreviderezuz construction;
    EXPECT_EQ(scene_.PreloadChallenge(construction), ReplayMapSceneResult::ChallengeUnavailable);
    construction.SetChallenge(MakeMwNod<CGameCtnChallenge>());
    EXPECT_EQ(scene_.PreloadChallenge(construction), ReplayMapSceneResult::ChallengeUnavailable);
    // A refused preload must leave the challenge with its construction.
    EXPECT_TRUE(construction.Ready());
}

TEST_F(ReplayMapSceneTest, CorporaAreBuiltOnceAndTheRacePreparedOnThem)
{
    Prepare();
    ASSERT_EQ(scene_.EnsureReady(race_), ReplayMapSceneResult::Ready);
    // The ground, two checkpoints and the finish make 4 static corpora; the dedicated model is
    // kept apart as the fifth.
    EXPECT_EQ(scene_.StaticCorpuses().Count(), 4u);
    EXPECT_EQ(scene_.DedicatedCollisionCorpuses().Count(), 1u);
    EXPECT_EQ(race_.Progress().requiredCheckpointCount, 2u);
    const ReplayStaticCorpus* first = scene_.StaticCorpuses().CorpusAt(0);
    ASSERT_EQ(scene_.EnsureReady(race_), ReplayMapSceneResult::Ready);
    // The same pointer after a second call shows that the corpora were reused and not rebuilt.
    EXPECT_EQ(scene_.StaticCorpuses().CorpusAt(0), first);
}

TEST_F(ReplayMapSceneTest, TheStationaryCorporaAreInstalledOnceAcrossRuns)
{
    Prepare();
    CHmsCollisionManager::SZone* selected = nullptr;
    ASSERT_EQ(scene_.SelectCollisionZone(local_, nullptr, race_, selected), ReplayMapSceneResult::Ready);
    EXPECT_EQ(selected, &scene_.PersistentCollisionZoneForTesting());
    const std::size_t installed = scene_.PersistentCollisionZoneForTesting().RegisteredCorpuses().size();
    // 4 static and 1 dedicated corpus. They go into the persistent zone, so the caller's zone
    // stays empty.
    EXPECT_EQ(installed, 5u);
    EXPECT_TRUE(local_.RegisteredCorpuses().empty());
    ASSERT_EQ(scene_.SelectCollisionZone(local_, nullptr, race_, selected), ReplayMapSceneResult::Ready);
    // A second run must not register the corpora again, or the count would grow from 5 to 10 and
    // each contact could be found twice.
    EXPECT_EQ(scene_.PersistentCollisionZoneForTesting().RegisteredCorpuses().size(), installed);
    EXPECT_EQ(race_.Progress().requiredCheckpointCount, 2u);
}

TEST_F(ReplayMapSceneTest, AnIncompleteModelCollectionIsReportedAfterTheCorporaBuild)
{
    StaticSceneModelCollection models = Course();
    // The collection has all five models but is flagged incomplete, and that flag alone decides
    // the result.
    models.MarkIncomplete();
    Prepare(std::move(models));
    EXPECT_EQ(scene_.EnsureReady(race_), ReplayMapSceneResult::MissingModelSources);
    CHmsCollisionManager::SZone* selected = nullptr;
    EXPECT_EQ(scene_.SelectCollisionZone(local_, nullptr, race_, selected), ReplayMapSceneResult::MissingModelSources);
    // On failure the selection falls back to the caller's zone, so the output does not point at
    // the persistent one.
    EXPECT_EQ(selected, &local_);
}

TEST_F(ReplayMapSceneTest, TheSpawnFallsBackToTheRetainedStartLine)
{
    ReplaySceneLogicalStartPlacement start;
    // The placements hold only this retained start. Neither models nor activation are needed,
    // since the spawn comes from the preloaded placements.
    start.authoredOrdinal = 3;
    start.spawnLocation.translation = GmVec3{1.0f, 2.0f, 3.0f};
    DEzadIzuVirazozorAreviderezuz construction = PreparedConstruction({start});
    ASSERT_EQ(scene_.PreloadChallenge(construction), ReplayMapSceneResult::Ready);
    GmIso4 spawn;
    ASSERT_TRUE(scene_.FirstStartLineSpawnLocation(spawn));
    EXPECT_EQ(spawn.translation.z, 3.0f);

    ReplayMapScene empty;
    GmIso4 untouched;
    untouched.translation.x = 7.0f;
    // A scene with nothing loaded returns false and leaves the output as it was, so the 7 remains.
    EXPECT_FALSE(empty.FirstStartLineSpawnLocation(untouched));
    EXPECT_EQ(untouched.translation.x, 7.0f);
}

TEST_F(ReplayMapSceneTest, ACloneSharesTheChallengeAndBuildsItsOwnCorpora)
{
    Prepare();
    ASSERT_EQ(scene_.EnsureReady(race_), ReplayMapSceneResult::Ready);
    ReplayMapScene clone;
    // The clone takes over the challenge, the models and the active state, but starts with no
    // corpora; it builds its own on its first EnsureReady, for a race of its own.
    ASSERT_TRUE(clone.ClonePreparedFrom(scene_));
    EXPECT_EQ(clone.Challenge(), scene_.Challenge());
    EXPECT_TRUE(clone.IsActive());
    EXPECT_EQ(clone.StaticCorpuses().Count(), 0u);
    VIdavuDerorOdor cloneRace;
    ASSERT_EQ(clone.EnsureReady(cloneRace), ReplayMapSceneResult::Ready);
    // Different pointers mean that neither scene's corpora depend on the other's lifetime.
    EXPECT_NE(clone.StaticCorpuses().CorpusAt(0), scene_.StaticCorpuses().CorpusAt(0));

    ReplayMapScene withoutModels;
    DEzadIzuVirazozorAreviderezuz construction = PreparedConstruction();
    ASSERT_EQ(withoutModels.PreloadChallenge(construction), ReplayMapSceneResult::Ready);
    ReplayMapScene cloneOfEmpty;
    // The source has a challenge but no installed models. The clone reports failure, yet it has
    // already taken the challenge, so a false result does not mean that the target is unchanged.
    EXPECT_FALSE(cloneOfEmpty.ClonePreparedFrom(withoutModels));
    EXPECT_NE(cloneOfEmpty.Challenge(), nullptr);
}

}  // namespace replay_map_scene_test
