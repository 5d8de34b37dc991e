/*
 * Runs the vehicle part of a replay simulation on a prepared body, without the rest of the
 * session. A definition is built from the synthetic bundle, the body is set up at the spawn, and
 * Start joins car, body and race; only then do stepping, respawning and cloning make sense. The
 * flag passed to Start says whether there is a static scene, which decides if the wheels use the
 * definition's collision shapes or local ones. The dynamics parameters are compared bit for bit
 * along each path that produces them.
 */
#include "simulation/runtime/vehicle_assembly/ReplayVehicleSimulation.h"

#include "engine/game/vehicle_definition/VehiclePhysicsDefinitionBuilders.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceMaterialLibrary.h"
#include "engine/race/VIdavuDerorOdor.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugSolid.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/runtime/body/ReplayVehicleBody.h"
#include "simulation/runtime/definition/BuildReplaySimulationDefinition.h"

#include "support/math/GmBits.h"
#include "support/vehicle/SyntheticVehicleBundle.h"

#include <gtest/gtest.h>

#include <cstring>

namespace replay_vehicle_simulation_test {

using gm_test::Bits;

// A failed build is reported by the expectation before the value is moved out.
ReplaySimulationDefinition Definition(const DodoFormat::ReplayVehicleSourceBundle& bundle)
{
    ReplaySimulationDefinitionBuild build = BuildReplaySimulationDefinition(bundle, std::nullopt);
    EXPECT_TRUE(build);
    return std::move(build).Value();
}

ReplaySimulationDefinition Definition()
{
    return Definition(vehicletest::MakeSyntheticVehicleBundle());
}

// The third control is the steering: its -0.5 is what later tests look for on the car.
// Establishing the race spawn makes Start record the body's place as the respawn location.
ReplayControlTick FirstTick()
{
    ReplayControlTick tick;
    tick.periodMs = 10;
    tick.timeMs = 10;
    tick.actions.establishRaceSpawn = true;
    tick.controls = {1.0f, 0.0f, -0.5f};
    return tick;
}

GmIso4 Spawn()
{
    GmIso4 spawn;
    spawn.SetIdentity();
    spawn.translation = {3.0f, 1.0f, 2.0f};
    return spawn;
}

// A body at the spawn the way the runtime prepares it before the car starts.
struct CarRun {
    VIdavuDerorOdor race;
    ReplayVehicleBody body;
    // The vehicle takes a reference to the race and, once started, is tied to the body. Declared
    // last, it is destroyed first, while both still exist.
    ReplayVehicleSimulation vehicle{race};

    explicit CarRun(const ReplaySimulationDefinition& definition)
    {
        // Start expects a body that is already placed, has its corpus and carries a tree. The
        // empty tree is the one that stays when there is no static scene.
        body.InitializeAtSpawn(definition.vehicle.dynaParameters, Spawn());
        body.BuildCorpus();
        body.InstallEmptyCollisionTree();
    }
};

void ExpectSameParameters(const ReplayDynaParameters& a, const ReplayDynaParameters& b)
{
    // Compares raw bytes, so 0 and -0 count as different, which a comparison of floats would miss.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(ReplayDynaParameters)), 0);
}

TEST(ReplayVehicleSimulation, WithoutAStaticSceneTheBodyKeepsItsEmptyTree)
{
    DodoFormat::ReplayVehicleSourceBundle bundle = vehicletest::MakeSyntheticVehicleBundle();
    ReplaySimulationDefinition definition = Definition(bundle);
    // Never built without a static scene.
    definition.vehicle.collisionModel = VehicleCollisionModelDefinition{};
    CarRun run(definition);
    // Start succeeds even though the collision model is empty, because that model is used only
    // with a static scene.
    ASSERT_EQ(run.vehicle.Start(definition, FirstTick(), run.body, false), ReplayVehiclePreparationResult::Ready);

    EXPECT_EQ(run.body.Solid().CollisionTree()->GetChildCount(), 0u);
    ASSERT_EQ(run.vehicle.Car().WheelGetCount(), 4u);
    const auto& bindings = run.vehicle.WheelSurfaces().Bindings();
    ASSERT_EQ(bindings.size(), 4u);
    for (u32 i = 0; i < 4; ++i) {
        // Without collision shapes each wheel uses a tree owned by its binding, so the bindings
        // must last as long as the wheels refer to those trees.
        EXPECT_EQ(run.vehicle.Car().WheelAt(i).surfaceHandler.Tree(), bindings[i].ownedLocalTree.get());
    }
    EXPECT_EQ(run.vehicle.Car().HmsItem(), &run.body.Item());
    // Start already applies the first tick's controls, before any step is prepared.
    EXPECT_EQ(run.vehicle.Car().ControlInput().steering, -0.5f);
    EXPECT_TRUE(run.race.HasRespawnLocation());
    gm_test::ExpectSameBits(run.race.RespawnLocation().translation, Spawn().translation);
}

TEST(ReplayVehicleSimulation, WithAStaticSceneTheWheelsTakeTheCollisionShapes)
{
    ReplaySimulationDefinition definition = Definition();
    // Set to a material other than the shapes' own, so that the replacement checked below can be
    // seen.
    definition.vehicle.tuning.contactResponse.singleMaterial = EPlugSurfaceMaterialId_Dirt;
    CarRun run(definition);
    ASSERT_EQ(run.vehicle.Start(definition, FirstTick(), run.body, true), ReplayVehiclePreparationResult::Ready);

    const CPlugTree* root = run.body.Solid().CollisionTree();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 1u);
    EXPECT_EQ(root->GetChild(0)->GetChildCount(), 4u);
    for (u32 i = 0; i < 4; ++i) {
        const CPlugTree* tree = run.vehicle.Car().WheelAt(i).surfaceHandler.Tree();
        // The wheels point into the tree that now hangs in the body's solid, and the model still
        // finds the same nodes by role. Car and collision therefore work on one set of shapes.
        ASSERT_EQ(tree, run.vehicle.CollisionModel().Shape(VehicleWheelCollisionRole(i))) << i;
        // The tuning's single material replaces the shape's own.
        EXPECT_EQ(CPlugSurface::Of(tree->Surface())->MaterialAt(0), PlugSurfaceMaterials().Default(EPlugSurfaceMaterialId_Dirt));
        // Not yet moved by the car: the box is centred on the force point.
        gm_test::ExpectSameBits(tree->Box().center, definition.vehicle.wheels.wheels[i].forceApplicationPoint);
    }
}

