#include "engine/core/binary32/Binary32.h"
#include "engine/physics/world/PhysicsStepTiming.h"
#include "simulation/gpu_kernels/CandidateSimulationTick.h"
#include "simulation/gpu_kernels/CandidateStepState.h"
#include "simulation/gpu_kernels/CandidateTickStages.h"
#include "simulation/gpu_kernels/CarForces.h"
#include "simulation/gpu_kernels/ContactResponse.h"
#include "simulation/gpu_kernels/VehicleAfterContacts.h"
#include "simulation/gpu_kernels/CandidateStateFields.h"
#include "simulation/gpu_kernels/CandidateTickHarness.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/PhysicsSubsteps.h"
#include "simulation/gpu_kernels/SearchKernelRecords.h"
#include "support/installed_game/CarCircuits.h"
#include "support/installed_game/HandlingModelCars.h"
#include "support/runtime/ReplaySimulationInternals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace candidate_simulation_tick_test {

using namespace vantorel::simulation;
using namespace vantorel::simulation::gpu_kernels;
using gpu_kernels_test::CandidateTickSlot;
using gpu_kernels_test::Draw;
using gpu_kernels_test::FirstDifferingField;

const gametest::SyntheticInstalledGame& Game()
{
    static const auto game = gametest::SyntheticInstalledGame::Create();
    return *game;
}

gametest::PreparedReplayRun Prepared(const gametest::SyntheticMap& map = gametest::SmallCircuit(),
                                     const gametest::SyntheticDrive& drive = gametest::StraightDrive())
{
    std::string failure;
    std::optional<gametest::PreparedReplayRun> run =
        gametest::PrepareReplayRun(Game(), gametest::SyntheticReplayBytes(map, drive), &failure);
    EXPECT_TRUE(run.has_value()) << failure;
    return std::move(*run);
}

CandidateTickSlot SlotFor(const gametest::PreparedReplayRun& run,
                          const gametest::SyntheticMap& map = gametest::SmallCircuit())
{
    CudaHostStaticConfiguration configuration;
    EXPECT_EQ(BuildCudaHostStaticConfiguration(run.definition, &configuration),
              CudaStaticConfigurationBuildResult::Success);
    std::optional<CudaHostScene> scene = gpu_kernels_test::SyntheticCudaScene(Game(), map.blocks);
    EXPECT_TRUE(scene.has_value());
    return {scene.value_or(CudaHostScene{}), gpu_kernels_test::ShapesInTraversalOrder(configuration.collisionShapes),
            configuration.tuning};
}

// The tick length and the substeps, against the reference step's own.
TEST(PhysicsSubsteps, TheTickLengthIsTheReferenceStepsForEveryPeriod)
{
    for (const u32 period : {0u, 1u, 10u, 16u, 20u, 33u, 100u, 1000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Binary32::Encoding(PhysicsTickSeconds(period)),
                  Binary32::Encoding(SecondsFromMwTimeForPhysicsStep2(period)))
            << period;
    }
    EXPECT_EQ(Binary32::Encoding(PhysicsTickSeconds(10)), 0x3C23D70Bu);
}

TEST(PhysicsSubsteps, TheTruncationWrapsAsTheReferencesOnEveryExponent)
{
    Draw draw{std::mt19937(59)};
    for (int i = 0; i < 200000; ++i) {
        const u32 bits = static_cast<u32>(draw.random());
        const float value = Binary32::FromEncoding(bits);
        ASSERT_EQ(TruncateToUint32Wrapping(value), Binary32::TruncateToUint32Modulo(value)) << std::hex << bits;
    }
}

TEST(PhysicsSubsteps, TheCountIsTheReferencesCappedAtAThousand)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float linear, angular, dt, maxStep;
    };
    std::vector<Case> cases = {
        {0.0f, 0.0f, 0.01f, 0.3f},     {29.99f, 0.0f, 0.01f, 0.3f}, {30.0f, 0.0f, 0.01f, 0.3f},
        {90.0f, 3.0f, 0.01f, 0.3f},    {1.0e6f, 0.0f, 0.01f, 0.3f}, {1.0e30f, 1.0f, 0.01f, 0.3f},
        {inf, 0.0f, 0.01f, 0.3f},      {nan, 0.0f, 0.01f, 0.3f},    {50.0f, 0.0f, 0.01f, 0.0f},
        {50.0f, 0.0f, -0.01f, 0.3f},   {-3.0f, 0.0f, 0.01f, 0.3f},  {299.0f, 1.0f, 0.01f, 0.003f},
    };
    Draw draw{std::mt19937(7)};
    for (int i = 0; i < 20000; ++i) {
        cases.push_back({draw.Uniform(0.0f, 400.0f), draw.Uniform(0.0f, 40.0f), 0.01f, draw.Uniform(0.001f, 1.0f)});
    }
    for (const Case& c : cases) {
        const u32 reference = std::min(ComputeSubstepCount(c.linear, c.angular, c.dt, c.maxStep), MaxPhysicsSubsteps);
        ASSERT_EQ(PhysicsSubstepCount(c.linear, c.angular, c.dt, c.maxStep), reference)
            << c.linear << " " << c.angular << " " << c.dt << " " << c.maxStep;
    }
}

// Stages that record what the tick asks of them and change nothing but the
// body's force, so that the substeps' arithmetic shows.
struct RecordingStages {
    std::string calls;
    std::vector<float> steps;
    char failAt = 0;
    std::vector<CandidateRaceContact> raceContacts;
    std::vector<bool> freewheelAtForces;

    template <typename State>
    bool ComputeForces(State& state, float h)
    {
        calls += 'F';
        steps.push_back(h);
        freewheelAtForces.push_back(state.vehicle.controls.forcedLowSpeedFriction);
        return failAt != 'F';
    }
    template <typename State>
    bool RespondToContacts(State&, const cuda::collision::CudaCollision*, u32, CandidateRaceContactQueue& queue)
    {
        calls += 'R';
        for (const CandidateRaceContact& contact : raceContacts) {
            queue.Push(contact);
        }
        raceContacts.clear();
        return failAt != 'R';
    }
    template <typename State>
    bool AfterContacts(State&)
    {
        calls += 'A';
        return failAt != 'A';
    }
};

// The synthetic replay's state some way into the drive, with its next tick.
struct Fixture {
    gametest::PreparedReplayRun run = Prepared();
    CandidateTickSlot slot = SlotFor(run);
    std::unique_ptr<CudaCandidateState> state;
    CudaControlTick tick;

    explicit Fixture(std::size_t ticksIn = 150)
    {
        const std::vector<ReplayControlTick>& ticks = run.plan.ticks;
        EXPECT_EQ(run.session->StartIncremental(run.definition, ticks.front(), run.validationSeed),
                  ReplaySimulationRunResult::Success);
        run.session->AdvanceIncremental(ticks, 1, ticksIn - 1);
        state = gpu_kernels_test::EncodedCandidate(*run.session, run.validationSeed, ticksIn);
        EXPECT_NE(state, nullptr);
        tick = FlattenCudaControlTick(ticks[ticksIn]);
        tick.controls = {1.0f, 0.0f, -0.25f};
    }

