#include "simulation/gpu_kernels/CarForces.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/physics/world/PhysicsStepTiming.h"
#include "simulation/gpu_kernels/CandidateTickHarness.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "simulation/runtime/gpu/BuildCudaHostStaticConfiguration.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "support/installed_game/CarCircuits.h"
#include "support/installed_game/SyntheticReplayRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace car_forces_test {

using gpu_kernels_test::SameBytes;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Clone = ReplaySimulationRuntime::RuntimeClone;

// The session's facts as the kernels read them.
struct Facts {
    explicit Facts(const CudaHostStaticConfiguration& c)
        : configuration(c)
    {
        kernels::CarForceFacts& f = facts;
        f.vehicle.tuning = &configuration.tuning;
        f.vehicle.curveKeys = configuration.curveKeys.data();
        f.vehicle.materials = {configuration.materials.data(), static_cast<u32>(configuration.materials.size()),
                               configuration.materialIndexByNaturalId.data(),
                               static_cast<u32>(configuration.materialIndexByNaturalId.size())};
        f.transmissionValues = configuration.transmissionValues.data();
        f.water = kernels::MakeWaterZone(configuration.water, configuration.waterOccupancy.data(),
                                         configuration.waterPlaneIndices.data(),
                                         static_cast<u32>(configuration.waterPlaneIndices.size()),
                                         static_cast<u32>(configuration.waterPlanes.size()));
        if (!configuration.fakeContactTextureRgb.empty()) {
            f.fakeContactTexture = {configuration.fakeContactTextureRgb.data(), VehicleFakeContactTextureWidth,
                                    VehicleFakeContactTextureHeight};
        }
        f.forceFields = configuration.forceFields.data();
        f.forceFieldCount = static_cast<u32>(configuration.forceFields.size());
        f.zoneLinearDampingCoefficient = configuration.zoneLinearDampingCoefficient;
        f.zoneAngularDampingCoefficient = configuration.zoneAngularDampingCoefficient;
    }

    CudaHostStaticConfiguration configuration;
    kernels::CarForceFacts facts;
};

struct Tally {
    u32 passes = 0;
    u32 substeps = 0;
    u32 ticksWithSeveralSubsteps = 0;
    // Passes after which the water carries the car.
    u32 inWater = 0;
};

class ForcePasses {
public:
    // The session owns the runtime, which is no const object; each capture
    // puts it back as it was, and each restore is undone by the tick's end.
    ForcePasses(gametest::PreparedReplayRun& run, const Facts& facts)
        : run_(run), facts_(facts), runtime_(const_cast<ReplaySimulationRuntime&>(*run.session->Runtime()))
    {
    }

    // The runtime's state as a candidate's record holds it.
    std::unique_ptr<CudaCandidateState> Record(const Clone& state)
    {
        ReplaySimulationInstanceClone instance = *run_.session->CaptureRuntimeClone();
        instance.runtime = state;
        auto record = std::make_unique<CudaCandidateState>();
        EXPECT_EQ(EncodeCudaCandidateState(instance, run_.validationSeed, 0, 0, 0, record.get()),
                  CudaStateConversionResult::Success);
        return record;
    }

    void Restore(const Clone& state)
    {
        ASSERT_TRUE(runtime_.PrepareRuntimeCloneRestore(state));
        runtime_.RestoreRuntimeClone(state);
    }

    // The force pass over dt from the runtime's state, on both sides; the
    // car's record and body after it equal byte for byte.
    void Compare(const std::string& where, float dt, Tally& tally)
    {
        const std::optional<Clone> before = runtime_.CaptureRuntimeClone();
        const std::optional<Clone> expected = runtime_.CaptureForcePassReferenceForTesting(dt);
        ASSERT_TRUE(before && expected) << where;
        const std::unique_ptr<CudaCandidateState> actual = Record(*before);
        const std::unique_ptr<CudaCandidateState> reference = Record(*expected);
        const kernels::CarForcesResult result = kernels::ComputeCarCorpusForces(
            actual->vehicle, actual->body, facts_.facts, dt, before->world.tickTimeMs);
        ASSERT_EQ(result, kernels::CarForcesResult::Success) << where;
        ASSERT_TRUE(SameBytes(actual->body, reference->body)) << where;
        ASSERT_TRUE(SameBytes(actual->vehicle.wheels, reference->vehicle.wheels)) << where;
        ASSERT_TRUE(SameBytes(actual->vehicle, reference->vehicle)) << where;
        ++tally.passes;
        tally.inWater += reference->vehicle.controls.noGroundFrictionGuard ? 1 : 0;
    }

