#pragma once

#include "engine/core/Types.h"
#include "engine/core/cmdbuffer/CMwCmdBufferCore.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "engine/static_scene/CGameCtnReplayCheckpointMobil.h"
#include "engine/static_scene/ReplayStaticCorpusCollection.h"
#include "engine/vehicle/car/CSceneVehicleCar.h"

#include "support/physics/ShapeFixtures.h"
#include "support/static_scene/CheckpointCourseModels.h"

#include <gtest/gtest.h>

#include <vector>

namespace race_test {

// The corpora of the course, in model order. The checkpoints take slots 0
// and 1; each trigger's stored spawn lies one metre above it.
enum CourseCorpus : u32 { Start = 0, CheckpointA = 1, PlainBlock = 2, CheckpointB = 3, Finish = 4 };

inline constexpr u32 StartId = 100;
inline constexpr u32 CheckpointAId = 101;
inline constexpr u32 CheckpointBId = 102;
inline constexpr u32 FinishId = 103;

struct CourseOptions {
    BlockRaceRole finishRole = BlockRaceRole::FinishLine;
    // Checkpoint B respawns the car where it touched it.
    bool checkpointBUsesCurrentTransform = false;
};

// A start line at x -10, checkpoints at 10 and 20 around a plain block and
// a finish at 30, in corpus order.
inline std::vector<StaticSceneModel> CourseModels(CourseOptions options = {})
{
    using coursetest::Trigger;
    std::vector<StaticSceneModel> models;
    models.push_back(Trigger(BlockRaceRole::StartLine, StartId, -10.0f));
    models.push_back(Trigger(BlockRaceRole::Checkpoint, CheckpointAId, 10.0f));
    models.push_back(coursetest::Model(StaticScenePurpose::PlacedBlock, 15.0f));
    models.push_back(Trigger(BlockRaceRole::Checkpoint, CheckpointBId, 20.0f, options.checkpointBUsesCurrentTransform));
    models.push_back(Trigger(options.finishRole, FinishId, 30.0f));
    return models;
}

// The course bound to a race with a car whose contacts the fixture delivers
// to the triggers as the collision response would.
class RaceCourse {
public:
    explicit RaceCourse(CourseOptions options = {})
    {
        EXPECT_TRUE(course.BuildFromModels(coursetest::Collection(CourseModels(options))));
        previousCore_ = CMwCmdBufferCore::Current();
        core.InstallAsCurrent();
        carCorpus.SetItem(car->HmsItem());
        Bind();
    }
    ~RaceCourse() { CMwCmdBufferCore::RestoreCurrent(previousCore_); }
    RaceCourse(const RaceCourse&) = delete;
    RaceCourse& operator=(const RaceCourse&) = delete;

    // What a map scene does at the start of every run.
    void Bind()
    {
        race.ResetValidationSession();
        race.BindCheckpointCourse(&course);
        race.BindVehicle(car.Get());
        race.PrepareCheckpoints();
    }

    // The toucher (the car by default) touches the corpus's trigger in a
    // substep of the tick at timeMs.
    void Touch(u32 corpus, u32 timeMs, CHmsCorpus* toucher = nullptr)
    {
        core.SetSimulationTime(10, timeMs);
        core.InstallAsCurrent();
        ReplayStaticCorpus& trigger = *course.CorpusAt(corpus);
        CHmsPhysicalContact contact;
        contact.self = &trigger.Corpus();
        contact.peer = toucher != nullptr ? toucher : &carCorpus;
        trigger.CheckpointTrigger().MobilOwner()->AbsorbContact(contact);
    }

    CMwCmdBufferCore core;
    ReplayStaticCorpusCollection course;
    CMwNodRef<CSceneVehicleCar> car = MakeMwNod<CSceneVehicleCar>();
    CHmsCorpus carCorpus;
    VIdavuDerorOdor race;

private:
    CMwCmdBufferCore* previousCore_ = nullptr;
};

inline GmIso4 At(float x, float y = 0.0f, float z = 0.0f)
{
    return physics_support::Translation(x, y, z);
}

}  // namespace race_test