// The same broken definition is started twice, and only the static scene flag differs.
TEST(ReplayVehicleSimulation, ABadCollisionModelFailsOnlyWithAStaticScene)
{
    ReplaySimulationDefinition definition = Definition();
    VehicleCollisionModelDefinition polygons;
    VehicleCollisionShapeDefinition shape;
    // Surface type 5 is one that the collision model refuses to build.
    shape.surfaceType = 5;
    polygons.AddBodyShape(shape, std::nullopt);
    for (u32 i = 0; i < 4; ++i) {
        polygons.SetWheelShape(VehicleWheelCollisionRole(i), shape, std::nullopt);
    }
    definition.vehicle.collisionModel = polygons;
    CarRun failing(definition);
    EXPECT_EQ(failing.vehicle.Start(definition, FirstTick(), failing.body, true),
              ReplayVehiclePreparationResult::CollisionModelConstructionFailed);
    // The failure comes before the car is attached to the body's item, so a failed Start leaves
    // the two apart.
    EXPECT_NE(failing.vehicle.Car().HmsItem(), &failing.body.Item());
    CarRun dry(definition);
    EXPECT_EQ(dry.vehicle.Start(definition, FirstTick(), dry.body, false), ReplayVehiclePreparationResult::Ready);
}

// The origin is the time of the tick that carries the reset, both in Start and in a later step.
TEST(ReplayVehicleSimulation, AResetAtRaceStartSetsTheTurboRouletteOrigin)
{
    const ReplaySimulationDefinition definition = Definition();
    CarRun run(definition);
    ReplayControlTick tick = FirstTick();
    tick.timeMs = 2600;
    tick.actions.resetAtRaceStart = true;
    ASSERT_EQ(run.vehicle.Start(definition, tick, run.body, false), ReplayVehiclePreparationResult::Ready);
    EXPECT_EQ(run.vehicle.CaptureRuntimeClone().car.turbo.rouletteTickOrigin, 2600u);

    // The reset action is still set on this tick, so the origin moves on from 2600 to 4100.
    tick.timeMs = 4100;
    run.vehicle.PrepareStep(tick, run.body);
    EXPECT_EQ(run.vehicle.CaptureRuntimeClone().car.turbo.rouletteTickOrigin, 4100u);
}

