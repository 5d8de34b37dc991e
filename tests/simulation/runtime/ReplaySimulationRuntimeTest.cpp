/*
 * Steps ReplaySimulationRuntime directly, with one synthetic car falling through an empty world,
 * to check its phases, controls, restores, step paths and single physics stages. CarRun holds a
 * runtime together with the definition, race and scene it is used with; Drive makes the ticks, and
 * HashNow reduces the current state to one number by way of a clone. A run has to be started
 * before it can be stepped or cloned, and the tick given to the start is normally given to the
 * first step again. Results are mostly compared bit for bit, so simulated runs are made inside a
 * DeterministicExecutionScope on their own thread.
 */
#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/backends/ReplayBackends.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "simulation/replay/ReplayMapScene.h"
#include "simulation/runtime/clone/ReplaySimulationRuntimeSemanticHash.h"
#include "simulation/runtime/definition/BuildReplaySimulationDefinition.h"

#include "support/vehicle/SyntheticVehicleBundle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace replay_simulation_runtime_test {

using vantorel::SimulationBackend;

// Builds a new definition on each call, so runs don't share one. The success check is not fatal
// because the function returns a value; the result is then moved out of the build.
ReplaySimulationDefinition Definition()
{
    ReplaySimulationDefinitionBuild build =
        BuildReplaySimulationDefinition(vehicletest::MakeSyntheticVehicleBundle(), std::nullopt);
    EXPECT_TRUE(build);
    return std::move(build).Value();
}

GmIso4 Spawn()
{
    GmIso4 spawn;
    spawn.SetIdentity();
    // Off the origin on all three axes, so a car left at the identity position would not pass for
    // a spawned one. The respawn test compares against this height.
    spawn.translation = {12.0f, 40.0f, -3.0f};
    return spawn;
}

// A drive with changing controls, ticks of 10 ms from 10 ms on.
std::vector<ReplayControlTick> Drive(u32 count)
{
    // Needs a count of at least 1, since the first tick is written to after the loop.
    std::vector<ReplayControlTick> ticks(count);
    for (u32 index = 0; index < count; ++index) {
        ReplayControlTick& tick = ticks[index];
        tick.periodMs = 10;
        // The first tick ends the first period: index 0 is at 10 ms and index 59 at 600 ms.
        tick.timeMs = 10 * (index + 1);
        // The controls change with periods of 7, 11 and 9 ticks, which have no common factor, so a
        // combination of phases returns only after 693 ticks. This gate is on for five ticks and
        // off for two; the other is on at indexes 3, 14, 25 and so on.
        tick.controls.lowSpeedGateA = index % 7 < 5 ? 1.0f : 0.0f;
        tick.controls.lowSpeedGateB = index % 11 == 3 ? 1.0f : 0.0f;
        // Sweeps from -1 to 1 in steps of 0.25: index 0 gives -1, index 4 gives 0, index 8 gives
        // 1, and index 9 starts over. The cast to int comes before the subtraction because the
        // unsigned remainder would wrap below 4.
        tick.controls.steering = static_cast<float>(static_cast<int>(index % 9) - 4) / 4.0f;
    }
    // Only the first tick carries these actions, so a test that wants a run without a spawn
    // location changes this one tick.
    ticks[0].actions.establishRaceSpawn = true;
    ticks[0].actions.enableRaceSimulation = true;
    return ticks;
}

// Stricter than comparing values: 0.0 and -0.0 differ, while equal NaN bit patterns match. Padding
// would be compared as well, so it suits types whose bytes all carry values.
template <typename T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Two absent estimates are the same, and one absent estimate differs from any present one. Both
// are dereferenced only once the first test has shown that they agree on having a value and that
// it is there.
bool SameFinish(const std::optional<vantorel::FinishTimeEstimate>& a,
                const std::optional<vantorel::FinishTimeEstimate>& b)
{
    return a.has_value() == b.has_value() && (!a || SameBytes(*a, *b));
}

