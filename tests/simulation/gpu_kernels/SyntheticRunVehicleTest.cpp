/*
 * Plays a synthetic replay on the reference session and, after each tick, feeds the captured state
 * to two implementations of the car's update: the engine's own car and the GPU kernels called on
 * the host. The car gets the state by restoring the clone, the kernels through the encoded
 * candidate record. Each group of pieces starts again from that state, runs in the same order on
 * both sides and is then compared byte by byte, so a mismatch points at one group in one tick.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "simulation/gpu_kernels/KernelTestDraws.h"
#include "simulation/gpu_kernels/VehicleAfterContacts.h"
#include "simulation/gpu_kernels/VehicleFeedback.h"
#include "simulation/gpu_kernels/VehiclePowertrain.h"
#include "simulation/gpu_kernels/VehicleReferenceAccess.h"
#include "simulation/gpu_kernels/VehicleTurbo.h"
#include "simulation/gpu_kernels/VehicleWheels.h"
#include "simulation/runtime/gpu/BuildCudaHostStaticConfiguration.h"
#include "simulation/runtime/gpu/CudaCandidateStateConversion.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleMaterials.h"
#include "simulation/runtime/vehicle_assembly/ReplayVehicleTuningInstallation.h"
#include "support/installed_game/SyntheticReplayRun.h"
#include "support/vehicle/CarOnGroundScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace synthetic_run_vehicle_test {

using gpu_kernels_test::SameBytes;

using namespace vantorel::simulation;
namespace kernels = vantorel::simulation::gpu_kernels;
using Access = CudaVehicleCpuReferenceAccess;

// The synthetic game's replay run tick by tick on the reference backend: at
// every tick the car's state, as the candidate record carries it and as a
// reference car with the same tuning holds it, goes through the car's pieces
// on both sides. The synthetic car's handling is the slip response.
TEST(SyntheticRunVehicle, TheCarsPiecesOverTheSyntheticReplaysStatesEqualTheReferenceCar)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    std::string failure;
    auto run = gametest::PrepareReplayRun(*game, gametest::SyntheticReplayBytes(gametest::SmallCircuit()), &failure);
    ASSERT_TRUE(run.has_value()) << failure;
    // The scope lives until the end of the test, so the session, the reference car and the kernels
    // all compute inside it.
    dodo::simulation::DeterministicExecutionScope scope;
    CudaHostStaticConfiguration configuration;
    ASSERT_EQ(BuildCudaHostStaticConfiguration(run->definition, &configuration),
              CudaStaticConfigurationBuildResult::Success);
    ASSERT_EQ(configuration.tuning.handlingModel, static_cast<u32>(CSceneVehicleCarHandlingModel_SlipResponse));
    const std::vector<ReplayControlTick>& ticks = run->plan.ticks;
    // The session is started from the first tick before the loop, because AdvanceIncremental
    // continues a run that is already under way.
    ASSERT_EQ(run->session->StartIncremental(run->definition, ticks.front(), run->validationSeed),
              ReplaySimulationRunResult::Success);

    vehicletest::CarOnGroundScene scene;
    CSceneVehicleCar& car = scene.Car();
    ReplayVehicleTuningInstallation installation;
    // This car is separate from the session's. It takes its tuning and materials from the same run
    // definition that the GPU configuration was built from, so a difference in results can't come
    // from different parameters.
    installation.Install(run->definition.vehicle.tuning, scene.Tuning(), scene.Structure());
    ReplayVehicleMaterials materials;
    materials.Install(car, run->definition.vehicle.materials);
    const kernels::VehicleMaterialTables tables{configuration.materials.data(),
                                                static_cast<u32>(configuration.materials.size()),
                                                configuration.materialIndexByNaturalId.data(),
                                                static_cast<u32>(configuration.materialIndexByNaturalId.size())};
    CHmsDyna& dyna = *car.HmsItem()->CorpusAt(0)->Dynamics();
    // The reference car's state, with the run's body, as a candidate record.
    const auto recordOfCar = [&](const ReplaySimulationInstanceClone& tickState) {
        // The tick's instance is copied and just its car is replaced, so the body and the other
        // parts of the record stay those of the run.
        ReplaySimulationInstanceClone instance = tickState;
        instance.runtime.vehicle.car = car.CaptureRuntimeClone();
        auto out = std::make_unique<CudaCandidateState>();
        // A fatal assertion returns without a value, which a lambda that returns a record can't
        // do, so a failed encoding is reported with EXPECT here.
        EXPECT_EQ(EncodeCudaCandidateState(instance, 0, 0, 0, 0, out.get()), CudaStateConversionResult::Success);
        return out;
    };
    const CudaVehicleTuning& tuning = configuration.tuning;
    const CudaTuningCurveKey* keys = configuration.curveKeys.data();
    const float* gearTables = configuration.transmissionValues.data();
    const float dt = 0.01f;
    // One record serves the whole run. It is encoded anew on each tick, and the kernels below work
    // on copies of its vehicle, so it keeps the tick's starting state.
    auto record = std::make_unique<CudaCandidateState>();

    int touching = 0;
    for (std::size_t index = 0; index < ticks.size(); ++index) {
        // Advancing by one tick at a time makes the clone taken next the state right after tick
        // index.
        ASSERT_EQ(run->session->AdvanceIncremental(ticks, index, 1).result, ReplaySimulationRunResult::Success);
        const auto clone = run->session->CaptureRuntimeClone();
        ASSERT_NE(clone, nullptr);
        ASSERT_EQ(EncodeCudaCandidateState(*clone, 0, index, 0, clone->randomState, record.get()),
                  CudaStateConversionResult::Success);
        const CSceneVehicleCar::RuntimeClone& state = clone->runtime.vehicle.car;
        ASSERT_TRUE(car.CanRestoreRuntimeClone(state));
        // Each block below calls this and copies record->vehicle again. Without both resets,
        // changes made by one block would leak into the next, and the two sides would no longer
        // start from the tick's state.
        const auto restore = [&] { car.RestoreRuntimeClone(state); };

        // The engine.
        restore();
        CudaVehicleState vehicle = record->vehicle;
        // The engine state says which of the two gates is its input. The choice is made once here
        // and passed to both sides, so the integration is compared for the same input.
        const float input = state.engine.useLowSpeedGateB ? state.controls.lowSpeedGateB : state.controls.lowSpeedGateA;
        Access::EngineIntegrate(car, input, dt);
        kernels::IntegrateEngine(vehicle, tuning, gearTables, input, dt);
        ASSERT_TRUE(SameBytes(vehicle.engine, Access::Engine(car))) << "tick " << index;

        // Each wheel's visual update and suspension, and the steering slew.
        restore();
        vehicle = record->vehicle;
        const float forward = state.gearedDrive.localSpeed.z;
        // The speed's magnitude is used, so driving backwards gives the same denominator as
        // driving forwards: with a scale of 0.5 and a base of 1, both -20 and 20 give 11. Both
        // sides receive this one value.
        const float denominator =
            (forward < 0.0f ? -forward : forward) * tuning.visual.wheelSpeedScale + tuning.visual.wheelSpeedBase;
        for (u32 w = 0; w < vehicle.wheels.count; ++w) {
            CudaWheelState& wheel = vehicle.wheels.values[w];
            Access::UpdateWheelVisualState(car, Access::WheelAt(car, w), forward, dt, denominator);
            kernels::UpdateWheelVisualState(wheel, vehicle.controls, vehicle.gearedDrive, tuning, keys, forward, dt,
                                            denominator);
            // The suspension step follows the visual update of the same wheel on both sides. The
            // comparison comes after both steps, so it covers the wheel state they leave together.
            Access::WheelIntegrate(car, Access::WheelAt(car, w), dt);
            kernels::IntegrateSuspension(wheel, tuning, dt);
            ASSERT_TRUE(SameBytes(wheel.realTime, Access::WheelAt(car, w).realTimeState)) << "tick " << index;
            ASSERT_TRUE(SameBytes(wheel.currentPose, Access::WheelAt(car, w).surfaceHandler.CurrentPose()))
                << "tick " << index;
            // This counts touching wheels, not ticks, so one tick can add as many as the car has
            // wheels.
            touching += wheel.realTime.contactPresent ? 1 : 0;
        }
        // The steering slew comes after the wheel loop, so on both sides the wheels are updated
        // with the controls as the tick left them.
        Access::UpdateCurrentSteering(car, dt);
        kernels::UpdateCurrentSteering(vehicle.controls, tuning, dt);
        ASSERT_TRUE(SameBytes(vehicle.controls, Access::Controls(car))) << "tick " << index;

        // The turbo, the impacts and the feedback's surface and ramps.
        restore();
        vehicle = record->vehicle;
        // The turbo pieces get the world's clock in milliseconds from the clone, not the loop
        // index.
        const u32 tick = clone->runtime.world.tickTimeMs;
        Access::ProcessTurboContacts(car, tick);
        Access::UpdateTurbo(car, tick);
        Access::UpdateImpactStates(car);
        // Force and impulse are zero here because this block compares the surface accumulator and
        // the ramps. The springs, which take those two vectors, have their own block with real
        // values.
        Access::UpdateFeedbackTail(car, dt, state.gearedDrive.localSpeed, {}, {}, 0.0f);
        kernels::ProcessTurboContacts(vehicle, tuning, tick);
        kernels::UpdateTurbo(vehicle, tick);
        kernels::UpdateImpactStates(vehicle, tuning);
        // The kernel takes just the z component of the local speed, where the reference call takes
        // the whole vector.
        kernels::UpdateFeedbackSurfaceAndRamps(vehicle, tuning, keys, dt, state.gearedDrive.localSpeed.z, 0.0f);
        ASSERT_TRUE(SameBytes(vehicle.turbo, Access::Turbo(car))) << "tick " << index;
        ASSERT_TRUE(SameBytes(vehicle.contacts, Access::Contacts(car))) << "tick " << index;
        ASSERT_TRUE(SameBytes(vehicle.feedback.surfaceAccumulator, Access::Feedback(car).surfaceAccumulator)) << "tick " << index;
        ASSERT_TRUE(SameBytes(vehicle.feedback.ramp0, Access::Feedback(car).ramp0)) << "tick " << index;
        ASSERT_TRUE(SameBytes(vehicle.feedback.ramp1, Access::Feedback(car).ramp1)) << "tick " << index;

        // The feedback springs, driven by the accumulators of the tick.
        restore();
        vehicle = record->vehicle;
        const GmVec3 savedForce = state.forceAccumulators.force;
        const GmVec3 savedImpulse = state.forceAccumulators.impulse;
        // The reference has one call for the whole feedback tail, while the kernels split it in
        // two. It is therefore run a second time from a restored state, now with the tick's real
        // force and impulse, and only the springs are compared.
        Access::UpdateFeedbackTail(car, dt, state.gearedDrive.localSpeed, savedForce, savedImpulse, 0.0f);
        kernels::UpdateFeedbackSprings(vehicle, dt, savedForce, savedImpulse);
        ASSERT_TRUE(SameBytes(vehicle.feedback.sideSpring, Access::Feedback(car).sideSpring)) << "tick " << index;
        ASSERT_TRUE(SameBytes(vehicle.feedback.forwardSpring, Access::Feedback(car).forwardSpring)) << "tick " << index;

        // The state sample after contacts, on the run's body.
        restore();
        // The sample also reads the body, so the reference car's own body must first hold the
        // run's body state. The clone is prepared before it is restored, and a refusal ends the
        // test.
        ASSERT_TRUE(dyna.PrepareRuntimeCloneRestore(clone->runtime.body));
        dyna.RestoreRuntimeClone(clone->runtime.body);
        vehicle = record->vehicle;
        car.AfterContacts();
        kernels::CarAfterContacts(vehicle, record->body, tables);
        // The reference car's result is encoded into a record of its own, so both sides are
        // compared in the record's layout.
        const std::unique_ptr<CudaCandidateState> sampled = recordOfCar(*clone);
        ASSERT_TRUE(SameBytes(vehicle.frameHistory, sampled->vehicle.frameHistory)) << "tick " << index;
        ASSERT_TRUE(SameBytes(vehicle.wheels, sampled->vehicle.wheels)) << "tick " << index;
        ASSERT_TRUE(SameBytes(vehicle.contacts, sampled->vehicle.contacts)) << "tick " << index;
    }
    // The run is a real drive, on its wheels most of the time.
    EXPECT_GT(ticks.size(), 200u);
    // More touching wheels than ticks means more than one wheel on the ground per tick on average:
    // 300 ticks would need at least 301. A car that spent the run in the air would compare equal
    // without testing the contact paths.
    EXPECT_GT(touching, static_cast<int>(ticks.size()));
}

}  // namespace synthetic_run_vehicle_test