// The same parameters can come from the running car, from the source bundle, and from the solid
// after Start or after the car's own update. All of them must agree to the bit, or the dynamics
// would change with the path taken.
TEST(ReplayVehicleSimulation, TheBodyParametersAgreeWithTheCarsAndTheDefinitions)
{
    const DodoFormat::ReplayVehicleSourceBundle bundle = vehicletest::MakeSyntheticVehicleBundle();
    const ReplaySimulationDefinition definition = Definition(bundle);
    CarRun run(definition);
    ASSERT_EQ(run.vehicle.Start(definition, FirstTick(), run.body, true), ReplayVehiclePreparationResult::Ready);

    const std::optional<ReplayDynaParameters> simulation = run.vehicle.BuildDynaParameters();
    const std::optional<ReplayDynaParameters> fromDefinition = BuildVehicleDynaDefinition(bundle.tuning, bundle.solid);
    ASSERT_TRUE(simulation.has_value());
    ASSERT_TRUE(fromDefinition.has_value());
    ExpectSameParameters(*simulation, *fromDefinition);
    // Start left the solid with the definition's values, which the first
    // tick's refresh from the solid hands to the dynamics: the same bits.
    const CPlugPhysicalParameters started = run.body.Solid().Physical().Parameters();
    // The solid and the dynamics name the same quantities differently: the contact feedback scale
    // is the force scale, coefficient A the angular damping scale, coefficient B the maximum step
    // distance, and the impulse inertia the inverse body inertia.
    EXPECT_EQ(Bits(started.mass), Bits(simulation->mass));
    gm_test::ExpectSameBits(started.impulseInertia, simulation->inverseBodyInertia);
    gm_test::ExpectSameBits(started.localCenterOfMass, simulation->localCenterOfMass);
    EXPECT_EQ(Bits(started.vehicleContactFeedbackScale), Bits(simulation->forceScale));
    EXPECT_EQ(Bits(started.physicalResponseCoefB), Bits(simulation->maxStepDistance));

    // The car lays out its own body on its solid; the same bits.
    run.vehicle.Car().UpdateParamsFromTuning();
    // A reference is enough here, while the values above were copied so that this update could not
    // overwrite them.
    const CPlugPhysicalParameters& car = run.body.Solid().Physical().Parameters();
    EXPECT_EQ(Bits(car.mass), Bits(simulation->mass));
    gm_test::ExpectSameBits(car.impulseInertia, simulation->inverseBodyInertia);
    EXPECT_EQ(Bits(car.linearFluidFriction), Bits(simulation->linearDampingScale));
    EXPECT_EQ(Bits(car.physicalResponseCoefA), Bits(simulation->angularDampingScale));
    EXPECT_EQ(Bits(car.physicalResponseCoefB), Bits(simulation->maxStepDistance));
    EXPECT_EQ(Bits(car.vehicleContactFeedbackScale), Bits(simulation->forceScale));
    gm_test::ExpectSameBits(car.localCenterOfMass, simulation->localCenterOfMass);

    // The centre of mass is not at the wheels' box centre in this car.
    EXPECT_NE(Bits(simulation->localCenterOfMass.z), Bits(0.1f));
    // Fixed numbers as well, because the comparisons above would also pass if all paths were wrong
    // in the same way.
    EXPECT_EQ(Bits(simulation->mass), Bits(1200.0f));
    EXPECT_EQ(Bits(simulation->forceScale), Bits(1.5f));
    // Zero bits means a positive zero; -0 would fail.
    EXPECT_EQ(Bits(simulation->linearDampingScale), 0u);
}

TEST(ReplayVehicleSimulation, WheelsAtOneHeightPutTheCentreAtTheirMeanBottom)
{
    DodoFormat::ReplayVehicleSourceBundle bundle = vehicletest::MakeSyntheticVehicleBundle();
    // With one height and one radius for all wheels the mean is exact: 0.5 - 0.25 = 0.25, to which
    // the tuning's offset is added. Both numbers are exact in binary, so the bits can be compared.
    for (auto& wheel : bundle.solid.wheels) {
        wheel->restSurfacePose.translation.y = 0.5f;
        wheel->rollingRadius = 0.25f;
    }
    const ReplaySimulationDefinition definition = Definition(bundle);
    CarRun run(definition);
    ASSERT_EQ(run.vehicle.Start(definition, FirstTick(), run.body, false), ReplayVehiclePreparationResult::Ready);
    const std::optional<ReplayDynaParameters> parameters = run.vehicle.BuildDynaParameters();
    ASSERT_TRUE(parameters.has_value());
    EXPECT_EQ(Bits(parameters->localCenterOfMass.y),
              Bits(0.25f + bundle.tuning.bodyAirResponse.solidCenterYOffset));

    VIdavuDerorOdor race;
    // Before Start there is no car set up to derive parameters from, so the result is empty and
    // callers must check it.
    const ReplayVehicleSimulation unstarted(race);
    EXPECT_FALSE(unstarted.BuildDynaParameters().has_value());
}

