/*
 * Checks how a race judges the contacts between its car and the course's triggers, and what that
 * does to checkpoints, laps, the finish and the respawn location. Most tests call Touch on a
 * RaceCourse fixture to deliver a contact at a given time and then read Progress or a runtime
 * clone. Two go closer to the triggers: one hands a contact to a trigger directly, and the last
 * lets a simulated body run into the finish. Resetting a race unbinds course and car, so binding
 * and PrepareCheckpoints come after a reset.
 */
#include "engine/race/VIdavuDerorOdor.h"

#include "engine/physics/world/CHmsCollisionSubstepObserver.h"
#include "engine/race/RaceCourse.h"

#include "support/physics/CollisionSolids.h"
#include "support/physics/RigidBodyScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace v_idavu_deror_odor_test {

using namespace race_test;

// A step of a run: the car touches a corpus's trigger, or respawns (the
// runtime moves the car to the race's respawn location).
struct Step {
    // The course index handed to Touch; it is ignored when respawn is set.
    u32 corpus = 0;
    bool respawn = false;
};
constexpr Step Respawn{0, true};

// A sequence of steps and the progress expected at its end. checkpointCount runs over all laps,
// while currentLapCheckpointCount begins again with each lap. lastAcceptedBlockId is 0 if nothing
// was accepted.
struct OrderCase {
    std::string name;
    u32 laps = 1;
    std::vector<Step> steps;
    u32 checkpointCount;
    u32 currentLapCheckpointCount;
    u32 finishCount;
    u32 completedLapCount;
    bool raceCompleted;
    u32 lastAcceptedBlockId;
    // Where a respawn would put the car at the end, as an x.
    float respawnX;
};

class CourseOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(CourseOrder, CountsCheckpointsLapsAndTheFinish)
{
    const OrderCase& order = GetParam();
    RaceCourse fixture;
    VIdavuDerorOdor& race = fixture.race;
    race.InitNbLapsAndCheckpoints(order.laps);
    fixture.Bind();
    // The start spawn has its own x, so the final check can tell it from the spawns of the
    // checkpoints at 10 and 20.
    race.SetInitialSpawnLocation(At(-10.0f, 1.0f));
    u32 timeMs = 1000;
    u32 contacts = 0;
    for (const Step& step : order.steps) {
        timeMs += 10;
        if (step.respawn) {
            ASSERT_TRUE(race.HasRespawnLocation());
            // Only moves the car's corpus. The loop then goes on without a contact, so a respawn
            // takes time but is never judged.
            fixture.carCorpus.SetLocation(race.RespawnLocation());
            continue;
        }
        // Read before the contact, because the contact may complete the race: the finishing one
        // still counts and those after it do not. In NothingCountsAfterTheFinish five steps give
        // three judged contacts.
        if (!race.Progress().raceCompleted) {
            ++contacts;
        }
        fixture.Touch(step.corpus, timeMs);
    }
    const ReplayRaceProgress& progress = race.Progress();
    EXPECT_EQ(progress.checkpointCount, order.checkpointCount);
    EXPECT_EQ(progress.currentLapCheckpointCount, order.currentLapCheckpointCount);
    EXPECT_EQ(progress.finishCount, order.finishCount);
    EXPECT_EQ(progress.totalCheckpointEventCount, order.checkpointCount + order.finishCount);
    EXPECT_EQ(progress.completedLapCount, order.completedLapCount);
    EXPECT_EQ(progress.raceCompleted, order.raceCompleted);
    EXPECT_EQ(progress.lastAcceptedBlockId, order.lastAcceptedBlockId);
    EXPECT_EQ(progress.preparedEventCount, contacts) << "every contact until the finish is judged";
    // The line that completes the race does not move the respawn, so InOrder ends at checkpoint
    // B's 20. Accepting checkpoints in reverse order leaves it at A's 10.
    EXPECT_EQ(race.RespawnLocation().translation.x, order.respawnX);
    EXPECT_EQ(race.RespawnLocation().translation.y, 1.0f);
}