    // The kernels' own pieces over the run's car and the slot's scene.
    CandidateTickStages Pieces()
    {
        CudaHostStaticConfiguration configuration;
        EXPECT_EQ(BuildCudaHostStaticConfiguration(run.definition, &configuration),
                  CudaStaticConfigurationBuildResult::Success);
        configuration_ = std::make_unique<CudaHostStaticConfiguration>(std::move(configuration));
        facts_ = gpu_kernels_test::ForceFactsOf(*configuration_);
        return {facts_, slot.shapes.data(),
                {slot.scene.surfaces.data(), slot.scene.actors.data(), slot.scene.materials.data()}};
    }

private:
    std::unique_ptr<CudaHostStaticConfiguration> configuration_;
    CarForceFacts facts_;
};

TEST(CandidateSimulationTick, SplitsTheTickByTheBodysSpeedAndGivesTheLastSubstepWhatIsLeft)
{
    dodo::simulation::DeterministicExecutionScope scope;
    Fixture fixture;
    CudaCandidateState& state = *fixture.state;
    // Fast enough for several substeps.
    state.body.current.linearSpeed = {0.0f, 0.0f, 97.3f};
    state.body.current.angularSpeed = {1.1f, 0.2f, 0.0f};
    const CudaCandidateState before = state;
    const float dt = SecondsFromMwTimeForPhysicsStep2(fixture.tick.periodMs);
    const u32 expectedSubsteps =
        ComputeSubstepCount(before.body.current.linearSpeed.PhysicsStep2LinearSpeedLength(),
                            before.body.current.angularSpeed.PhysicsStep2AngularSpeedLength(), dt,
                            before.body.parameters.maxStepDistance);
    ASSERT_GT(expectedSubsteps, 2u);

    RecordingStages stages;
    const CandidateTickOutcome outcome = SimulateCandidateTick(state, fixture.tick, stages, fixture.slot.Work());
    ASSERT_EQ(outcome.status, CandidateTickStatus::Success);
    EXPECT_EQ(outcome.substeps, expectedSubsteps);

    std::string expectedCalls;
    for (u32 s = 0; s < expectedSubsteps; ++s) {
        expectedCalls += "FR";
    }
    EXPECT_EQ(stages.calls, expectedCalls + "A");
    const float split = dt / Binary32::FromUnsignedInteger(expectedSubsteps);
    float remaining = dt;
    for (u32 s = 0; s + 1 < expectedSubsteps; ++s) {
        EXPECT_EQ(Binary32::Encoding(stages.steps[s]), Binary32::Encoding(split)) << s;
        remaining = remaining - split;
    }
    EXPECT_EQ(Binary32::Encoding(stages.steps.back()), Binary32::Encoding(remaining));

    // The tick's controls are held, the clock set, the cursor moved; the
    // write state is the body as the tick found it.
    EXPECT_EQ(state.vehicle.controls.lowSpeedGateA, 1.0f);
    EXPECT_EQ(state.vehicle.controls.steeringControl, -0.25f);
    EXPECT_EQ(state.vehicle.frameHistory.physicsCurrent.steeringControl, -0.25f);
    EXPECT_EQ(state.world.tickTimeMs, fixture.tick.timeMs);
    EXPECT_EQ(state.world.schemePeriodMs, fixture.tick.periodMs);
    EXPECT_EQ(state.controlCursor, before.controlCursor + 1);
    EXPECT_TRUE(gpu_kernels_test::SameBytes(state.body.write, before.body.current));
    EXPECT_TRUE(gpu_kernels_test::SameBytes(state.body.temporary, before.body.current));
    EXPECT_FALSE(gpu_kernels_test::SameBytes(state.body.current.position, before.body.current.position));
}

TEST(CandidateSimulationTick, AnInactiveBodyTakesNoSubstepButTheHandlersAfterTheContactsRun)
{
    dodo::simulation::DeterministicExecutionScope scope;
    Fixture fixture;
    fixture.state->body.dynamicActive = 0;
    const CudaCandidateState before = *fixture.state;
    RecordingStages stages;
    const CandidateTickOutcome outcome = SimulateCandidateTick(*fixture.state, fixture.tick, stages, fixture.slot.Work());
    EXPECT_EQ(outcome.status, CandidateTickStatus::Success);
    EXPECT_EQ(outcome.substeps, 0u);
    EXPECT_EQ(stages.calls, "A");
    EXPECT_TRUE(gpu_kernels_test::SameBytes(fixture.state->body.current, before.body.current));
    EXPECT_TRUE(gpu_kernels_test::SameBytes(fixture.state->body.write, before.body.write));
}

// A search candidate's step record holds no presented frames for a reset to
// put back: a tick that asks for more than controls is refused before it
// changes anything. The race's end, which only the stunt rules read, and the
// stunt rules' enabling, which counts at a run's start only, are plain
// ticks; so is a stunts candidate's tick without stunt records, which only
// scores no stunts.
TEST(CandidateSimulationTick, AStepRecordRefusesTransitionsRespawnsAndFirstStepsUntouched)
{
    dodo::simulation::DeterministicExecutionScope scope;
    Fixture fixture;
    auto before = std::make_unique<CandidateStepState>();
    static_cast<CudaCandidatePhysicsState&>(*before) = *fixture.state;
    std::vector<std::pair<std::string, CudaControlTick>> ticks;
    for (const u32 flag : {CudaControlActionEstablishRaceSpawn, CudaControlActionSuppressVehicleForceCallbacks,
                           CudaControlActionResetAtRaceStart}) {
        CudaControlTick tick = fixture.tick;
        tick.actionFlags = flag;
        ticks.emplace_back("action " + std::to_string(flag), tick);
    }
    CudaControlTick respawn = fixture.tick;
    respawn.respawnAtCheckpointCount = 1;
    ticks.emplace_back("respawn", respawn);
    for (const auto& [name, tick] : ticks) {
        auto state = std::make_unique<CandidateStepState>(*before);
        RecordingStages stages;
        const CandidateTickOutcome outcome = SimulateCandidateTick(*state, tick, stages, fixture.slot.Work());
        EXPECT_EQ(outcome.status, CandidateTickStatus::UnsupportedTransition) << name;
        EXPECT_EQ(outcome.detail, tick.actionFlags) << name;
        EXPECT_TRUE(stages.calls.empty()) << name;
        EXPECT_EQ(std::memcmp(state.get(), before.get(), sizeof(CandidateStepState)), 0) << name;
    }
    auto first = std::make_unique<CandidateStepState>(*before);
    first->firstStep = 1;
    RecordingStages stages;
    EXPECT_EQ(SimulateCandidateTick(*first, fixture.tick, stages, fixture.slot.Work()).status,
              CandidateTickStatus::UnsupportedTransition);

    CandidateTickStages pieces = fixture.Pieces();
    auto plain = std::make_unique<CandidateStepState>(*before);
    ASSERT_EQ(SimulateCandidateTick(*plain, fixture.tick, pieces, fixture.slot.Work()).status,
              CandidateTickStatus::Success);
    for (const u32 flag : {CudaControlActionFinishRace, CudaControlActionEnableStuntsSimulation}) {
        CudaControlTick tick = fixture.tick;
        tick.actionFlags = flag;
        auto state = std::make_unique<CandidateStepState>(*before);
        state->stuntsEnabled = 1;
        EXPECT_EQ(SimulateCandidateTick(*state, tick, pieces, fixture.slot.Work()).status, CandidateTickStatus::Success)
            << flag;
        state->stuntsEnabled = 0;
        EXPECT_EQ(std::memcmp(state.get(), plain.get(), sizeof(CandidateStepState)), 0) << flag;
    }
}