// Frames and the finish estimate are compared by their bytes, the result, the finish tick and the
// respawn count by value.
bool SameExecution(const ReplaySimulationStepExecution& a, const ReplaySimulationStepExecution& b)
{
    return a.result == b.result && SameBytes(a.simulatedFrame, b.simulatedFrame)
        && SameBytes(a.writeFrame, b.writeFrame) && a.finishTickMs == b.finishTickMs
        && SameFinish(a.finishTime, b.finishTime) && a.respawnExecutedCount == b.respawnExecutedCount;
}

// Hashes a clone, so the runtime is only read. Without a clone it records a failure and returns 0,
// since a function with a return value cannot use the fatal macros.
u64 HashNow(const ReplaySimulationRuntime& runtime)
{
    const std::optional<ReplaySimulationRuntime::RuntimeClone> clone = runtime.CaptureRuntimeClone();
    EXPECT_TRUE(clone.has_value());
    return clone ? ReplaySimulationRuntimeSemanticHash(*clone) : 0;
}

// One car in an empty world (an inactive map scene): it drives in free fall.
struct CarRun {
    // Passes on the race member, which is declared ahead of the runtime and so already constructed
    // at this point.
    explicit CarRun(SimulationBackend backend = SimulationBackend::Reference)
        : runtime(race, *vantorel::simulation::MakeReplayBackend(backend))
    {
    }

    // Takes the first of the ticks, so the vector must not be empty. It applies that tick's
    // controls but does not step.
    ReplaySimulationRunResult Start(const std::vector<ReplayControlTick>& ticks, u32 seed = 0)
    {
        return runtime.Start(definition, mapScene, Spawn(), ticks.front(), seed);
    }

    // The order of the members matters: the runtime comes last, so it is constructed after the
    // objects it is given and destroyed before them.
    ReplaySimulationDefinition definition = Definition();
    VIdavuDerorOdor race;
    ReplayMapScene mapScene;
    ReplaySimulationRuntime runtime;
};

// The tick hashes of a straight reference run.
std::vector<u64> StraightRun(const std::vector<ReplayControlTick>& ticks)
{
    // Opens its own scope, which lets the function be run on any thread without preparation by the
    // caller.
    dodo::simulation::DeterministicExecutionScope scope;
    CarRun run;
    EXPECT_EQ(run.Start(ticks), ReplaySimulationRunResult::Success);
    std::vector<u64> hashes;
    for (const ReplayControlTick& tick : ticks) {
        EXPECT_EQ(run.runtime.Step(tick).result, ReplaySimulationRunResult::Success);
        // Taken after the step, so entry 19 is the state once 20 ticks have run.
        hashes.push_back(HashNow(run.runtime));
    }
    return hashes;
}

TEST(ReplaySimulationRuntime, RefusesStepsAndClonesBeforeStart)
{
    CarRun run;
    EXPECT_EQ(run.runtime.CurrentPhase(), ReplaySimulationRuntime::Phase::Detached);
    // No scope is opened in this test because nothing gets as far as being simulated; both step
    // paths report the missing start as an invalid timeline.
    EXPECT_EQ(run.runtime.Step(Drive(1)[0]).result, ReplaySimulationRunResult::InvalidControlTimeline);
    EXPECT_EQ(run.runtime.StepOptimizedCpu(Drive(1)[0]).result, ReplaySimulationRunResult::InvalidControlTimeline);
    EXPECT_FALSE(run.runtime.CaptureRuntimeClone().has_value());
    // Even an empty clone is refused, so a restore cannot take the place of a start.
    EXPECT_FALSE(run.runtime.PrepareRuntimeCloneRestore(ReplaySimulationRuntime::RuntimeClone{}));

    // A runtime on this backend has not been started either, yet it reports the backend's failure:
    // that answer takes precedence over the one for a missing start.
    CarRun gpu(SimulationBackend::Cuda);
    EXPECT_EQ(gpu.runtime.Step(Drive(1)[0]).result, ReplaySimulationRunResult::CudaExecutionFailed);
}