// The line counts only once every checkpoint of the current lap has been taken. In
// SecondLapUnfinished A, B and the line complete lap one, then A alone does not open the line
// again, which leaves 3 checkpoints in all, 1 in the current lap and 1 finish. A repeated
// checkpoint or the start line changes none of these counts.
const OrderCase orderCases[] = {
    {"InOrder", 1, {{CheckpointA}, {CheckpointB}, {Finish}}, 2, 2, 1, 1, true, FinishId, 20.0f},
    {"ReverseOrder", 1, {{CheckpointB}, {CheckpointA}, {Finish}}, 2, 2, 1, 1, true, FinishId, 10.0f},
    {"ACheckpointTwice", 1, {{CheckpointA}, {CheckpointA}, {CheckpointB}, {Finish}}, 2, 2, 1, 1, true, FinishId,
     20.0f},
    {"FinishBeforeAllCheckpoints", 1, {{CheckpointA}, {Finish}}, 1, 1, 0, 0, false, CheckpointAId, 10.0f},
    {"StartLineIsNoCheckpoint", 1, {{Start}, {CheckpointA}, {Finish}}, 1, 1, 0, 0, false, CheckpointAId, 10.0f},
    {"NothingCountsAfterTheFinish", 1, {{CheckpointA}, {CheckpointB}, {Finish}, {CheckpointA}, {Finish}}, 2, 2, 1, 1,
     true, FinishId, 20.0f},
    {"SecondLap",
     2,
     {{CheckpointA}, {CheckpointB}, {Finish}, {Finish}, {CheckpointB}, {CheckpointA}, {Finish}},
     4,
     2,
     2,
     2,
     true,
     FinishId,
     10.0f},
    {"SecondLapUnfinished", 2, {{CheckpointA}, {CheckpointB}, {Finish}, {CheckpointA}, {Finish}}, 3, 1, 1, 1, false,
     CheckpointAId, 10.0f},
    {"RespawnAfterACheckpoint", 1, {{CheckpointA}, Respawn, {CheckpointA}, {CheckpointB}, Respawn, {Finish}}, 2, 2, 1,
     1, true, FinishId, 20.0f},
    {"RespawnBeforeAnyCheckpoint", 1, {Respawn, {Finish}}, 0, 0, 0, 0, false, 0, -10.0f},
};

INSTANTIATE_TEST_SUITE_P(Orders, CourseOrder, testing::ValuesIn(orderCases),
                         [](const testing::TestParamInfo<OrderCase>& param) { return param.param.name; });

TEST(VIdavuDerorOdor, PreparingACourseInstallsItsHooksAndSizesOneSlotPerCheckpointAndTheFinish)
{
    RaceCourse fixture;
    const VIdavuDerorOdor::RuntimeClone clone = fixture.race.CaptureRuntimeClone();
    // Start, A, B and the finish each get a hook, but the start line needs no slot: two
    // checkpoints and the finish make three.
    EXPECT_EQ(clone.progress.installedTriggerCount, 4u);
    EXPECT_EQ(clone.progress.requiredCheckpointCount, 2u);
    EXPECT_EQ(clone.checkpointSlotsPassed, (std::vector<u8>{0, 0, 0}));

    // B is touched first and A second, yet each fills its own slot and the finish stays open.
    fixture.Touch(CheckpointB, 10);
    fixture.Touch(CheckpointA, 20);
    EXPECT_EQ(fixture.race.CaptureRuntimeClone().checkpointSlotsPassed, (std::vector<u8>{1, 1, 0}));
    // Raising the lap count after both checkpoints are taken makes the next line contact end a lap
    // and not the race.
    fixture.race.InitNbLapsAndCheckpoints(2);
    fixture.Touch(Finish, 30);
    EXPECT_EQ(fixture.race.CaptureRuntimeClone().checkpointSlotsPassed, (std::vector<u8>{0, 0, 1}))
        << "a new lap clears the checkpoints and marks the line";
    // The first checkpoint of the new lap also takes the mark off the line.
    fixture.Touch(CheckpointA, 40);
    EXPECT_EQ(fixture.race.CaptureRuntimeClone().checkpointSlotsPassed, (std::vector<u8>{1, 0, 0}));

    // Without a course there is nothing to hook, but the slot for the finish is still made.
    VIdavuDerorOdor unbound;
    unbound.PrepareCheckpoints();
    EXPECT_EQ(unbound.CaptureRuntimeClone().checkpointSlotsPassed, (std::vector<u8>{0}));
    EXPECT_EQ(unbound.Progress().installedTriggerCount, 0u);
}