// A tick that resets the car needs its tuning; a work without it refuses
// such a tick rather than reset the car to nothing.
TEST(CandidateSimulationTick, ATickThatResetsTheCarIsRefusedWithoutTheCarsTuning)
{
    dodo::simulation::DeterministicExecutionScope scope;
    Fixture fixture;
    CandidateTickWork work = fixture.slot.Work();
    work.tuning = nullptr;
    for (const bool respawn : {false, true}) {
        CudaControlTick tick = fixture.tick;
        if (respawn) {
            tick.respawnAtCheckpointCount = 1;
        } else {
            tick.actionFlags |= CudaControlActionResetAtRaceStart;
        }
        CudaCandidateState state = *fixture.state;
        RecordingStages stages;
        EXPECT_EQ(SimulateCandidateTick(state, tick, stages, work).status, CandidateTickStatus::UnsupportedTransition)
            << respawn;
        EXPECT_FALSE(FirstDifferingField(state, *fixture.state).has_value()) << respawn;
    }
}

// Every tick after the start enables the race simulation again: it only
// switches the car's integration on.
TEST(CandidateSimulationTick, EnablingTheRaceSimulationSwitchesTheCarsIntegrationOn)
{
    dodo::simulation::DeterministicExecutionScope scope;
    Fixture fixture;
    CudaCandidateState& state = *fixture.state;
    state.vehicle.integration = {false, false, false, true, true, true};
    CudaControlTick tick = fixture.tick;
    tick.actionFlags = CudaControlActionEnableRaceSimulation;
    RecordingStages stages;
    ASSERT_EQ(SimulateCandidateTick(state, tick, stages, fixture.slot.Work()).status, CandidateTickStatus::Success);
    const scene_vehicle_car::SIntegration expected{true, true, true, false, false, false};
    EXPECT_TRUE(gpu_kernels_test::SameBytes(state.vehicle.integration, expected));
}

TEST(CandidateSimulationTick, AStageThatCannotGoOnStopsTheTickWithItsNumber)
{
    dodo::simulation::DeterministicExecutionScope scope;
    Fixture fixture;
    const struct {
        char failAt;
        CandidateTickStage stage;
        const char* calls;
    } cases[] = {
        {'F', CandidateTickStage::Forces, "F"},
        {'R', CandidateTickStage::Response, "FR"},
        {'A', CandidateTickStage::AfterContacts, nullptr},
    };
    for (const auto& c : cases) {
        CudaCandidateState state = *fixture.state;
        RecordingStages stages;
        stages.failAt = c.failAt;
        const CandidateTickOutcome outcome = SimulateCandidateTick(state, fixture.tick, stages, fixture.slot.Work());
        EXPECT_EQ(outcome.status, CandidateTickStatus::StageFailed) << c.failAt;
        EXPECT_EQ(outcome.detail, static_cast<u32>(c.stage)) << c.failAt;
        if (c.calls != nullptr) {
            EXPECT_EQ(stages.calls, c.calls);
        } else {
            EXPECT_EQ(stages.calls.back(), 'A');
        }
        EXPECT_EQ(state.controlCursor, fixture.state->controlCursor);
    }
}

TEST(CandidateSimulationTick, ADetectionThatCannotListTheContactsStopsTheTickWithItsStatus)
{
    dodo::simulation::DeterministicExecutionScope scope;
    Fixture fixture;
    // A car shape of a kind the car's model never builds cannot be placed.
    fixture.slot.shapes.front().surfaceType = static_cast<u32>(GmSurf::EGmSurfType::Polygon);
    RecordingStages stages;
    const CandidateTickOutcome outcome = SimulateCandidateTick(*fixture.state, fixture.tick, stages, fixture.slot.Work());
    EXPECT_EQ(outcome.status, CandidateTickStatus::CollisionFailed);
    EXPECT_EQ(outcome.detail, static_cast<u32>(cuda::collision::Status::UnsupportedGeometry));
    EXPECT_EQ(stages.calls, "F");
}

// Race lines met in a response are judged right after it, in the order met,
// so the next substep sees what a passed line changed.
TEST(CandidateSimulationTick, JudgesTheRaceLinesMetInTheStepAndMovesTheSpawnToAPassedCheckpoint)
{
    dodo::simulation::DeterministicExecutionScope scope;
    Fixture fixture;
    CudaCandidateState& state = *fixture.state;
    // Fast enough for more than one substep.
    state.body.current.linearSpeed = {0.0f, 0.0f, 97.3f};
    ASSERT_FALSE(state.race.progress.raceCompleted);
    state.vehicle.controls.forcedLowSpeedFriction = true;
    const GmIso4 previousSpawn = state.race.player.currentSpawnLocation;
    const u32 freewheelClears = state.race.progress.freewheelClearCount;

    CandidateRaceContact checkpoint;
    checkpoint.role = BlockRaceRole::Checkpoint;
    checkpoint.blockId = 41;
    checkpoint.hasSlot = true;
    checkpoint.slot = 0;
    checkpoint.hasSpawn = true;
    checkpoint.spawnAtCar = true;
    checkpoint.clearsFreewheel = true;
    checkpoint.spawn.SetIdentity();
    checkpoint.spawn.translation = {12.0f, 3.0f, -7.5f};
    // The same line met again in the tick is no second pass.
    CandidateRaceContact again = checkpoint;
    again.spawn.translation = {99.0f, 0.0f, 0.0f};

    RecordingStages stages;
    stages.raceContacts = {checkpoint, again};
    ASSERT_EQ(SimulateCandidateTick(state, fixture.tick, stages, fixture.slot.Work()).status,
              CandidateTickStatus::Success);
    EXPECT_TRUE(gpu_kernels_test::SameBytes(state.race.player.currentSpawnLocation, checkpoint.spawn));
    EXPECT_TRUE(gpu_kernels_test::SameBytes(state.race.player.previousSpawnLocation, previousSpawn));
    EXPECT_EQ(state.race.lastAcceptedSpawnLocation.present, 1);
    EXPECT_EQ(state.race.preparedEventTimeMs, fixture.tick.timeMs);
    EXPECT_FALSE(state.vehicle.controls.forcedLowSpeedFriction);
    EXPECT_EQ(state.race.progress.freewheelClearCount, freewheelClears + 1);
    ASSERT_GT(stages.freewheelAtForces.size(), 1u);
    EXPECT_TRUE(stages.freewheelAtForces[0]);
    EXPECT_FALSE(stages.freewheelAtForces[1]);

    // More lines than the queue holds fail the candidate rather than lose one.
    CudaCandidateState crowded = *fixture.state;
    RecordingStages many;
    many.raceContacts.assign(CandidateRaceContactCapacity + 1, checkpoint);
    EXPECT_EQ(SimulateCandidateTick(crowded, fixture.tick, many, fixture.slot.Work()).status,
              CandidateTickStatus::RaceContactOverflow);
}

}  // namespace candidate_simulation_tick_test