TEST(ReplaySimulationRuntime, TheFirstStepKeepsTheControlsOfTheStart)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const std::vector<ReplayControlTick> ticks = Drive(3);
    CarRun run;
    ASSERT_EQ(run.Start(ticks), ReplaySimulationRunResult::Success);
    EXPECT_EQ(run.runtime.CurrentPhase(), ReplaySimulationRuntime::Phase::Idle);
    // Cloned between the start and the first step, so it must also carry the fact that the first
    // step is still to come.
    const std::optional<ReplaySimulationRuntime::RuntimeClone> beforeFirstStep = run.runtime.CaptureRuntimeClone();
    ASSERT_TRUE(beforeFirstStep.has_value());

    // Stepped with the second tick's controls, the first step still drives
    // with the first tick's: Start applied them and PrepareStep is skipped.
    ASSERT_EQ(run.runtime.Step(ticks[1]).result, ReplaySimulationRunResult::Success);
    // The steering tells the ticks apart: -1 on the first, -0.75 on the second and -0.5 on the
    // third. Had the step applied its own controls, -0.75 would be found here.
    EXPECT_EQ(run.runtime.CurrentControls(), ticks[0].controls);
    ASSERT_EQ(run.runtime.Step(ticks[2]).result, ReplaySimulationRunResult::Success);
    // From the second step on, a step applies the controls of the tick it is given.
    EXPECT_EQ(run.runtime.CurrentControls(), ticks[2].controls);

    // A clone from before the first step skips it again.
    ASSERT_TRUE(run.runtime.PrepareRuntimeCloneRestore(*beforeFirstStep));
    run.runtime.RestoreRuntimeClone(*beforeFirstStep);
    ASSERT_EQ(run.runtime.Step(ticks[2]).result, ReplaySimulationRunResult::Success);
    // Back to the first tick's controls, although the same tick was applied normally just before
    // the restore.
    EXPECT_EQ(run.runtime.CurrentControls(), ticks[0].controls);
}

TEST(ReplaySimulationRuntime, RestoringAndSteppingAgainRepeatsTheRunBitForBit)
{
    const std::vector<ReplayControlTick> ticks = Drive(60);
    const std::vector<u64> straight = StraightRun(ticks);

    dodo::simulation::DeterministicExecutionScope scope;
    CarRun run;
    ASSERT_EQ(run.Start(ticks), ReplaySimulationRunResult::Success);
    // Runs indexes 0 to 19; the clone taken next is therefore the state that the straight run
    // recorded as entry 19.
    for (u32 index = 0; index < 20; ++index) {
        ASSERT_EQ(run.runtime.Step(ticks[index]).result, ReplaySimulationRunResult::Success);
    }
    const std::optional<ReplaySimulationRuntime::RuntimeClone> middle = run.runtime.CaptureRuntimeClone();
    ASSERT_TRUE(middle.has_value());

    std::vector<ReplaySimulationStepExecution> first;
    for (u32 index = 20; index < 60; ++index) {
        // Goes on to the end before restoring, so the restore has 40 ticks to undo and doesn't
        // merely put back the current state.
        first.push_back(run.runtime.Step(ticks[index]));
        EXPECT_EQ(HashNow(run.runtime), straight[index]) << "tick " << index;
    }
    ASSERT_TRUE(run.runtime.PrepareRuntimeCloneRestore(*middle));
    run.runtime.RestoreRuntimeClone(*middle);
    // Checked before stepping again, which separates a bad restore from a bad continuation.
    EXPECT_EQ(HashNow(run.runtime), straight[19]);
    for (u32 index = 20; index < 60; ++index) {
        // The reports were stored from index 20 on, so tick 20 is compared with entry 0 and tick
        // 59 with entry 39. The hash below also covers state that a report does not show.
        EXPECT_TRUE(SameExecution(run.runtime.Step(ticks[index]), first[index - 20])) << "tick " << index;
        EXPECT_EQ(HashNow(run.runtime), straight[index]) << "tick " << index;
    }
}