TEST(VIdavuDerorOdor, TheRequiredLapCountComesFromTheReplaysLapCount)
{
    VIdavuDerorOdor race;
    EXPECT_EQ(race.Progress().requiredLapCount, 1u);
    race.InitNbLapsAndCheckpoints(3);
    EXPECT_EQ(race.Progress().requiredLapCount, 3u);
    race.ResetValidationSession();
    EXPECT_EQ(race.Progress().requiredLapCount, 3u) << "a reset takes the replay's lap count again";
    // 5000000000 does not fit in a u32, whose largest value is 4294967295. The count is held at
    // that maximum; a plain conversion would wrap to 705032704 laps.
    race.InitNbLapsAndCheckpoints(u64{5000000000});
    EXPECT_EQ(race.Progress().requiredLapCount, std::numeric_limits<u32>::max());
    EXPECT_EQ(race.CaptureRuntimeClone().replayNbLaps, std::numeric_limits<u32>::max());
}

TEST(VIdavuDerorOdor, ACourseWithoutCheckpointsFinishesEveryLapAtItsFirstFinish)
{
    RaceCourse fixture;
    ReplayStaticCorpusCollection lineOnly;
    std::vector<StaticSceneModel> models;
    models.push_back(coursetest::Trigger(BlockRaceRole::StartFinishLine, 7, 0.0f));
    ASSERT_TRUE(lineOnly.BuildFromModels(coursetest::Collection(std::move(models))));
    VIdavuDerorOdor& race = fixture.race;
    // The lap count survives the reset, while the fixture's course and car do not. The new course
    // and the car are therefore bound afterwards, and PrepareCheckpoints comes last so that it
    // sees both.
    race.InitNbLapsAndCheckpoints(3);
    race.ResetValidationSession();
    race.BindCheckpointCourse(&lineOnly);
    race.BindVehicle(fixture.car.Get());
    race.PrepareCheckpoints();
    fixture.core.SetSimulationTime(10, 500);
    // The contact is built by hand because this course is not the fixture's own. self is the
    // trigger's corpus and peer the car's, and the trigger's owner absorbs it just as it would in
    // a collision.
    CHmsPhysicalContact contact;
    contact.self = &lineOnly.CorpusAt(0)->Corpus();
    contact.peer = &fixture.carCorpus;
    lineOnly.CorpusAt(0)->CheckpointTrigger().MobilOwner()->AbsorbContact(contact);
    EXPECT_TRUE(race.Progress().raceCompleted);
    // One crossing completes all three laps at once, so the finish count stays at 1.
    EXPECT_EQ(race.Progress().completedLapCount, 3u);
    EXPECT_EQ(race.Progress().finishCount, 1u);
    EXPECT_EQ(race.Progress().lastPrepareTimeMs, 500u);
}

TEST(VIdavuDerorOdor, OnlyTheBoundCarsContactsCount)
{
    RaceCourse fixture;
    CHmsItem otherItem;
    CHmsCorpus other;
    other.SetItem(&otherItem);
    // The contact comes from a corpus whose item is not the bound car's. It is not judged at all,
    // so even the count of prepared events stays at 0.
    fixture.Touch(CheckpointA, 10, &other);
    EXPECT_EQ(fixture.race.Progress().preparedEventCount, 0u);

    fixture.race.BindVehicle(nullptr);
    fixture.Touch(CheckpointA, 20);
    EXPECT_EQ(fixture.race.Progress().preparedEventCount, 0u);

    fixture.race.BindVehicle(fixture.car.Get());
    fixture.Touch(CheckpointA, 30);
    EXPECT_EQ(fixture.race.Progress().checkpointCount, 1u);
    EXPECT_EQ(fixture.race.Progress().lastContactBlockId, CheckpointAId);
    EXPECT_EQ(fixture.race.Progress().lastBlockRole, static_cast<u32>(BlockRaceRole::Checkpoint));

    // The reset also clears the counters: the accepted checkpoint had brought this one to 1, and
    // it is back at 0 below.
    fixture.race.ResetValidationSession();
    fixture.Touch(CheckpointB, 40);
    EXPECT_EQ(fixture.race.Progress().preparedEventCount, 0u) << "a reset unbinds course and car";
}

