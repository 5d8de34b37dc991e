#include "simulation/backends/cuda/CudaRaceContact.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/race/RaceCourse.h"
#include "simulation/backends/cuda/HostTimelineDevice.h"
#include "simulation/backends/cuda/StartedCertificationRun.h"
#include "simulation/gpu_kernels/PieceCertificationKernels.h"
#include "simulation/gpu_layouts/BuildCudaHostScene.h"
#include "simulation/gpu_layouts/CudaRaceStateConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace cuda_race_contact_test {

using namespace vantorel::simulation;
using cudatest::HostTimelineDevice;

bool SameBytes(const CudaCandidateState& a, const CudaCandidateState& b)
{
    return std::memcmp(&a, &b, sizeof(CudaCandidateState)) == 0;
}

// Each actor of the circuit touched from the run's state: the race rules'
// step on the CPU gives the same state, a race line changes it and any
// other actor leaves it.
TEST(CudaRaceContact, OnTheHostDeviceEachActorOfTheCircuitGivesTheCpusState)
{
    dodo::simulation::DeterministicExecutionScope scope;
    cudatest::StartedCertificationRun run;
    const std::unique_ptr<CudaCandidateState> state = run.State();
    u32 lines = 0;
    for (const CudaSceneActor& actor : run.Actors()) {
        auto expected = std::make_unique<CudaCandidateState>(*state);
        gpu_kernels::JudgeRaceContact({expected.get(), &actor});
        HostTimelineDevice device;
        const auto execution = std::make_unique<CudaRaceContactExecution>(ExecuteCudaRaceContactOn(device, *state, actor));
        ASSERT_TRUE(execution->success) << execution->diagnostic;
        EXPECT_EQ(execution->diagnostic, "CUDA race contact certification kernel completed");
        EXPECT_TRUE(SameBytes(execution->finalState, *expected));
        EXPECT_EQ(SameBytes(execution->finalState, *state), actor.hasCheckpoint == 0);
        lines += actor.hasCheckpoint != 0 ? 1u : 0u;
        EXPECT_TRUE(device.live.empty());
    }
    EXPECT_GE(lines, 2u);
}

}  // namespace cuda_race_contact_test

namespace cuda_race_contact_test {

using race_test::CheckpointA;
using race_test::CheckpointB;
using race_test::Finish;
using race_test::PlainBlock;
using race_test::Start;

// The engine's race record as a candidate's holds it.
std::unique_ptr<CudaCandidateState> RaceRecordOf(const VIdavuDerorOdor& race)
{
    auto record = std::make_unique<CudaCandidateState>();
    EXPECT_EQ(EncodeCudaRaceParts(race.CaptureRuntimeClone(), record->race, record->stunts, record->stuntEvents),
              CudaStateConversionResult::Success);
    return record;
}

// The run's car touching the triggers of a two-lap course in turn, from the
// run's state with the course's race in it, against the engine's race on
// the same course with its car where the state's body is: the race record
// and the car's forced freewheel after every touch, bit for bit. Checkpoint
// B respawns at the car and so releases the freewheel.
TEST(CudaRaceContact, OnTheHostDeviceACoursesTouchesFollowTheEnginesRaceRules)
{
    dodo::simulation::DeterministicExecutionScope scope;
    cudatest::StartedCertificationRun run;
    const race_test::CourseOptions options{BlockRaceRole::FinishLine, true};
    race_test::RaceCourse course(options);
    course.race.InitNbLapsAndCheckpoints(2);
    course.race.SetCurrentTransformCheckpointFreewheelClearEnabled(true);
    course.Bind();
    CudaHostScene scene;
    ASSERT_EQ(BuildCudaHostScene(coursetest::Collection(race_test::CourseModels(options)), &scene),
              CudaSceneBuildResult::Success);
    ASSERT_EQ(scene.actors.size(), 5u);

    std::unique_ptr<CudaCandidateState> state = run.State();
    ASSERT_EQ(EncodeCudaRaceParts(course.race.CaptureRuntimeClone(), state->race, state->stunts, state->stuntEvents),
              CudaStateConversionResult::Success);
    GmIso4 location;
    location.Set(state->body.current.rotation, state->body.current.position);
    course.carCorpus.SetLocation(location);
    state->vehicle.controls.forcedLowSpeedFriction = true;
    const struct {
        u32 corpus;
        u32 timeMs;
    } touches[] = {{Start, 100},      {CheckpointA, 200}, {PlainBlock, 250}, {Finish, 260},
                   {CheckpointB, 300}, {CheckpointA, 310}, {Finish, 400},     {CheckpointB, 500},
                   {CheckpointB, 510}, {CheckpointA, 600}, {Start, 650},      {Finish, 700},
                   {CheckpointA, 800}};
    for (const auto& touch : touches) {
        SCOPED_TRACE(testing::Message() << "corpus " << touch.corpus << " at " << touch.timeMs);
        course.car->VehicleFreeWheelingSet(state->vehicle.controls.forcedLowSpeedFriction ? 1 : 0);
        // A plain block has no trigger: the engine's race never hears of it.
        if (touch.corpus != PlainBlock) {
            course.Touch(touch.corpus, touch.timeMs);
        }
        state->world.tickTimeMs = touch.timeMs;
        HostTimelineDevice device;
        const auto execution = std::make_unique<CudaRaceContactExecution>(
            ExecuteCudaRaceContactOn(device, *state, scene.actors[touch.corpus]));
        ASSERT_TRUE(execution->success) << execution->diagnostic;
        *state = execution->finalState;
        const std::unique_ptr<CudaCandidateState> expected = RaceRecordOf(course.race);
        ASSERT_EQ(std::memcmp(&state->race, &expected->race, sizeof(CudaRacePhysicsState)), 0);
        ASSERT_EQ(state->vehicle.controls.forcedLowSpeedFriction,
                  course.car->CaptureRuntimeClone().controls.forcedLowSpeedFriction);
    }
    EXPECT_TRUE(state->race.progress.raceCompleted);
    EXPECT_EQ(state->race.progress.freewheelClearCount, 2u);
}

}  // namespace cuda_race_contact_test