TEST(ReplaySimulationRuntime, HashesAgreeAcrossRunsAndThreadsAtOnce)
{
    const std::vector<ReplayControlTick> ticks = Drive(80);
    const std::vector<u64> here = StraightRun(ticks);
    std::vector<u64> first;
    std::vector<u64> second;
    // Each call builds its own CarRun and opens its own scope, so the threads share only the
    // constant ticks.
    std::thread a([&] { first = StraightRun(ticks); });
    std::thread b([&] { second = StraightRun(ticks); });
    // The vectors are written by the threads and may be read only after both joins.
    a.join();
    b.join();
    EXPECT_EQ(first, here);
    EXPECT_EQ(second, here);
    // The state moves: every tick hashes differently from the one before.
    for (std::size_t index = 1; index < here.size(); ++index) {
        // Keeps the equalities above meaningful: a constant hash, or a runtime that stood still,
        // would satisfy them.
        EXPECT_NE(here[index], here[index - 1]) << "tick " << index;
    }
}

TEST(ReplaySimulationRuntime, TheThreeStepPathsGiveTheSameExecutions)
{
    const std::vector<ReplayControlTick> ticks = Drive(40);
    dodo::simulation::DeterministicExecutionScope scope;
    CarRun reference;
    CarRun optimized(SimulationBackend::OptimizedCpu);
    // The same backend as the run before it. What differs is the step function called, so the two
    // paths are told apart on equal ground.
    CarRun native(SimulationBackend::OptimizedCpu);
    ASSERT_EQ(reference.Start(ticks), ReplaySimulationRunResult::Success);
    ASSERT_EQ(optimized.Start(ticks), ReplaySimulationRunResult::Success);
    ASSERT_EQ(native.Start(ticks), ReplaySimulationRunResult::Success);
    for (const ReplayControlTick& tick : ticks) {
        // The three runs advance in lockstep from the same start, so the first tick printed is the
        // one where a path departs from the reference.
        const ReplaySimulationStepExecution expected = reference.runtime.Step(tick);
        EXPECT_TRUE(SameExecution(optimized.runtime.StepOptimizedCpu(tick), expected)) << tick.timeMs;
        EXPECT_TRUE(SameExecution(native.runtime.StepOptimizedCpuNativeBinary32(tick), expected)) << tick.timeMs;
    }
}

TEST(ReplaySimulationRuntime, ATickWithoutForceCallbacksRunsWithoutGravity)
{
    // The fall of the first tick, the car still at rest: gravity acts only
    // when the tick keeps the car's force callbacks.
    const auto firstFall = [](bool suppress) {
        std::vector<ReplayControlTick> ticks = Drive(2);
        // Cleared so that neither the gates nor the steering can add to the vertical speed being
        // measured.
        ticks[0].controls = {};
        // Set before the start, because both the start and the first step are given this tick.
        ticks[0].actions.suppressVehicleForceCallbacks = suppress;
        dodo::simulation::DeterministicExecutionScope scope;
        CarRun run;
        EXPECT_EQ(run.Start(ticks), ReplaySimulationRunResult::Success);
        return run.runtime.Step(ticks[0]).simulatedFrame.linearSpeed.y;
    };
    EXPECT_LT(firstFall(false), 0.0f);
    // Exactly zero, with no tolerance: the car starts at rest and nothing may have pulled on it.
    EXPECT_EQ(firstFall(true), 0.0f);
}

// The report's frame is the body's state once the tick has stepped, not a
// copy taken before the step or of another state.
TEST(ReplaySimulationRuntime, AStepReportsTheBodysFrameAfterTheStep)
{
    const std::vector<ReplayControlTick> ticks = Drive(3);
    dodo::simulation::DeterministicExecutionScope scope;
    CarRun run;
    ASSERT_EQ(run.Start(ticks), ReplaySimulationRunResult::Success);
    for (const ReplayControlTick& tick : ticks) {
        // A copy by value, which keeps the frame as it was while the runtime moves on.
        const ReplayDynaFrameState before = run.runtime.CurrentFrame();
        const ReplaySimulationStepExecution execution = run.runtime.Step(tick);
        EXPECT_TRUE(SameBytes(execution.simulatedFrame, run.runtime.CurrentFrame()));
        // Needed beside the check above: if the body didn't move, a report taken before the step
        // would equal the current frame as well.
        EXPECT_FALSE(SameBytes(execution.simulatedFrame, before));
    }
}