TEST(VIdavuDerorOdor, AJudgedContactPreparesAnEventAtTheTickTime)
{
    RaceCourse fixture;
    fixture.Touch(Start, 120);
    fixture.Touch(CheckpointA, 130);
    fixture.Touch(CheckpointA, 140);
    const VIdavuDerorOdor::RuntimeClone clone = fixture.race.CaptureRuntimeClone();
    // Judging and accepting are separate. The start line and the repeated checkpoint both prepare
    // an event, which makes three, but only the first contact with A counts as a checkpoint.
    EXPECT_EQ(clone.progress.preparedEventCount, 3u);
    EXPECT_EQ(clone.progress.lastPrepareTimeMs, 140u);
    EXPECT_EQ(clone.preparedEventTimeMs, 140u);
    EXPECT_TRUE(clone.player.EventPrepared());
    EXPECT_EQ(clone.progress.checkpointCount, 1u);
    EXPECT_EQ(clone.progress.lastAcceptedBlockId, CheckpointAId);
}

TEST(VIdavuDerorOdor, TheSpawnFollowsTheLastAcceptedCheckpointAndTheLineOfACompletedLap)
{
    RaceCourse fixture;
    VIdavuDerorOdor& race = fixture.race;
    EXPECT_FALSE(race.HasRespawnLocation());
    race.InitNbLapsAndCheckpoints(2);
    fixture.Bind();
    race.SetInitialSpawnLocation(At(-10.0f, 1.0f));
    ASSERT_TRUE(race.HasRespawnLocation());
    EXPECT_EQ(race.CaptureRuntimeClone().playerSpawnLocation->translation.x, -10.0f);

    fixture.Touch(CheckpointA, 10);
    VIdavuDerorOdor::RuntimeClone clone = race.CaptureRuntimeClone();
    // An accepted checkpoint moves the player's spawn to its own, x = 10, and keeps the former one
    // as the previous location.
    EXPECT_EQ(race.RespawnLocation().translation.x, 10.0f);
    EXPECT_EQ(clone.player.PreviousSpawnLocation().translation.x, -10.0f);
    EXPECT_EQ(clone.lastAcceptedSpawnLocation->translation.x, 10.0f);
    EXPECT_EQ(clone.playerSpawnLocation->translation.x, -10.0f) << "the race's own spawn stays the start";

    fixture.Touch(CheckpointB, 20);
    fixture.Touch(Finish, 30);
    // The line of a lap that is not the last becomes the respawn location, x = 30, so a car that
    // respawns early in lap two starts from there.
    EXPECT_EQ(race.RespawnLocation().translation.x, 30.0f);
    EXPECT_FALSE(race.Progress().raceCompleted);

    // The reset takes away the start spawn as well as the accepted one, so no respawn is possible
    // until a spawn is set again.
    race.ResetValidationSession();
    EXPECT_FALSE(race.HasRespawnLocation());
    EXPECT_FALSE(race.CaptureRuntimeClone().lastAcceptedSpawnLocation);
}

TEST(VIdavuDerorOdor, ACheckpointThatRespawnsAtTheCarTakesItsTransformAndMayClearFreeWheeling)
{
    for (const bool clearEnabled : {true, false}) {
        // B is built here to respawn the car where it was when it touched the trigger, not at a
        // fixed spawn.
        RaceCourse fixture({.checkpointBUsesCurrentTransform = true});
        VIdavuDerorOdor& race = fixture.race;
        race.SetCurrentTransformCheckpointFreewheelClearEnabled(clearEnabled);
        // Turned and off the usual 20 for B, so a respawn at the checkpoint's own spawn would not
        // match.
        GmIso4 where = physics_support::TurnAboutY(0.5f, {20.5f, 2.0f, 3.0f});
        fixture.carCorpus.SetLocation(where);
        fixture.car->VehicleFreeWheelingSet(1);
        fixture.Touch(CheckpointB, 10);

        // Compares bytes because the transform has to be copied exactly, not rebuilt from its
        // parts.
        EXPECT_EQ(std::memcmp(&race.RespawnLocation(), &where, sizeof(GmIso4)), 0);
        // The flag decides only whether free wheeling ends; the respawn location is taken from the
        // car in both rounds.
        EXPECT_EQ(fixture.car->ConditionState().freeWheeling, !clearEnabled);
        EXPECT_EQ(race.Progress().freewheelClearCount, clearEnabled ? 1u : 0u);
    }
}