namespace candidate_simulation_tick_test {


struct Comparison {
    u32 ticks = 0;
    u32 equalTicks = 0;
    // Ticks that completed the race, whose finish time the reference
    // estimates within the tick and the kernels leave to their refinement.
    u32 finishTicks = 0;
    // Respawns the kernels' ticks carried out.
    u32 respawns = 0;
    std::optional<std::pair<std::size_t, std::string>> firstDifference;
    std::string fieldsAtFirstDifference;
};

// The replacement queue's slots past its count are no state: the encoder
// writes them as zeros, the kernels leave what an earlier substep put there.
void ClearUnusedReplacementSlots(CudaCandidateState& state)
{
    auto clear = [](auto& queue) {
        for (u32 i = queue.count; i < queue.capacity; ++i) {
            queue.values[i] = {};
        }
    };
    clear(state.body.collisionReplacements);
    clear(state.collisionReplacementOverflow);
}

// Each tick of the plan from `first` on (the run's very first by default),
// from the reference's state before it, set against the reference's state
// after it.
template <typename Stages>
Comparison CompareWithTheReference(gametest::PreparedReplayRun& run, const std::vector<ReplayControlTick>& ticks,
                                   Stages& stages, CandidateTickSlot slot, std::size_t first = 0)
{
    Comparison comparison;
    EXPECT_EQ(run.session->StartIncremental(run.definition, ticks.front(), run.validationSeed),
              ReplaySimulationRunResult::Success);
    if (first > 0) {
        run.session->AdvanceIncremental(ticks, 0, first);
    }
    // Each tick starts from the reference's record of the tick before: the
    // record encoded after one tick is the next tick's start.
    std::unique_ptr<CudaCandidateState> state = gpu_kernels_test::EncodedCandidate(*run.session, run.validationSeed, first);
    EXPECT_NE(state, nullptr) << "tick " << first;
    for (std::size_t t = first; t < ticks.size() && state != nullptr; ++t) {
        const CandidateTickOutcome outcome = SimulateCandidateTick(*state, FlattenCudaControlTick(ticks[t]), stages, slot.Work());
        EXPECT_EQ(outcome.status, CandidateTickStatus::Success) << "tick " << t << ", detail " << outcome.detail;
        comparison.respawns += outcome.respawns;
        EXPECT_EQ(run.session->AdvanceIncremental(ticks, t, 1).result, ReplaySimulationRunResult::Success);
        std::unique_ptr<CudaCandidateState> expected =
            gpu_kernels_test::EncodedCandidate(*run.session, run.validationSeed, t + 1);
        EXPECT_NE(expected, nullptr) << "tick " << t;
        if (expected == nullptr || ::testing::Test::HasFailure()) {
            break;
        }
        ++comparison.ticks;
        if (expected->race.progress.raceCompleted && expected->finishTime.present != 0 &&
            state->finishTime.present == 0) {
            ++comparison.finishTicks;
            state->finishTime = expected->finishTime;
        }
        ClearUnusedReplacementSlots(*state);
        ClearUnusedReplacementSlots(*expected);
        const std::optional<std::string> field = FirstDifferingField(*state, *expected);
        if (!field) {
            ++comparison.equalTicks;
        } else if (!comparison.firstDifference) {
            comparison.firstDifference.emplace(t, *field);
            comparison.fieldsAtFirstDifference = gpu_kernels_test::DifferingFields(*state, *expected);
        }
        state = std::move(expected);
    }
    return comparison;
}

template <typename Stages>
Comparison CompareWithTheReference(gametest::PreparedReplayRun& run, const std::vector<ReplayControlTick>& ticks,
                                   Stages& stages, const gametest::SyntheticMap& map = gametest::SmallCircuit())
{
    return CompareWithTheReference(run, ticks, stages, SlotFor(run, map));
}

// Bit for bit, or a failure naming the first tick and field that differ.
void ExpectTheReferencesStates(const Comparison& comparison, const std::string& what)
{
    if (comparison.firstDifference) {
        const std::string report = what + ": " + std::to_string(comparison.equalTicks) + " of " +
                                   std::to_string(comparison.ticks) + " ticks equal; the first to differ is tick " +
                                   std::to_string(comparison.firstDifference->first) + ", in " +
                                   comparison.firstDifference->second + " (all differing: " +
                                   comparison.fieldsAtFirstDifference + ")";
        ::testing::Test::RecordProperty("first_difference", report);
        ADD_FAILURE() << report;
    }
}

// A second session of the same replay, started, that the reference-backed
// stages restore each record into.
struct StageSession {
    gametest::PreparedReplayRun run;

    gpu_kernels_test::ReferenceBackedStages Stages()
    {
        EXPECT_EQ(run.session->StartIncremental(run.definition, run.plan.ticks.front(), run.validationSeed),
                  ReplaySimulationRunResult::Success);
        auto& runtime = const_cast<ReplaySimulationRuntime&>(*run.session->Runtime());
        return {*run.session, runtime};
    }
};

// The tick's own part, with the reference's forces, response and handlers
// after the contacts as its stages, is the reference tick bit for bit.
TEST(CandidateSimulationTick, WithTheReferencesOwnPiecesEveryTickOfTheReplaysIsTheReferences)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const struct {
        const char* name;
        gametest::SyntheticMap map;
        gametest::SyntheticDrive drive;
        u32 finishes;
    } replays[] = {
        {"the straight run", gametest::SmallCircuit(), gametest::StraightDrive(), 1},
        {"the turning run", gametest::TurningCircuit(), gametest::TurningDrive(), 1},
        {"the respawning run", gametest::TurningCircuit(), gametest::RespawningDrive(), 0},
    };
    for (const auto& replay : replays) {
        gametest::PreparedReplayRun run = Prepared(replay.map, replay.drive);
        StageSession stageSession{Prepared(replay.map, replay.drive)};
        gpu_kernels_test::ReferenceBackedStages stages = stageSession.Stages();
        const Comparison comparison = CompareWithTheReference(run, run.plan.ticks, stages, replay.map);
        EXPECT_FALSE(stages.failed) << replay.name;
        EXPECT_GT(comparison.ticks, 200u) << replay.name;
        EXPECT_EQ(comparison.finishTicks, replay.finishes) << replay.name;
        ExpectTheReferencesStates(comparison, replay.name);
    }
}

using gpu_kernels_test::RandomPlan;


}  // namespace candidate_simulation_tick_test

namespace candidate_simulation_tick_test {

// The kernels' own force pass and after-contact handlers in the tick, with
// the reference's response between them: what is merged of the car's pieces,
// set against the reference in the tick's order, bit for bit.
struct KernelForcesStages {
    gpu_kernels_test::ReferenceBackedStages& reference;
    const CarForceFacts& facts;
    bool failed = false;