TEST(ReplaySimulationRuntime, RespawnsNeedARespawnLocation)
{
    std::vector<ReplayControlTick> ticks = Drive(3);
    // Without this action the run has no place to respawn at, which is the case tested first.
    ticks[0].actions.establishRaceSpawn = false;
    ticks[1].actions.respawnAtCheckpointCount = 2;
    dodo::simulation::DeterministicExecutionScope scope;
    CarRun without;
    ASSERT_EQ(without.Start(ticks), ReplaySimulationRunResult::Success);
    without.runtime.Step(ticks[0]);
    // Both requested respawns are dropped, and the count shows that none was executed.
    EXPECT_EQ(without.runtime.Step(ticks[1]).respawnExecutedCount, 0u);

    // The first run is finished with these ticks, so they can be changed for the second, which
    // starts from a CarRun of its own.
    ticks[0].actions.establishRaceSpawn = true;
    CarRun with;
    ASSERT_EQ(with.Start(ticks), ReplaySimulationRunResult::Success);
    with.runtime.Step(ticks[0]);
    const ReplaySimulationStepExecution respawned = with.runtime.Step(ticks[1]);
    // The count is that of the request: two respawns asked for in one tick are both executed.
    EXPECT_EQ(respawned.respawnExecutedCount, 2u);
    // Back at the spawn, at rest, before one tick of fall.
    EXPECT_NEAR(respawned.simulatedFrame.position.y, Spawn().translation.y, 0.01f);
}

TEST(ReplaySimulationRuntime, TheStuntScoreExistsOnlyOnRunsThatScoreStunts)
{
    std::vector<ReplayControlTick> ticks = Drive(2);
    dodo::simulation::DeterministicExecutionScope scope;
    CarRun plain;
    ASSERT_EQ(plain.Start(ticks), ReplaySimulationRunResult::Success);
    plain.runtime.Step(ticks[0]);
    // Absent, not zero: a run that does not score stunts can thus be told from one that has scored
    // nothing. Applying a penalty to it gives no value either.
    EXPECT_FALSE(plain.runtime.StuntsScore().has_value());
    EXPECT_FALSE(plain.runtime.ApplyReplayStuntTimePenalty(1000).has_value());

    // The action has to be in place before the start and the first step receive the tick.
    ticks[0].actions.enableStuntsSimulation = true;
    ticks[0].actions.stuntsTimeLimitMs = 60000;
    CarRun stunts;
    ASSERT_EQ(stunts.Start(ticks), ReplaySimulationRunResult::Success);
    stunts.runtime.Step(ticks[0]);
    EXPECT_EQ(stunts.runtime.StuntsScore(), std::optional<u32>{0u});
    // A score of 0 stays at 0 under a penalty; the unsigned value does not wrap around to a huge
    // one.
    EXPECT_EQ(stunts.runtime.ApplyReplayStuntTimePenalty(5000), std::optional<u32>{0u});
}

TEST(ReplaySimulationRuntime, TheCameraStateKeepsItsUnsetDefaults)
{
    const std::vector<ReplayControlTick> ticks = Drive(2);
    dodo::simulation::DeterministicExecutionScope scope;
    CarRun run;
    ASSERT_EQ(run.Start(ticks), ReplaySimulationRunResult::Success);
    run.runtime.Step(ticks[0]);
    const ReplayRaceCameraVehicleState camera = run.runtime.CurrentRaceCameraState();
    // In free fall no wheel touches anything.
    for (u32 wheel = 0; wheel < 4; ++wheel) {
        EXPECT_FALSE(camera.wheelContact[wheel]);
    }
    EXPECT_EQ(camera.cameraFlightTransition, 0.0f);
    EXPECT_FALSE(camera.burning);
    // With no contact to take a direction from, the support direction points straight up.
    EXPECT_EQ(camera.cameraSupportUp.y, 1.0f);
}

