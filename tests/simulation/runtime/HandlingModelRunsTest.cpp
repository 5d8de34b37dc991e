#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/runtime/session/ReplaySimulationInstanceClone.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"

#include "support/installed_game/HandlingModelCars.h"
#include "support/installed_game/CarCircuits.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "support/installed_game/SyntheticReplayRun.h"
#include "support/runtime/PreparedRunTicks.h"
#include "support/runtime/RandomControlPlans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

// The car of each handling model on its circuit, prepared from the
// installed game as the library prepares a replay.
namespace handling_model_runs_test {

using gametest::PreparedReplayRun;
using gametest::SyntheticInstalledGame;

class HandlingModelRunsTest : public ::testing::TestWithParam<gametest::HandlingModelCar> {
protected:
    static void SetUpTestSuite() { game_ = SyntheticInstalledGame::Create().release(); }
    static void TearDownTestSuite()
    {
        delete game_;
        game_ = nullptr;
    }

    static std::vector<u8> ReplayBytes(ReplayVehicleHandlingModel model)
    {
        return gametest::SyntheticReplayBytes(gametest::CarCircuit(model), gametest::CarDrive(model));
    }

    static SyntheticInstalledGame* game_;
};

SyntheticInstalledGame* HandlingModelRunsTest::game_ = nullptr;

using prepared_run_ticks::ExpectSameTickHashes;
using prepared_run_ticks::FirstCheckpointRaceTimeMs;
using prepared_run_ticks::ObservedBits;
using prepared_run_ticks::TickHashes;

// The replay routes to the model's own car, whose tuning names the model,
// and its drive passes the checkpoint and finishes at the recorded times.
TEST_P(HandlingModelRunsTest, TheCarOfTheModelFinishesItsCircuitAtTheRecordedTimes)
{
    const gametest::HandlingModelCar& car = GetParam();
    std::string failure;
    std::optional<PreparedReplayRun> run = gametest::PrepareReplayRun(*game_, ReplayBytes(car.model), &failure);
    ASSERT_TRUE(run.has_value()) << failure;
    EXPECT_EQ(run->definition.vehicle.tuning.handlingModel, car.model);
    const gametest::DriveTimes times = gametest::CarDriveTimes(car.model);

    dodo::simulation::DeterministicExecutionScope scope;
    EXPECT_EQ(FirstCheckpointRaceTimeMs(*run), std::optional<u32>(times.checkpointTimeMs));

    const ReplaySimulationTimelineResult whole =
        run->session->SimulateTimeline(run->definition, run->plan.ticks, run->validationSeed);
    ASSERT_EQ(whole.result, ReplaySimulationRunResult::Success);
    EXPECT_TRUE(whole.raceCompleted);
    EXPECT_EQ(whole.finishTimeMs, std::optional<u32>(gametest::ReplayRunPrestartMs + times.raceTimeMs));
}

// The optimized backend hashes like the reference after every tick. Its
// specialised paths are for the Vudiriz car alone, so the compiled force
// model takes the slip-response car's force computations and none of the
// other cars'.
TEST_P(HandlingModelRunsTest, TheOptimizedBackendMatchesTheReferenceAtEveryTick)
{
    const gametest::HandlingModelCar& car = GetParam();
    const std::vector<u8> bytes = ReplayBytes(car.model);
    auto [reference, optimized, failure] = prepared_run_ticks::PrepareOnBothBackends(*game_, bytes);
    ASSERT_TRUE(reference && optimized) << failure;

    dodo::simulation::DeterministicExecutionScope scope;
    const std::vector<u64> expected = TickHashes(*reference->session, *reference);
    ExpectSameTickHashes(expected, TickHashes(*optimized->session, *optimized));
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_NE(optimized->session->Runtime(), nullptr);
    const OptimizedCpuVehicleForceContext::Counts counts =
        optimized->session->Runtime()->OptimizedCpuVehicleForceCountsForTesting();
    if (car.model == ReplayVehicleHandlingModel::SlipResponse) {
        EXPECT_GT(counts.compiled, 0u);
    } else {
        EXPECT_EQ(counts.compiled, 0u);
    }

    prepared_run_ticks::ExpectSameWholeRunFinish(*reference, *optimized);
}

// The stunts map's jump: the drive lands on the far slope and finishes at
// its recorded times with the jump's points, on both backends alike.
TEST(StuntsCircuitRunTest, TheDriveOverTheJumpFinishesAlikeOnBothBackends)
{
    const std::unique_ptr<SyntheticInstalledGame> game = SyntheticInstalledGame::Create();
    const std::vector<u8> bytes = gametest::SyntheticReplayBytes(gametest::StuntsCircuit(), gametest::StuntsDrive());
    auto [reference, optimized, failure] = prepared_run_ticks::PrepareOnBothBackends(*game, bytes);
    ASSERT_TRUE(reference && optimized) << failure;
    EXPECT_EQ(reference->replay.ChallengeMetadata().playMode, std::optional(EChallengePlayMode::Stunts));

    dodo::simulation::DeterministicExecutionScope scope;
    const std::vector<u64> expected = TickHashes(*reference->session, *reference);
    ExpectSameTickHashes(expected, TickHashes(*optimized->session, *optimized));
    if (HasFatalFailure()) {
        return;
    }

    const gametest::DriveTimes times = gametest::StuntsDriveTimes();
    EXPECT_EQ(FirstCheckpointRaceTimeMs(*reference), std::optional<u32>(times.checkpointTimeMs));

    for (PreparedReplayRun* run : {&*reference, &*optimized}) {
        const ReplaySimulationTimelineResult whole =
            run->session->SimulateTimeline(run->definition, run->plan.ticks, run->validationSeed);
        ASSERT_EQ(whole.result, ReplaySimulationRunResult::Success);
        EXPECT_TRUE(whole.raceCompleted);
        EXPECT_EQ(whole.finishTimeMs, std::optional<u32>(gametest::ReplayRunPrestartMs + times.raceTimeMs));
        EXPECT_EQ(whole.stuntsScore, std::optional<u32>(gametest::StuntsDriveScore));
    }
}

// The engine's own water state of the car after every tick of the run: the
// force step marks the car floating by lifting its ground friction.
std::vector<bool> TicksInWater(ReplaySimulationSession& session, const PreparedReplayRun& run)
{
    const std::vector<ReplayControlTick>& ticks = run.plan.ticks;
    EXPECT_EQ(session.StartIncremental(run.definition, ticks.front(), run.validationSeed),
              ReplaySimulationRunResult::Success);
    std::vector<bool> inWater;
    for (std::size_t index = 0; index < ticks.size(); ++index) {
        EXPECT_EQ(session.AdvanceIncremental(ticks, index, 1).result, ReplaySimulationRunResult::Success);
        const std::shared_ptr<const ReplaySimulationInstanceClone> clone = session.CaptureRuntimeClone();
        inWater.push_back(clone != nullptr && clone->runtime.vehicle.car.controls.noGroundFrictionGuard);
    }
    return inWater;
}

// The pool under the small circuit's second road: the car floats through
// its water for a stretch of ticks, then drives on out of it, and both
// backends hash alike at every tick and finish alike.
TEST(PoolCircuitRunTest, TheCarFloatsThroughThePoolAlikeOnBothBackends)
{
    const std::unique_ptr<SyntheticInstalledGame> game = SyntheticInstalledGame::Create();
    const std::vector<u8> bytes = gametest::SyntheticReplayBytes(gametest::PoolCircuit(), gametest::PoolDrive());
    auto [reference, optimized, failure] = prepared_run_ticks::PrepareOnBothBackends(*game, bytes);
    ASSERT_TRUE(reference && optimized) << failure;

    dodo::simulation::DeterministicExecutionScope scope;
    const std::vector<bool> inWater = TicksInWater(*reference->session, *reference);
    const auto first = std::find(inWater.begin(), inWater.end(), true);
    ASSERT_NE(first, inWater.end()) << "the car never reaches the water";
    const auto last = std::find(inWater.rbegin(), inWater.rend(), true).base();
    EXPECT_GT(std::count(first, last, true), 10);
    EXPECT_NE(last, inWater.end()) << "the car stays in the water";
    EXPECT_EQ(TicksInWater(*optimized->session, *optimized), inWater);

    const std::vector<u64> expected = TickHashes(*reference->session, *reference);
    ExpectSameTickHashes(expected, TickHashes(*optimized->session, *optimized));
    if (HasFatalFailure()) {
        return;
    }
    const gametest::DriveTimes times = gametest::PoolDriveTimes();
    EXPECT_EQ(FirstCheckpointRaceTimeMs(*reference), std::optional<u32>(times.checkpointTimeMs));
    const ReplaySimulationTimelineResult whole =
        reference->session->SimulateTimeline(reference->definition, reference->plan.ticks, reference->validationSeed);
    ASSERT_EQ(whole.result, ReplaySimulationRunResult::Success);
    EXPECT_TRUE(whole.raceCompleted);
    EXPECT_EQ(whole.finishTimeMs, std::optional<u32>(gametest::ReplayRunPrestartMs + times.raceTimeMs));
    prepared_run_ticks::ExpectSameWholeRunFinish(*reference, *optimized);
}

// The surface the car's wheels last touched after every tick of the run.
std::vector<u32> WheelContactMaterials(ReplaySimulationSession& session, const PreparedReplayRun& run)
{
    const std::vector<ReplayControlTick>& ticks = run.plan.ticks;
    EXPECT_EQ(session.StartIncremental(run.definition, ticks.front(), run.validationSeed),
              ReplaySimulationRunResult::Success);
    std::vector<u32> materials;
    for (std::size_t index = 0; index < ticks.size(); ++index) {
        EXPECT_EQ(session.AdvanceIncremental(ticks, index, 1).result, ReplaySimulationRunResult::Success);
        const std::shared_ptr<const ReplaySimulationInstanceClone> clone = session.CaptureRuntimeClone();
        materials.push_back(clone ? static_cast<u32>(clone->runtime.vehicle.car.contacts.lastWheelContactMaterial)
                                  : 0xFFFFFFFFu);
    }
    return materials;
}

// Driving straight on at the turning circuit's first turn, the car drops off
// the road onto the circuit base's ground, here of the car's own priority:
// both backends resolve that contact alike at every tick, and not as they
// resolve the ground of lower priority.
TEST(EqualPriorityGroundRunTest, TheCarLandsOnTheGroundOfItsOwnPriorityAlikeOnBothBackends)
{
    const std::unique_ptr<SyntheticInstalledGame> game =
        SyntheticInstalledGame::CreateWithEnvironment(gametest::GiveCircuitBaseTheCarsPriority);
    const std::vector<u8> bytes = gametest::SyntheticReplayBytes(gametest::TurningCircuit());
    auto [reference, optimized, failure] = prepared_run_ticks::PrepareOnBothBackends(*game, bytes);
    ASSERT_TRUE(reference && optimized) << failure;

    dodo::simulation::DeterministicExecutionScope scope;
    const std::vector<u32> materials = WheelContactMaterials(*reference->session, *reference);
    const auto landing = std::find(materials.begin(), materials.end(), gametest::GroundSurfaceMaterial);
    ASSERT_NE(landing, materials.end()) << "the car never touches the ground";
    EXPECT_GT(std::count(landing, materials.end(), gametest::GroundSurfaceMaterial), 10);

    const std::vector<u64> expected = TickHashes(*reference->session, *reference);
    ExpectSameTickHashes(expected, TickHashes(*optimized->session, *optimized));
    if (HasFatalFailure()) {
        return;
    }

    const std::unique_ptr<SyntheticInstalledGame> lowPriority = SyntheticInstalledGame::Create();
    std::optional<PreparedReplayRun> lowerGround = gametest::PrepareReplayRun(*lowPriority, bytes, &failure);
    ASSERT_TRUE(lowerGround.has_value()) << failure;
    const std::vector<u64> lowerHashes = TickHashes(*lowerGround->session, *lowerGround);
    ASSERT_EQ(lowerHashes.size(), expected.size());
    EXPECT_NE(lowerHashes.back(), expected.back());
}

// Whether the car's body touched something after each tick of the run.
std::vector<bool> TicksWithBodyContact(ReplaySimulationSession& session, const PreparedReplayRun& run)
{
    const std::vector<ReplayControlTick>& ticks = run.plan.ticks;
    EXPECT_EQ(session.StartIncremental(run.definition, ticks.front(), run.validationSeed),
              ReplaySimulationRunResult::Success);
    std::vector<bool> contacts;
    for (std::size_t index = 0; index < ticks.size(); ++index) {
        EXPECT_EQ(session.AdvanceIncremental(ticks, index, 1).result, ReplaySimulationRunResult::Success);
        const std::shared_ptr<const ReplaySimulationInstanceClone> clone = session.CaptureRuntimeClone();
        contacts.push_back(clone != nullptr && clone->runtime.vehicle.car.contacts.bodyContactPresent);
    }
    return contacts;
}

struct StaticPrimitiveCase {
    const char* name;
    u32 shapeKind;
    // A point sphere still has a contact distance of zero to meet; a point
    // ellipsoid or box has no extent to meet, and the car drives through.
    bool stopsTheCar;
};

class StaticPrimitiveRunTest : public ::testing::TestWithParam<StaticPrimitiveCase> {};

// The small circuit's roads each hold a static shape of the kind above
// their middle, in the car's way: the point sphere stops the car, the car
// drives through the others to its recorded finish, and both backends run
// alike at every tick.
TEST_P(StaticPrimitiveRunTest, TheCarDrivesIntoTheShapeAlikeOnBothBackends)
{
    const std::unique_ptr<SyntheticInstalledGame> game =
        SyntheticInstalledGame::CreateWithEnvironment(gametest::RoadsWithStaticPrimitive(GetParam().shapeKind));
    const std::vector<u8> bytes = gametest::SyntheticReplayBytes(gametest::SmallCircuit());
    auto [reference, optimized, failure] = prepared_run_ticks::PrepareOnBothBackends(*game, bytes);
    ASSERT_TRUE(reference && optimized) << failure;

    dodo::simulation::DeterministicExecutionScope scope;
    const std::vector<bool> contacts = TicksWithBodyContact(*reference->session, *reference);
    const bool touched = std::find(contacts.begin(), contacts.end(), true) != contacts.end();
    EXPECT_EQ(touched, GetParam().stopsTheCar);
    EXPECT_EQ(TicksWithBodyContact(*optimized->session, *optimized), contacts);

    const std::vector<u64> expected = TickHashes(*reference->session, *reference);
    ExpectSameTickHashes(expected, TickHashes(*optimized->session, *optimized));
    if (HasFatalFailure()) {
        return;
    }
    for (PreparedReplayRun* run : {&*reference, &*optimized}) {
        const ReplaySimulationTimelineResult whole =
            run->session->SimulateTimeline(run->definition, run->plan.ticks, run->validationSeed);
        ASSERT_EQ(whole.result, ReplaySimulationRunResult::Success);
        EXPECT_EQ(whole.raceCompleted, !GetParam().stopsTheCar);
        if (!GetParam().stopsTheCar) {
            EXPECT_EQ(whole.finishTimeMs,
                      std::optional<u32>(gametest::ReplayRunPrestartMs + gametest::SyntheticDriveRaceTimeMs));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPrimitiveKind, StaticPrimitiveRunTest,
                         ::testing::Values(StaticPrimitiveCase{"Sphere", 0, true},
                                           StaticPrimitiveCase{"Ellipsoid", 1, false},
                                           StaticPrimitiveCase{"Box", 6, false}),
                         [](const ::testing::TestParamInfo<StaticPrimitiveCase>& param) {
                             return std::string(param.param.name);
                         });

// The optimized backend's specialised paths run for the Vudiriz car alone:
// given the standard, lateral, radius-steering or geared-drive tuning, every
// one of its force computations over the whole run takes the compiled force
// model, and every tick hashes as on the reference.
class CompiledForceModelRunsTest : public ::testing::TestWithParam<ReplayVehicleHandlingModel> {
protected:
    // The Vudiriz car with the model's tuning, on its circuit with its recorded drive.
    void SetUp() override
    {
        const ReplayVehicleHandlingModel model = GetParam();
        game_ = SyntheticInstalledGame::Create(model);
        runs_ = prepared_run_ticks::PrepareOnBothBackends(
            *game_, gametest::SyntheticReplayBytes(gametest::VudirizCarCircuit(model), gametest::CarDrive(model)));
        ASSERT_TRUE(runs_.reference && runs_.optimized) << runs_.failure;
    }

    std::unique_ptr<SyntheticInstalledGame> game_;
    prepared_run_ticks::RunsOnBothBackends runs_;
};

TEST_P(CompiledForceModelRunsTest, EveryTickOfTheWholeRunHashesAsTheReference)
{
    const ReplayVehicleHandlingModel model = GetParam();
    std::optional<gametest::PreparedReplayRun>& reference = runs_.reference;
    std::optional<gametest::PreparedReplayRun>& optimized = runs_.optimized;
    ASSERT_EQ(optimized->definition.vehicle.tuning.handlingModel, model);

    dodo::simulation::DeterministicExecutionScope scope;
    const std::vector<u64> expected = TickHashes(*reference->session, *reference);
    ExpectSameTickHashes(expected, TickHashes(*optimized->session, *optimized));
    if (HasFatalFailure()) {
        return;
    }
    const OptimizedCpuVehicleForceContext::Counts counts =
        optimized->session->Runtime()->OptimizedCpuVehicleForceCountsForTesting();
    EXPECT_GE(counts.compiled, expected.size());
    EXPECT_EQ(counts.declined, 0u);

    const ReplaySimulationTimelineResult referenceWhole =
        reference->session->SimulateTimeline(reference->definition, reference->plan.ticks, reference->validationSeed);
    const ReplaySimulationTimelineResult optimizedWhole =
        optimized->session->SimulateTimeline(optimized->definition, optimized->plan.ticks, optimized->validationSeed);
    ASSERT_EQ(optimizedWhole.result, ReplaySimulationRunResult::Success);
    EXPECT_TRUE(optimizedWhole.raceCompleted);
    EXPECT_EQ(optimizedWhole.finishTimeMs,
              std::optional<u32>(gametest::ReplayRunPrestartMs + gametest::CarDriveTimes(model).raceTimeMs));
    ASSERT_TRUE(referenceWhole.finishTime.has_value());
    ASSERT_TRUE(optimizedWhole.finishTime.has_value());
    EXPECT_EQ(optimizedWhole.finishTime->estimatedNs, referenceWhole.finishTime->estimatedNs);
}

// Random drivers' plans on the same circuits, where the car leaves the
// road, spins and brakes: every tick still hashes as on the reference, the
// compiled force model taking force computations on every plan. (It declines
// some of the geared car's, which then take the reference's pass.)
TEST_P(CompiledForceModelRunsTest, RandomPlansHashAsTheReferenceAtEveryTick)
{
    std::optional<gametest::PreparedReplayRun>& reference = runs_.reference;
    std::optional<gametest::PreparedReplayRun>& optimized = runs_.optimized;

    dodo::simulation::DeterministicExecutionScope scope;
    std::mt19937 random(71);
    const std::size_t first = random_control_plans::FirstPlainTick(reference->plan.ticks);
    for (int plan = 0; plan < 12; ++plan) {
        SCOPED_TRACE("plan " + std::to_string(plan));
        const std::vector<ReplayControlTick> ticks = random_control_plans::RandomPlan(reference->plan.ticks, first, random);
        const std::vector<u64> expected = TickHashes(*reference->session, *reference, ticks);
        ExpectSameTickHashes(expected, TickHashes(*optimized->session, *optimized, ticks));
        if (HasFatalFailure()) {
            return;
        }
        const OptimizedCpuVehicleForceContext::Counts counts =
            optimized->session->Runtime()->OptimizedCpuVehicleForceCountsForTesting();
        EXPECT_GT(counts.compiled, 0u);
    }
}

// A run hands what it compiled from the car's curves to the session's next
// run, which takes over only curves with the same keys: a next run whose
// tuning scaled every curve's keys gives the reference's every position
// for the new keys, and a run back on the old keys gives the first run's.
TEST_P(CompiledForceModelRunsTest, ANextRunWithChangedCurveKeysFollowsTheNewKeys)
{
    if (GetParam() == ReplayVehicleHandlingModel::Standard) {
        GTEST_SKIP() << "the standard car's drive gives the same positions whatever its curves' keys";
    }
    std::optional<gametest::PreparedReplayRun>& reference = runs_.reference;
    std::optional<gametest::PreparedReplayRun>& optimized = runs_.optimized;
    std::vector<ReplayControlTick> ticks = reference->plan.ticks;
    for (ReplayControlTick& tick : ticks) {
        tick.observe = true;
    }
    const auto whole = [&](gametest::PreparedReplayRun& run) {
        const ReplaySimulationTimelineResult result =
            run.session->SimulateTimeline(run.definition, ticks, run.validationSeed);
        EXPECT_EQ(result.result, ReplaySimulationRunResult::Success);
        return ObservedBits(result);
    };
    const auto changeKeys = [](gametest::PreparedReplayRun& run, float scale) {
        ReplayVehicleTuningCurves& curves = run.definition.vehicle.tuning.curves;
        for (const ReplayVehicleTuningCurveSlot slot : ReplayVehicleTuningCurveSlots) {
            if (std::optional<ReplayTuningCurveDefinition>& curve = curves.*slot; curve.has_value()) {
                for (ReplayTuningCurveKey& key : curve->keys) {
                    key.position *= scale;
                    key.value *= scale;
                }
            }
        }
    };

    dodo::simulation::DeterministicExecutionScope scope;
    const std::vector<u32> original = whole(*reference);
    ASSERT_EQ(whole(*optimized), original);

    changeKeys(*reference, 0.5f);
    changeKeys(*optimized, 0.5f);
    const std::vector<u32> changed = whole(*reference);
    ASSERT_NE(changed, original);
    EXPECT_EQ(whole(*optimized), changed);
    EXPECT_GT(optimized->session->Runtime()->OptimizedCpuVehicleForceCountsForTesting().compiled, 0u);

    changeKeys(*reference, 2.0f);
    changeKeys(*optimized, 2.0f);
    EXPECT_EQ(whole(*optimized), original);
}

INSTANTIATE_TEST_SUITE_P(CompiledModels, CompiledForceModelRunsTest,
                         ::testing::Values(ReplayVehicleHandlingModel::Standard, ReplayVehicleHandlingModel::Lateral,
                                           ReplayVehicleHandlingModel::RadiusSteering,
                                           ReplayVehicleHandlingModel::GearedDrive),
                         [](const ::testing::TestParamInfo<ReplayVehicleHandlingModel>& param) {
                             return std::string(gametest::CarOfModel(param.param).modelName);
                         });

INSTANTIATE_TEST_SUITE_P(EveryModel, HandlingModelRunsTest, ::testing::ValuesIn(gametest::HandlingModelCars),
                         [](const ::testing::TestParamInfo<gametest::HandlingModelCar>& param) {
                             return std::string(param.param.modelName);
                         });

}  // namespace handling_model_runs_test