// Hears every substep of the car's body and notes whether the race was
// completed before and after it.
struct FinishWatch final : CHmsCollisionSubstepObserver {
    // Keeps a reference, so the race has to outlive the watch. Both lists grow by one entry per
    // substep heard, which lets entry i of each describe the same substep.
    explicit FinishWatch(const VIdavuDerorOdor& watched) : race(watched) {}
    void BeforeCollisionSubstep(CHmsCorpus&, float) override { before.push_back(race.Progress().raceCompleted); }
    void AfterCollisionSubstep(CHmsCorpus&, float) override { after.push_back(race.Progress().raceCompleted); }

    const VIdavuDerorOdor& race;
    std::vector<bool> before;
    std::vector<bool> after;
};

TEST(VIdavuDerorOdor, TheRaceCompletesInsideTheSubstepWhoseResponseAbsorbsTheFinishContact)
{
    physicstest::RigidBodyScene scene;
    ReplayStaticCorpusCollection course;
    ReplayDedicatedCollisionCorpusCollection none;
    std::vector<StaticSceneModel> models;
    models.push_back(coursetest::Trigger(BlockRaceRole::FinishLine, 9, 0.0f));
    ASSERT_TRUE(course.BuildFromModels(coursetest::Collection(std::move(models))));
    ASSERT_TRUE(InstallReplaySceneCollisionCorpuses(course, none, scene.collisionZone));

    physicstest::BodySpec spec = physicstest::DefaultBodySpec();
    spec.solid = physicstest::SurfaceSolid(physicstest::Owned(physics_support::Sphere(0.5f)));
    spec.location.translation = {0.0f, 1.6f, 0.0f};
    physicstest::RigidBody& ball = scene.AddBody(spec);
    const CMwNodRef<CSceneVehicleCar> car = MakeMwNod<CSceneVehicleCar>();
    // The car has no physics of its own here. It takes over the ball's item, so contacts of the
    // ball count as those of the bound car.
    car->AttachPhysicsItem(ball.item);

    VIdavuDerorOdor race;
    race.BindCheckpointCourse(&course);
    race.BindVehicle(car.Get());
    race.PrepareCheckpoints();
    FinishWatch watch(race);
    // The zone is given a pointer to a local object, which is why the observer is removed again
    // before the test ends.
    scene.zone.SetCollisionSubstepObserver(&watch);
    // Stops with the tick that completes the race, so the core's tick time is still that of the
    // finish when it is compared at the end. Twenty ticks bound the wait if no contact comes.
    for (u32 tick = 0; tick < 20 && !race.Progress().raceCompleted; ++tick) {
        scene.core.SetSimulationTime(10, 2000 + 10 * tick);
        scene.Step();
    }
    scene.zone.SetCollisionSubstepObserver(nullptr);
    car->DetachPhysicsItem();

    ASSERT_TRUE(race.Progress().raceCompleted);
    ASSERT_EQ(watch.before.size(), watch.after.size());
    u32 finishing = 0;
    for (std::size_t i = 0; i < watch.before.size(); ++i) {
        // Counts substeps that began with the race open and ended with it completed. If the finish
        // were judged between substeps, a step would already begin completed and the count would
        // be 0.
        finishing += !watch.before[i] && watch.after[i] ? 1 : 0;
    }
    EXPECT_EQ(finishing, 1u) << "one substep turns the race completed";
    EXPECT_EQ(race.Progress().lastPrepareTimeMs, scene.core.Timer().GetTickTime());
}

}  // namespace v_idavu_deror_odor_test