TEST(ReplaySimulationRuntimeSemanticHash, AnAbsentFinishDiffersFromAZeroOne)
{
    ReplaySimulationRuntime::RuntimeClone absent;
    ReplaySimulationRuntime::RuntimeClone zero;
    // Present with its default contents, where the other clone has no estimate. The hash has to
    // include whether there is a value, since the contents alone could look like nothing.
    zero.finishTime = vantorel::FinishTimeEstimate{};
    EXPECT_NE(ReplaySimulationRuntimeSemanticHash(absent), ReplaySimulationRuntimeSemanticHash(zero));
    ReplaySimulationRuntime::RuntimeClone later;
    // Differs from the zero estimate in its last field only, so that field must reach the hash.
    later.finishTime = vantorel::FinishTimeEstimate{0, 0, 1};
    EXPECT_NE(ReplaySimulationRuntimeSemanticHash(zero), ReplaySimulationRuntimeSemanticHash(later));
    ReplaySimulationRuntime::RuntimeClone moved;
    // The difference is expected against a default clone, which therefore must not already hold
    // this value.
    moved.vehicle.wheelSurfaces.movedByUpdateSurface = {false};
    EXPECT_NE(ReplaySimulationRuntimeSemanticHash(absent), ReplaySimulationRuntimeSemanticHash(moved));
}

}  // namespace replay_simulation_runtime_test

namespace replay_simulation_runtime_stage_test {

using replay_simulation_runtime_test::CarRun;
using replay_simulation_runtime_test::Drive;
using replay_simulation_runtime_test::HashNow;
using Clone = ReplaySimulationRuntime::RuntimeClone;

// The single stages refuse a runtime that has not started.
TEST(ReplaySimulationRuntimeStages, DoNothingBeforeAStart)
{
    dodo::simulation::DeterministicExecutionScope scope;
    CarRun run(vantorel::SimulationBackend::OptimizedCpu);
    const ReplayControlTick tick = Drive(1)[0];
    // The time step is a valid one, so these refusals come from the missing start and not from the
    // check on the step length.
    EXPECT_FALSE(run.runtime.CaptureForcePassReferenceForTesting(0.01f));
    EXPECT_FALSE(run.runtime.CapturePreCollisionReferenceForTesting(0.01f));
    EXPECT_FALSE(run.runtime.CaptureCollisionSubstepReferenceForTesting(0.01f));
    EXPECT_FALSE(run.runtime.CaptureCollisionReferenceForTesting());
    EXPECT_FALSE(run.runtime.ApplyCollisionResponseReferenceForTesting());
    EXPECT_FALSE(run.runtime.StepPhysicsKernelReferenceForTesting(tick));
    EXPECT_FALSE(run.runtime.PrepareStepForTesting(tick));
    // Nothing is registered until a start has put the car in; the next test finds one after its
    // start.
    EXPECT_EQ(run.runtime.DynamicCollisionCorpusCountForTesting(), 0u);
}

// Each capture returns the state after its stage, each stage going further
// than the one before, and leaves the runtime as it found it; a time step
// that is not positive runs nothing.
TEST(ReplaySimulationRuntimeStages, CapturesAreTakenFromAndPutBackToTheRunningState)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const std::vector<ReplayControlTick> ticks = Drive(8);
    CarRun run(vantorel::SimulationBackend::OptimizedCpu);
    ASSERT_EQ(run.Start(ticks), ReplaySimulationRunResult::Success);
    for (const ReplayControlTick& tick : ticks) {
        // Eight whole steps first, so that the captures are taken from a car in motion.
        ASSERT_EQ(run.runtime.StepOptimizedCpuNativeBinary32(tick).result, ReplaySimulationRunResult::Success);
    }
    EXPECT_EQ(run.runtime.DynamicCollisionCorpusCountForTesting(), 1u);
    const u64 before = HashNow(run.runtime);