TEST(ReplayVehicleSimulation, RespawnNeedsARespawnAndKeepsTheHeldControls)
{
    const ReplaySimulationDefinition definition = Definition();
    CarRun run(definition);
    ReplayControlTick tick = FirstTick();
    // Without this action Start records no respawn location, which the first Respawn below needs
    // to be missing.
    tick.actions.establishRaceSpawn = false;
    ASSERT_EQ(run.vehicle.Start(definition, tick, run.body, false), ReplayVehiclePreparationResult::Ready);
    run.body.Dyna().SetLinearSpeed({4.0f, 0.0f, 0.0f});
    // A refused respawn must leave the body alone, so the speed of 4 set just before is still
    // there.
    EXPECT_FALSE(run.vehicle.Respawn(run.body));
    EXPECT_EQ(run.body.CaptureCurrentFrame().linearSpeed.x, 4.0f);

    GmIso4 respawn = Spawn();
    respawn.translation = {-5.0f, 3.0f, 9.0f};
    run.race.SetInitialSpawnLocation(respawn);
    // The body is put away from the respawn location first, so that the position check proves a
    // move.
    run.body.Dyna().SetLocation(Spawn());
    ASSERT_TRUE(run.vehicle.Respawn(run.body));
    // A respawn stops the body as well as moving it.
    EXPECT_EQ(run.body.CaptureCurrentFrame().linearSpeed.x, 0.0f);
    gm_test::ExpectSameBits(run.body.CaptureCurrentFrame().position, respawn.translation);
    EXPECT_EQ(run.vehicle.Car().ControlInput().lowSpeedGateA, 1.0f);
    // The controls held since Start survive the respawn; the steering is still the first tick's
    // -0.5.
    EXPECT_EQ(run.vehicle.Car().ControlInput().steering, -0.5f);
    // The body ends up with the parameters the car yields, not with leftovers from before the
    // respawn.
    ExpectSameParameters(run.body.CaptureDynaParameters(), *run.vehicle.BuildDynaParameters());
}

TEST(ReplayVehicleSimulation, AClonePutsTheCarAndTheWheelFlagsBack)
{
    const ReplaySimulationDefinition definition = Definition();
    CarRun run(definition);
    ASSERT_EQ(run.vehicle.Start(definition, FirstTick(), run.body, true), ReplayVehiclePreparationResult::Ready);
    const ReplayVehicleSimulation::RuntimeClone clone = run.vehicle.CaptureRuntimeClone();
    ASSERT_TRUE(run.vehicle.CanRestoreRuntimeClone(clone));

    ReplayControlTick tick = FirstTick();
    tick.controls = {0.0f, 1.0f, 1.0f};
    // Changes the steering to 1 so that the restore has something to undo.
    run.vehicle.PrepareStep(tick, run.body);
    EXPECT_EQ(run.vehicle.Car().ControlInput().steering, 1.0f);
    run.vehicle.RestoreRuntimeClone(clone);
    EXPECT_EQ(run.vehicle.Car().ControlInput().steering, -0.5f);

    // A clone whose wheel flags are gone does not fit this vehicle and is refused. Ask
    // CanRestoreRuntimeClone before restoring a clone that may come from elsewhere.
    ReplayVehicleSimulation::RuntimeClone empty = clone;
    empty.wheelSurfaces.movedByUpdateSurface.clear();
    EXPECT_FALSE(run.vehicle.CanRestoreRuntimeClone(empty));
}

// The body is built by hand here instead of through CarRun, because it has to outlive the vehicle
// for its item to be looked at afterwards.
TEST(ReplayVehicleSimulation, DestructionLeavesNoBorrowedPointerBehind)
{
    VIdavuDerorOdor race;
    ReplayVehicleBody body;
    const ReplaySimulationDefinition definition = Definition();
    body.InitializeAtSpawn(definition.vehicle.dynaParameters, Spawn());
    body.BuildCorpus();
    body.InstallEmptyCollisionTree();
    {
        // The inner scope ends the vehicle's life while race and body go on.
        ReplayVehicleSimulation vehicle(race);
        ASSERT_EQ(vehicle.Start(definition, FirstTick(), body, true), ReplayVehiclePreparationResult::Ready);
    }
    // The item would otherwise keep a force callback and an owner that belong to the destroyed
    // vehicle, and the next use of the body would reach into freed memory.
    EXPECT_EQ(body.Item().CallbackGet(CHmsItem::ECallback_ComputeForces), nullptr);
    EXPECT_EQ(body.Item().SceneMobilOwner(), nullptr);
}

}  // namespace replay_vehicle_simulation_test