    bool ComputeForces(CudaCandidateState& state, float h)
    {
        const CarForcesResult result = ComputeCarCorpusForces(state.vehicle, state.body, facts, h, state.world.tickTimeMs);
        failed |= result != CarForcesResult::Success;
        return result == CarForcesResult::Success;
    }
    bool RespondToContacts(CudaCandidateState& state, const cuda::collision::CudaCollision* contacts, u32 count,
                           CandidateRaceContactQueue& queue)
    {
        return reference.RespondToContacts(state, contacts, count, queue);
    }
    bool AfterContacts(CudaCandidateState& state)
    {
        CarAfterContacts(state.vehicle, state.body, facts.vehicle.materials);
        return true;
    }
};


TEST(CandidateSimulationTick, WithTheKernelsForcesAndTheReferencesResponseEveryTickIsTheReferences)
{
    dodo::simulation::DeterministicExecutionScope scope;
    gametest::PreparedReplayRun run = Prepared();
    StageSession stageSession{Prepared()};
    gpu_kernels_test::ReferenceBackedStages reference = stageSession.Stages();
    CudaHostStaticConfiguration configuration;
    ASSERT_EQ(BuildCudaHostStaticConfiguration(run.definition, &configuration),
              CudaStaticConfigurationBuildResult::Success);
    const CarForceFacts facts = gpu_kernels_test::ForceFactsOf(configuration);
    KernelForcesStages stages{reference, facts};
    const Comparison comparison = CompareWithTheReference(run, run.plan.ticks, stages);
    EXPECT_FALSE(stages.failed);
    EXPECT_FALSE(reference.failed);
    EXPECT_GT(comparison.ticks, 200u);
    EXPECT_EQ(comparison.finishTicks, 1u);
    ExpectTheReferencesStates(comparison, "the synthetic replay, kernel forces");
}

}  // namespace candidate_simulation_tick_test

namespace candidate_simulation_tick_test {

// Every random plan's every tick equal, or a failure naming the first
// plan, tick and field that differ.
// Plans are drawn from one stream, so a block of them (from firstPlan on)
// is the same plans whichever block runs them.
template <typename Stages>
void ExpectRandomPlansEqualTheReference(gametest::PreparedReplayRun& run, Stages& stages, bool& stagesFailed,
                                        int plans, const char* what, const CandidateTickSlot* slot = nullptr,
                                        int firstPlan = 0)
{
    Draw draw{std::mt19937(59)};
    const std::size_t first = gpu_kernels_test::FirstPlainTick(run.plan.ticks);
    for (int plan = 0; plan < firstPlan + plans; ++plan) {
        const std::vector<ReplayControlTick> ticks = RandomPlan(run.plan.ticks, first, draw);
        if (plan < firstPlan) {
            continue;
        }
        const Comparison comparison = slot != nullptr ? CompareWithTheReference(run, ticks, stages, *slot)
                                                      : CompareWithTheReference(run, ticks, stages);
        ASSERT_FALSE(stagesFailed) << what << ", plan " << plan;
        ASSERT_FALSE(::testing::Test::HasFailure()) << what << ", plan " << plan;
        ASSERT_FALSE(comparison.firstDifference.has_value())
            << what << ": plan " << plan << ", tick " << comparison.firstDifference->first << ", field "
            << comparison.firstDifference->second << " (all differing: " << comparison.fieldsAtFirstDifference << ")";
    }
}

// Random plans on the reference's own pieces: the tick's part is the
// reference's whatever the driver does (a hundred, since every reference
// stage goes through a decode and a restore); then the kernels' force pass
// and after-contact handlers with the reference's response.
TEST(CandidateSimulationTick, RandomInputPlansAreTheReferencesTickForTick)
{
    dodo::simulation::DeterministicExecutionScope scope;
    gametest::PreparedReplayRun run = Prepared();
    StageSession stageSession{Prepared()};
    gpu_kernels_test::ReferenceBackedStages reference = stageSession.Stages();
    ExpectRandomPlansEqualTheReference(run, reference, reference.failed, 100, "the reference's pieces");

    CudaHostStaticConfiguration configuration;
    ASSERT_EQ(BuildCudaHostStaticConfiguration(run.definition, &configuration),
              CudaStaticConfigurationBuildResult::Success);
    const CarForceFacts facts = gpu_kernels_test::ForceFactsOf(configuration);
    KernelForcesStages kernel{reference, facts};
    ExpectRandomPlansEqualTheReference(run, kernel, kernel.failed, 200, "the kernels' forces");
    EXPECT_FALSE(reference.failed);
}

}  // namespace candidate_simulation_tick_test

namespace candidate_simulation_tick_test {

// Every piece the kernels' own, with a note of any stage that could not go on.
struct KernelStages {
    CandidateTickStages pieces;
    bool failed = false;

    bool ComputeForces(CudaCandidateState& state, float h) { return Note(pieces.ComputeForces(state, h)); }
    bool RespondToContacts(CudaCandidateState& state, const cuda::collision::CudaCollision* contacts, u32 count,
                           CandidateRaceContactQueue& queue)
    {
        return Note(pieces.RespondToContacts(state, contacts, count, queue));
    }
    bool AfterContacts(CudaCandidateState& state) { return Note(pieces.AfterContacts(state)); }

    bool Note(bool ok)
    {
        failed |= !ok;
        return ok;
    }
};

KernelStages KernelStagesOver(const CarForceFacts& facts, const CandidateTickSlot& slot)
{
    return {{facts, slot.shapes.data(), {slot.scene.surfaces.data(), slot.scene.actors.data(), slot.scene.materials.data()}}};
}

// The scene as a GPU session flattens its own map, whose blocks carry the
// numbers the race lines are judged by; none where the build makes no GPU
// sessions.
std::optional<CandidateTickSlot> SessionSlot(const CudaHostStaticConfiguration& configuration,
                                             const gametest::SyntheticMap& map = gametest::SmallCircuit())
{
    std::string failure;
    std::optional<gametest::PreparedReplayRun> gpu = gametest::PrepareReplayRun(
        Game(), gametest::SyntheticReplayBytes(map), &failure, vantorel::SimulationBackend::Cuda);
    const CudaHostScene* scene = gpu ? ReplaySimulationInternals::HostScene(*gpu->session) : nullptr;
#if VANTOREL_WITH_CUDA
    EXPECT_NE(scene, nullptr) << failure;
#endif
    if (scene == nullptr) {
        return std::nullopt;
    }
    return CandidateTickSlot(*scene, gpu_kernels_test::ShapesInTraversalOrder(configuration.collisionShapes),
                             configuration.tuning);
}

// The kernels' own stages over a GPU session of a run's map, with the
// configuration and the force facts they read.
class KernelWholeTick : public ::testing::Test {
protected:
    void SetUp() override
    {
#if !VANTOREL_WITH_CUDA
        GTEST_SKIP() << "this build makes no GPU sessions";
#endif
    }

    void OpenSession(const gametest::PreparedReplayRun& run,
                     const gametest::SyntheticMap& map = gametest::SmallCircuit())
    {
        stages.reset();
        slot.reset();
        facts.reset();
        ASSERT_EQ(BuildCudaHostStaticConfiguration(run.definition, &configuration),
                  CudaStaticConfigurationBuildResult::Success);
        facts.emplace(gpu_kernels_test::ForceFactsOf(configuration));
        slot = SessionSlot(configuration, map);
        ASSERT_TRUE(slot.has_value());
        stages.emplace(KernelStagesOver(*facts, *slot));
    }
    Comparison Compare(gametest::PreparedReplayRun& run, const std::vector<ReplayControlTick>& ticks)
    {
        return CompareWithTheReference(run, ticks, *stages, *slot);
    }
    void ExpectRandomPlans(gametest::PreparedReplayRun& run, int plans, const char* what, int firstPlan = 0)
    {
        ExpectRandomPlansEqualTheReference(run, *stages, stages->failed, plans, what, &*slot, firstPlan);
    }