    // The three captures follow one another on the same runtime. Each has to put the state back,
    // or the next would begin from an altered one and the hash below would differ.
    const std::optional<Clone> forces = run.runtime.CaptureForcePassReferenceForTesting(0.01f);
    const std::optional<Clone> preCollision = run.runtime.CapturePreCollisionReferenceForTesting(0.01f);
    const std::optional<Clone> substep = run.runtime.CaptureCollisionSubstepReferenceForTesting(0.01f);
    ASSERT_TRUE(forces && preCollision && substep);
    EXPECT_EQ(HashNow(run.runtime), before);
    const u64 forcesHash = ReplaySimulationRuntimeSemanticHash(*forces);
    const u64 preCollisionHash = ReplaySimulationRuntimeSemanticHash(*preCollision);
    // Shows that a stage really did its work: a capture that simply returned the running state
    // would have this very hash.
    EXPECT_NE(forcesHash, before);
    EXPECT_NE(preCollisionHash, forcesHash);
    // The same stage twice from the same state gives the same state.
    EXPECT_EQ(ReplaySimulationRuntimeSemanticHash(*run.runtime.CapturePreCollisionReferenceForTesting(0.01f)),
              preCollisionHash);

    // NaN is the telling case: every ordered comparison with it is false, so a check for dt <= 0
    // would let it through, while requiring dt > 0 refuses it along with zero and negative steps.
    for (const float dt : {0.0f, -0.01f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_FALSE(run.runtime.CaptureForcePassReferenceForTesting(dt)) << dt;
        EXPECT_FALSE(run.runtime.CaptureCollisionSubstepReferenceForTesting(dt)) << dt;
    }
    // A refused capture must leave the state alone just as a completed one does.
    EXPECT_EQ(HashNow(run.runtime), before);

    // In free fall there is nothing to touch; detecting changes nothing.
    const std::optional<std::vector<GmCollision>> contacts = run.runtime.CaptureCollisionReferenceForTesting();
    // No value would mean that the stage refused to run; an empty list means that it ran and found
    // no contact.
    ASSERT_TRUE(contacts.has_value());
    EXPECT_TRUE(contacts->empty());
    EXPECT_EQ(HashNow(run.runtime), before);
}

// The physics kernel moves the body as one step of the native physics does,
// without the controls and race work of a whole step, and stays idle.
TEST(ReplaySimulationRuntimeStages, ThePhysicsKernelAdvancesTheBodyAndStaysIdle)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const std::vector<ReplayControlTick> ticks = Drive(3);
    CarRun run(vantorel::SimulationBackend::OptimizedCpu);
    ASSERT_EQ(run.Start(ticks), ReplaySimulationRunResult::Success);
    // One whole step gets the run past its first step, which skips the preparation, so that the
    // second tick is prepared in the ordinary way.
    ASSERT_EQ(run.runtime.StepOptimizedCpuNativeBinary32(ticks[0]).result, ReplaySimulationRunResult::Success);
    const ReplayDynaFrameState before = run.runtime.CurrentFrame();
    // Prepared before the kernel runs on the same tick. The phase is checked after both calls,
    // since either could leave the runtime marked as busy.
    ASSERT_TRUE(run.runtime.PrepareStepForTesting(ticks[1]));
    EXPECT_EQ(run.runtime.CurrentPhase(), ReplaySimulationRuntime::Phase::Idle);
    ASSERT_TRUE(run.runtime.StepPhysicsKernelReferenceForTesting(ticks[1]));
    EXPECT_EQ(run.runtime.CurrentPhase(), ReplaySimulationRuntime::Phase::Idle);
    const ReplayDynaFrameState after = run.runtime.CurrentFrame();
    // Compares the bytes of the two copies; one kernel step in free fall must change the frame.
    EXPECT_FALSE(std::memcmp(&before, &after, sizeof before) == 0);
    // The response stage accepts a started, idle runtime even though the falling car has no
    // contacts to respond to.
    EXPECT_TRUE(run.runtime.ApplyCollisionResponseReferenceForTesting());
}

}  // namespace replay_simulation_runtime_stage_test