    // One tick's force passes as the step runs them for the car: none over
    // the whole tick, one per collision substep, each from where the
    // substeps before it left the body, with the remaining-time split of
    // the dynamic zone.
    void CompareTick(std::size_t index, Tally& tally)
    {
        const std::string where = "tick " + std::to_string(index);
        // The synthetic replays' ticks are 10 ms.
        const float dt = SecondsFromMwTimeForPhysicsStep2(10);
        const std::optional<Clone> start = runtime_.CaptureRuntimeClone();
        ASSERT_TRUE(start) << where;
        if (start->body.isDynamicActive) {
            const CHmsDyna::CHmsStateDyna& state = start->body.currentState;
            const u32 substeps = std::min(ComputeSubstepCount(state.linearSpeed.PhysicsStep2LinearSpeedLength(),
                                                              state.angularSpeed.PhysicsStep2AngularSpeedLength(), dt,
                                                              start->body.dynaParams.maxStepDistance),
                                          CHmsZoneDynamic_PhysicsStep2MaxSubsteps);
            float remaining = dt;
            const float split = substeps > 1 ? dt / Binary32::FromUnsignedInteger(substeps) : dt;
            for (u32 s = 1; s <= substeps; ++s) {
                const float h = s < substeps ? split : remaining;
                ASSERT_NO_FATAL_FAILURE(Compare(where + ", substep " + std::to_string(s), h, tally));
                const std::optional<Clone> after = runtime_.CaptureCollisionSubstepReferenceForTesting(h);
                ASSERT_TRUE(after) << where;
                ASSERT_NO_FATAL_FAILURE(Restore(*after));
                remaining = remaining - split;
                ++tally.substeps;
            }
            tally.ticksWithSeveralSubsteps += substeps > 1 ? 1 : 0;
        }
        ASSERT_NO_FATAL_FAILURE(Restore(*start));
    }

private:
    gametest::PreparedReplayRun& run_;
    const Facts& facts_;
    ReplaySimulationRuntime& runtime_;
};

// Over the drive's own plan, then over that many random plans drawn from it.
Tally CompareOverTheDrive(const gametest::SyntheticMap& map, const gametest::SyntheticDrive& drive,
                          u32 randomPlans = 0)
{
    Tally tally;
    const auto game = gametest::SyntheticInstalledGame::Create();
    std::string failure;
    std::optional<gametest::PreparedReplayRun> run =
        gametest::PrepareReplayRun(*game, gametest::SyntheticReplayBytes(map, drive), &failure);
    if (!run) {
        ADD_FAILURE() << failure;
        return tally;
    }
    dodo::simulation::DeterministicExecutionScope scope;
    CudaHostStaticConfiguration configuration;
    EXPECT_EQ(BuildCudaHostStaticConfiguration(run->definition, &configuration),
              CudaStaticConfigurationBuildResult::Success);
    const Facts facts(configuration);
    const std::vector<ReplayControlTick>& ticks = run->plan.ticks;
    EXPECT_EQ(run->session->StartIncremental(run->definition, ticks.front(), run->validationSeed),
              ReplaySimulationRunResult::Success);
    if (run->session->Runtime() == nullptr) {
        ADD_FAILURE() << "no runtime after the start";
        return tally;
    }
    gpu_kernels_test::Draw draw{std::mt19937(59)};
    for (u32 plan = 0; plan <= randomPlans; ++plan) {
        const std::vector<ReplayControlTick> planTicks =
            plan == 0 ? ticks : gpu_kernels_test::RandomPlan(ticks, gpu_kernels_test::FirstPlainTick(ticks), draw);
        if (plan > 0) {
            EXPECT_EQ(run->session->StartIncremental(run->definition, planTicks.front(), run->validationSeed),
                      ReplaySimulationRunResult::Success);
        }
        ForcePasses passes(*run, facts);
        for (std::size_t t = 1; t < planTicks.size(); ++t) {
            passes.CompareTick(t, tally);
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "plan " << plan;
                return tally;
            }
            run->session->AdvanceIncremental(planTicks, t, 1);
        }
    }
    return tally;
}

// Every force pass of the synthetic replays, the tick's and each
// substep's, from the reference's own states: the kernels' car and body
// after it are the reference's, byte for byte.
TEST(CarForces, EveryForcePassOfTheStraightRunEqualsTheReference)
{
    const Tally tally = CompareOverTheDrive(gametest::SmallCircuit(), gametest::StraightDrive());
    EXPECT_GT(tally.passes, 1000u);
    // Fast enough now and then to need several substeps.
    EXPECT_GT(tally.ticksWithSeveralSubsteps, 100u);
}

TEST(CarForces, EveryForcePassOfTheTurningRunEqualsTheReference)
{
    const Tally tally = CompareOverTheDrive(gametest::TurningCircuit(), gametest::TurningDrive());
    EXPECT_GT(tally.passes, 1000u);
}

// The geared-drive car on its circuit and through the pool's water, and
// the radius-steering car on its circuit, then random plans on each, where
// both pedals at once start burnouts and the brake starts drifts.
TEST(CarForces, EveryForcePassOfTheGearedDriveAndRadiusSteeringCircuitsEqualsTheReference)
{
    using Model = ReplayVehicleHandlingModel;
    gametest::SyntheticMap pool = gametest::PoolCircuit();
    pool.car = Model::GearedDrive;
    const struct {
        const char* name;
        gametest::SyntheticMap map;
        gametest::SyntheticDrive drive;
        bool inWater;
    } runs[] = {
        {"geared drive", gametest::CarCircuit(Model::GearedDrive), gametest::CarDrive(Model::GearedDrive), false},
        {"geared drive through the pool", pool, gametest::CarDrive(Model::GearedDrive), true},
        {"radius steering", gametest::CarCircuit(Model::RadiusSteering), gametest::CarDrive(Model::RadiusSteering),
         false},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        const Tally tally = CompareOverTheDrive(run.map, run.drive, 20);
        EXPECT_GT(tally.passes, 700u);
        EXPECT_EQ(tally.inWater > 10, run.inWater) << tally.inWater;
    }
}

}  // namespace car_forces_test