    CudaHostStaticConfiguration configuration;
    std::optional<CarForceFacts> facts;
    std::optional<CandidateTickSlot> slot;
    std::optional<KernelStages> stages;
};

// The kernels' whole tick, every piece their own, is the reference's on
// every tick of the replays from the run's very first on, its start, its
// respawns and its finish included, and on a few thousand random plans.
TEST_F(KernelWholeTick, TheKernelsWholeTickIsTheReferencesTickForTick)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const struct {
        const char* name;
        gametest::SyntheticMap map;
        gametest::SyntheticDrive drive;
        u32 finishes;
        u32 respawns;
    } replays[] = {
        {"the straight run", gametest::SmallCircuit(), gametest::StraightDrive(), 1, 0},
        {"the turning run", gametest::TurningCircuit(), gametest::TurningDrive(), 1, 0},
        {"the respawning run", gametest::TurningCircuit(), gametest::RespawningDrive(), 0, 2},
    };
    for (const auto& replay : replays) {
        SCOPED_TRACE(replay.name);
        gametest::PreparedReplayRun run = Prepared(replay.map, replay.drive);
        ASSERT_NO_FATAL_FAILURE(OpenSession(run, replay.map));
        const Comparison comparison = Compare(run, run.plan.ticks);
        EXPECT_EQ(comparison.finishTicks, replay.finishes);
        EXPECT_EQ(comparison.respawns, replay.respawns);
        EXPECT_FALSE(stages->failed);
        EXPECT_EQ(comparison.ticks, run.plan.ticks.size());
        EXPECT_GT(stages->pieces.raceLineContacts, 0u);
        ExpectTheReferencesStates(comparison, std::string("the kernels' whole tick, ") + replay.name);
    }
}

// The plan as a stunts run has it: every tick enables the stunt rules with
// the run's time limit.
std::vector<ReplayControlTick> StuntsPlan(std::vector<ReplayControlTick> ticks, u32 timeLimitMs)
{
    for (ReplayControlTick& tick : ticks) {
        tick.actions.enableStuntsSimulation = true;
        tick.actions.stuntsTimeLimitMs = timeLimitMs;
    }
    return ticks;
}

// The stunt rules after each step: the full throttle that drops off the
// turning circuit's first turn scores a jump (and pays for two respawns
// after it), the respawning drive flies and respawns, and all pass the time
// limit, tick for tick.
TEST_F(KernelWholeTick, StuntRunsAreTheReferencesTickForTick)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const struct {
        const char* name;
        gametest::SyntheticDrive drive;
        // Ticks of the plan that respawn besides the drive's own.
        std::vector<std::size_t> respawnTicks;
        u32 respawns;
    } drives[] = {
        {"the drop off the first turn", gametest::StraightDrive(), {}, 0},
        {"the drop and two respawns", gametest::StraightDrive(), {900, 960}, 2},
        {"the respawning drive", gametest::RespawningDrive(), {}, 2},
    };
    for (const auto& drive : drives) {
        SCOPED_TRACE(drive.name);
        const gametest::SyntheticMap map = gametest::TurningCircuit();
        gametest::PreparedReplayRun run = Prepared(map, drive.drive);
        std::vector<ReplayControlTick> ticks = StuntsPlan(run.plan.ticks, 4000);
        for (const std::size_t t : drive.respawnTicks) {
            ASSERT_LT(t, ticks.size());
            ticks[t].actions.respawnAtCheckpointCount = 1;
        }
        ASSERT_NO_FATAL_FAILURE(OpenSession(run, map));
        const Comparison comparison = Compare(run, ticks);
        EXPECT_FALSE(stages->failed);
        EXPECT_EQ(comparison.ticks, ticks.size());
        EXPECT_EQ(comparison.respawns, drive.respawns);
        ExpectTheReferencesStates(comparison, std::string("stunts, ") + drive.name);
        const std::unique_ptr<CudaCandidateState> last =
            gpu_kernels_test::EncodedCandidate(*run.session, run.validationSeed, ticks.size());
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->stuntsEnabled, 1);
        EXPECT_EQ(last->stunts.stuntScoreAtTimeLimit.present, 1);
        if (drive.drive.raceTimeMs == gametest::SyntheticDriveRaceTimeMs) {
            EXPECT_GT(last->stuntEvents.count, 0u);
        }
    }
}

// A search candidate's tick on the stunts map: its step record, with stunt
// records of its own that keep only the number of the stunts scored, from
// the first tick a step record takes on, each tick from the reference's
// state before it. The last stunt records are left in `last`.
Comparison CompareStepRecordsWithTheReference(gametest::PreparedReplayRun& run,
                                              const std::vector<ReplayControlTick>& ticks, CandidateTickStages& stages,
                                              CandidateTickSlot& slot, std::size_t first,
                                              cuda_search_detail::SearchCandidateStunts& last)
{
    Comparison comparison;
    EXPECT_EQ(run.session->StartIncremental(run.definition, ticks.front(), run.validationSeed),
              ReplaySimulationRunResult::Success);
    run.session->AdvanceIncremental(ticks, 0, first);
    std::unique_ptr<CudaCandidateState> expected = gpu_kernels_test::EncodedCandidate(*run.session, run.validationSeed, first);
    auto step = std::make_unique<CandidateStepState>();
    for (std::size_t t = first; t < ticks.size() && expected != nullptr; ++t) {
        static_cast<CudaCandidatePhysicsState&>(*step) = *expected;
        step->collisionReplacementOverflow = expected->collisionReplacementOverflow;
        last = {expected->stunts, expected->stuntEvents.count};
        CandidateTickWork work = slot.Work();
        work.tuning = nullptr;
        work.stunts = {&last.run, &last.scoredCount, nullptr};
        const CandidateTickOutcome outcome = SimulateCandidateTick(*step, FlattenCudaControlTick(ticks[t]), stages, work);
        EXPECT_EQ(outcome.status, CandidateTickStatus::Success) << "tick " << t << ", detail " << outcome.detail;
        EXPECT_EQ(run.session->AdvanceIncremental(ticks, t, 1).result, ReplaySimulationRunResult::Success);
        std::unique_ptr<CudaCandidateState> next = gpu_kernels_test::EncodedCandidate(*run.session, run.validationSeed, t + 1);
        EXPECT_NE(next, nullptr) << "tick " << t;
        if (next == nullptr || ::testing::Test::HasFailure()) {
            break;
        }
        ++comparison.ticks;
        auto actual = std::make_unique<CudaCandidateState>(*next);
        static_cast<CudaCandidatePhysicsState&>(*actual) = *step;
        actual->collisionReplacementOverflow = step->collisionReplacementOverflow;
        actual->stunts = last.run;
        EXPECT_EQ(last.scoredCount, next->stuntEvents.count) << "tick " << t;
        if (next->race.progress.raceCompleted && next->finishTime.present != 0 && actual->finishTime.present == 0) {
            ++comparison.finishTicks;
            actual->finishTime = next->finishTime;
        }
        ClearUnusedReplacementSlots(*actual);
        ClearUnusedReplacementSlots(*next);
        const std::optional<std::string> field = FirstDifferingField(*actual, *next);
        if (!field) {
            ++comparison.equalTicks;
        } else if (!comparison.firstDifference) {
            comparison.firstDifference.emplace(t, *field);
            comparison.fieldsAtFirstDifference = gpu_kernels_test::DifferingFields(*actual, *next);
        }
        expected = std::move(next);
    }
    return comparison;
}

// The drive over the stunts map's jump, and random plans on the map, as
// search candidates step them, tick for tick: the jump scores its points in
// the candidate's own stunt records as in the reference's race.
TEST(CandidateSimulationTick, AStepRecordWithItsOwnStuntRecordsIsTheReferencesTickForTick)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const gametest::SyntheticMap map = gametest::StuntsCircuit();
    gametest::PreparedReplayRun run = Prepared(map, gametest::StuntsDrive());
    CudaHostStaticConfiguration configuration;
    ASSERT_EQ(BuildCudaHostStaticConfiguration(run.definition, &configuration),
              CudaStaticConfigurationBuildResult::Success);
    const CarForceFacts facts = gpu_kernels_test::ForceFactsOf(configuration);
    std::optional<CandidateTickSlot> slot = SessionSlot(configuration, map);
    if (!slot) {
        GTEST_SKIP() << "this build makes no GPU sessions";
    }
    CandidateTickStages stages = KernelStagesOver(facts, *slot).pieces;
    const std::size_t first = gpu_kernels_test::FirstPlainTick(run.plan.ticks);
    ASSERT_LT(first, run.plan.ticks.size());

    cuda_search_detail::SearchCandidateStunts last;
    const Comparison drive = CompareStepRecordsWithTheReference(run, run.plan.ticks, stages, *slot, first, last);
    EXPECT_EQ(drive.ticks, run.plan.ticks.size() - first);
    EXPECT_EQ(drive.finishTicks, 1u);
    EXPECT_EQ(last.run.stuntsScore, gametest::StuntsDriveScore);
    EXPECT_GT(last.scoredCount, 0u);
    ExpectTheReferencesStates(drive, "the drive over the jump");

    // Drawn from the coast up the ramp on, so that the plans fly.
    std::size_t coast = first;
    while (coast < run.plan.ticks.size() && run.plan.ticks[coast].timeMs < run.plan.ticks[first].timeMs + 3000) {
        ++coast;
    }
    Draw draw{std::mt19937(71)};
    for (int plan = 0; plan < 12; ++plan) {
        const std::vector<ReplayControlTick> ticks = gpu_kernels_test::RandomPlan(run.plan.ticks, coast, draw);
        const Comparison comparison = CompareStepRecordsWithTheReference(run, ticks, stages, *slot, coast, last);
        ASSERT_FALSE(::testing::Test::HasFailure()) << "plan " << plan;
        ASSERT_FALSE(comparison.firstDifference.has_value())
            << "plan " << plan << ", tick " << comparison.firstDifference->first << ", field "
            << comparison.firstDifference->second << " (all differing: " << comparison.fieldsAtFirstDifference << ")";
    }
}

// A tick without the car's force callbacks runs without the car's own
// forces, without its handlers after the contacts and without the zone's
// force fields (gravity among them): stretches of such ticks before and
// after the start, with a ball field besides gravity, tick for tick.
TEST_F(KernelWholeTick, TicksWithoutTheCarsForceCallbacksAreTheReferences)
{
    dodo::simulation::DeterministicExecutionScope scope;
    gametest::PreparedReplayRun run = Prepared();
    run.definition.environment.forceFields.push_back(ReplayBallForceFieldDefinition{{112.0f, 17.0f, 80.0f}, 12.0f, 40.0f});
    std::vector<ReplayControlTick> ticks = run.plan.ticks;
    for (std::size_t t = 0; t < ticks.size(); ++t) {
        ticks[t].actions.suppressVehicleForceCallbacks = t < 40 || (t >= 300 && t < 420) || (t >= 600 && t < 640);
    }
    ASSERT_NO_FATAL_FAILURE(OpenSession(run));
    ASSERT_EQ(configuration.forceFields.size(), 2u);
    const Comparison comparison = Compare(run, ticks);
    EXPECT_FALSE(stages->failed);
    EXPECT_EQ(comparison.ticks, ticks.size());
    ExpectTheReferencesStates(comparison, "ticks without the car's force callbacks");
}

// Two thousand random plans, in blocks that the test shards can spread.
constexpr int kWholeTickPlanBlocks = 8;
constexpr int kWholeTickPlansPerBlock = 250;

class KernelsWholeTickOnRandomPlans : public KernelWholeTick, public ::testing::WithParamInterface<int> {};

TEST_P(KernelsWholeTickOnRandomPlans, EveryTickIsTheReferences)
{
    dodo::simulation::DeterministicExecutionScope scope;
    gametest::PreparedReplayRun run = Prepared();
    ASSERT_NO_FATAL_FAILURE(OpenSession(run));
    ExpectRandomPlans(run, kWholeTickPlansPerBlock, "the kernels' whole tick", GetParam() * kWholeTickPlansPerBlock);
}

INSTANTIATE_TEST_SUITE_P(Blocks, KernelsWholeTickOnRandomPlans, ::testing::Range(0, kWholeTickPlanBlocks));

}  // namespace candidate_simulation_tick_test

namespace candidate_simulation_tick_test {

// A contact's actor read as the race's checkpoint handler reads its block.
TEST(CandidateRaceContacts, AnActorsRaceLineIsReadAsTheCheckpointHandlerReadsItsBlock)
{
    CudaDynamicBodyState body;
    body.current.rotation.SetIdentity();
    body.current.position = {4.0f, 5.0f, 6.0f};
    GmIso4 stored;
    stored.SetIdentity();
    stored.translation = {-1.0f, 0.0f, 2.0f};
    const auto actor = [&](u32 role, u32 slot, bool atCar, bool hasSpawn) {
        CudaSceneActor a;
        a.hasCheckpoint = 1;
        a.checkpointRole = role;
        a.raceBlockId = 9;
        a.checkpointSlot = slot;
        a.respawnUsesCurrentTransform = atCar ? 1 : 0;
        a.hasCheckpointSpawn = hasSpawn ? 1 : 0;
        a.checkpointSpawn = stored;
        return a;
    };
    const u32 checkpoint = static_cast<u32>(BlockRaceRole::Checkpoint);
    const u32 finish = static_cast<u32>(BlockRaceRole::FinishLine);
    CandidateRaceContact line;

    EXPECT_FALSE(RaceLineContactOf(CudaSceneActor{}, body, line));

    ASSERT_TRUE(RaceLineContactOf(actor(checkpoint, 2, false, true), body, line));
    EXPECT_EQ(line.role, BlockRaceRole::Checkpoint);
    EXPECT_EQ(line.blockId, 9u);
    EXPECT_TRUE(line.hasSlot);
    EXPECT_EQ(line.slot, 2u);
    EXPECT_TRUE(line.hasSpawn);
    EXPECT_FALSE(line.spawnAtCar);
    EXPECT_TRUE(gpu_kernels_test::SameBytes(line.spawn, stored));

    // Only a checkpoint has a slot; a line without a stored spawn moves none.
    ASSERT_TRUE(RaceLineContactOf(actor(finish, 2, false, false), body, line));
    EXPECT_FALSE(line.hasSlot);
    EXPECT_FALSE(line.hasSpawn);
    ASSERT_TRUE(RaceLineContactOf(actor(checkpoint, CudaNoIndex, false, true), body, line));
    EXPECT_FALSE(line.hasSlot);

    // At the car's place, releasing a forced freewheel.
    ASSERT_TRUE(RaceLineContactOf(actor(checkpoint, 0, true, true), body, line));
    EXPECT_TRUE(line.spawnAtCar && line.clearsFreewheel && line.hasSpawn);
    EXPECT_TRUE(gpu_kernels_test::SameBytes(line.spawn.translation, body.current.position));
}

}  // namespace candidate_simulation_tick_test

namespace candidate_simulation_tick_test {

// The tick's first force pass run by both sides on the same record; the
// tick stops there.
struct FirstForcePass {
    gpu_kernels_test::ReferenceBackedStages& reference;
    const CarForceFacts& facts;
    u32 bumps = 0;
    std::optional<std::string> differingFields = std::nullopt;

    bool ComputeForces(CudaCandidateState& state, float h)
    {
        const auto kernel = std::make_unique<CudaCandidateState>(state);
        CudaVehicleState probe = state.vehicle;
        CreateFakeContacts(probe, state.body, facts.vehicle.materials, facts.fakeContactTexture,
                           [&](u32, const FakeGroundContact&) { ++bumps; });
        EXPECT_EQ(ComputeCarCorpusForces(kernel->vehicle, kernel->body, facts, h, kernel->world.tickTimeMs),
                  CarForcesResult::Success);
        EXPECT_TRUE(reference.ComputeForces(state, h));
        differingFields = gpu_kernels_test::DifferingFields(*kernel, state);
        return false;
    }
    bool RespondToContacts(CudaCandidateState&, const cuda::collision::CudaCollision*, u32, CandidateRaceContactQueue&)
    {
        return false;
    }
    bool AfterContacts(CudaCandidateState&) { return true; }
};

// A wheel on a bumpy ground material gets the texture's bump in its own
// contact handler during the force pass, which pushes the body: the state
// a random drive reached where the kernels once dropped the bump.
TEST(CandidateSimulationTick, TheForcePassHandsAGroundBumpToItsWheelAsTheReferenceDoes)
{
    dodo::simulation::DeterministicExecutionScope scope;
    gametest::PreparedReplayRun run = Prepared();
    StageSession stageSession{Prepared()};
    gpu_kernels_test::ReferenceBackedStages reference = stageSession.Stages();
    CudaHostStaticConfiguration configuration;
    ASSERT_EQ(BuildCudaHostStaticConfiguration(run.definition, &configuration),
              CudaStaticConfigurationBuildResult::Success);
    const CarForceFacts facts = gpu_kernels_test::ForceFactsOf(configuration);

    constexpr int BumpyPlan = 172;
    constexpr std::size_t BumpyTick = 897;
    Draw draw{std::mt19937(59)};
    const std::size_t first = gpu_kernels_test::FirstPlainTick(run.plan.ticks);
    std::vector<ReplayControlTick> ticks;
    for (int plan = 0; plan <= BumpyPlan; ++plan) {
        ticks = RandomPlan(run.plan.ticks, first, draw);
    }
    ASSERT_GT(ticks.size(), BumpyTick);
    ASSERT_EQ(run.session->StartIncremental(run.definition, ticks.front(), run.validationSeed),
              ReplaySimulationRunResult::Success);
    ASSERT_EQ(run.session->AdvanceIncremental(ticks, 1, BumpyTick - 1).result, ReplaySimulationRunResult::Success);
    const std::unique_ptr<CudaCandidateState> state =
        gpu_kernels_test::EncodedCandidate(*run.session, run.validationSeed, BumpyTick);
    ASSERT_NE(state, nullptr);

    FirstForcePass stages{reference, facts};
    CandidateTickSlot slot = SlotFor(run);
    SimulateCandidateTick(*state, FlattenCudaControlTick(ticks[BumpyTick]), stages, slot.Work());
    EXPECT_FALSE(reference.failed);
    ASSERT_GT(stages.bumps, 0u) << "the drive no longer reaches a bumpy ground";
    ASSERT_TRUE(stages.differingFields.has_value());
    EXPECT_EQ(*stages.differingFields, "");
}

}  // namespace candidate_simulation_tick_test

namespace candidate_simulation_tick_test {

// The standard and the lateral cars, which the kernels simulate through the
// engine's own force steps: every tick of each one's circuit from the run's
// first on, and random plans on it.
class LegacyHandlingWholeTick : public KernelWholeTick,
                                public ::testing::WithParamInterface<ReplayVehicleHandlingModel> {};

TEST_P(LegacyHandlingWholeTick, EveryTickOfTheCircuitAndOfRandomPlansIsTheReferences)
{
    dodo::simulation::DeterministicExecutionScope scope;
    const ReplayVehicleHandlingModel model = GetParam();
    const gametest::SyntheticMap map = gametest::CarCircuit(model);
    gametest::PreparedReplayRun run = Prepared(map, gametest::CarDrive(model));
    ASSERT_EQ(run.definition.vehicle.tuning.handlingModel, model);
    ASSERT_NO_FATAL_FAILURE(OpenSession(run, map));
    const Comparison comparison = Compare(run, run.plan.ticks);
    EXPECT_FALSE(stages->failed);
    EXPECT_EQ(comparison.ticks, run.plan.ticks.size());
    EXPECT_EQ(comparison.finishTicks, 1u);
    ExpectTheReferencesStates(comparison, "the circuit's drive");
    ExpectRandomPlans(run, 40, "random plans");
}

INSTANTIATE_TEST_SUITE_P(Models, LegacyHandlingWholeTick,
                         ::testing::Values(ReplayVehicleHandlingModel::Standard, ReplayVehicleHandlingModel::Lateral),
                         [](const ::testing::TestParamInfo<ReplayVehicleHandlingModel>& model) {
                             return gametest::CarOfModel(model.param).modelName;
                         });

struct HandlingModelRun {
    const char* name;
    gametest::SyntheticMap map;
    gametest::SyntheticDrive drive;
};

std::vector<HandlingModelRun> GearedDriveAndRadiusSteeringRuns()
{
    using Model = ReplayVehicleHandlingModel;
    gametest::SyntheticMap pool = gametest::PoolCircuit();
    pool.car = Model::GearedDrive;
    return {
        {"the geared drive's circuit", gametest::CarCircuit(Model::GearedDrive), gametest::CarDrive(Model::GearedDrive)},
        {"the geared drive through the pool", pool, gametest::CarDrive(Model::GearedDrive)},
        {"the radius steering's circuit", gametest::CarCircuit(Model::RadiusSteering),
         gametest::CarDrive(Model::RadiusSteering)},
    };
}

// The kernels' whole tick for the geared-drive and radius-steering cars:
// every tick of their circuits (the geared one through water as well), then
// random plans on each, where both pedals at once start burnouts and donuts.
TEST_F(KernelWholeTick, TheGearedDriveAndRadiusSteeringCarsAreTheReferencesTickForTick)
{
    dodo::simulation::DeterministicExecutionScope scope;
    for (const HandlingModelRun& replay : GearedDriveAndRadiusSteeringRuns()) {
        SCOPED_TRACE(replay.name);
        gametest::PreparedReplayRun run = Prepared(replay.map, replay.drive);
        ASSERT_NO_FATAL_FAILURE(OpenSession(run, replay.map));
        const Comparison comparison = Compare(run, run.plan.ticks);
        EXPECT_FALSE(stages->failed);
        EXPECT_EQ(comparison.ticks, run.plan.ticks.size());
        ExpectTheReferencesStates(comparison, std::string("the kernels' whole tick, ") + replay.name);
        ExpectRandomPlans(run, 60, replay.name);
    }
}

}  // namespace candidate_simulation_tick_test
