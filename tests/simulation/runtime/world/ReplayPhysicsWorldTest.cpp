/*
 * Checks the world's clock, zone selection and force field handling, and that the step paths
 * produce bit-identical motion. The clock sits in a command buffer that can be made the global
 * current one, so tests that set the time clear that pointer before they end. DropBall builds a
 * fresh scene on every call and takes the step as a callback, so two runs differ in nothing but
 * the stepping code. The captured frames are then compared byte by byte.
 */
#include "simulation/runtime/world/ReplayPhysicsWorld.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/physics/world/CHmsItem.h"
#include "simulation/backends/optimized/OptimizedCpuReplayBackend.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/runtime/body/ReplayVehicleBody.h"
#include "simulation/runtime/environment/ReplayEnvironment.h"

#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

namespace replay_physics_world_test {

ReplayControlTick Tick(u32 periodMs, u32 timeMs)
{
    ReplayControlTick tick;
    tick.periodMs = periodMs;
    tick.timeMs = timeMs;
    return tick;
}

ReplayEnvironmentDefinition Gravity()
{
    ReplayEnvironmentDefinition definition;
    definition.forceFields.push_back(ReplayUniformForceFieldDefinition{{0.0f, -10.0f, 0.0f}});
    return definition;
}

TEST(ReplayPhysicsWorld, TheClockTravelsInTheCloneAndIsInstalledOnlyWhenAsked)
{
    ReplayPhysicsWorld world;
    world.SetSimulationTime(Tick(10, 20));
    EXPECT_EQ(world.CaptureRuntimeClone(), (ReplayPhysicsWorld::RuntimeClone{10, 20}));
    // Setting the time also makes the world's own buffer current. The pointer is kept to recognise
    // that buffer later.
    CMwCmdBufferCore* const current = CMwCmdBufferCore::Current();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Timer().GetTickTime(), 20u);

    CMwCmdBufferCore other;
    other.InstallAsCurrent();
    // A restore changes the world's clock to 30 but leaves the other buffer current. Making the
    // world's buffer current again takes the separate install call.
    world.RestoreRuntimeClone({10, 30});
    EXPECT_EQ(world.CaptureRuntimeClone(), (ReplayPhysicsWorld::RuntimeClone{10, 30}));
    EXPECT_EQ(CMwCmdBufferCore::Current(), &other);
    world.InstallSimulationTimeAsCurrent();
    EXPECT_EQ(CMwCmdBufferCore::Current(), current);
    // The current pointer is global and would otherwise still refer to a buffer that ends with
    // this test.
    CMwCmdBufferCore::RestoreCurrent(nullptr);
}

TEST(ReplayPhysicsWorld, TheLocalCollisionZoneIsSelectedUntilAMapSceneConnects)
{
    ReplayPhysicsWorld world;
    EXPECT_EQ(&world.CollisionZone(), &world.LocalCollisionZone());
}

TEST(ReplayPhysicsWorld, EnvironmentWithoutHooksLeavesNoField)
{
    ReplayPhysicsWorld world;
    ReplayEnvironment environment;
    const ReplayEnvironmentDefinition definition = Gravity();
    environment.Build(definition);
    world.InstallEnvironment(environment, definition, true);
    EXPECT_EQ(world.Zone().ForceFields().size(), 1u);
    // Passing false removes the field installed just before; it does not merely skip adding one.
    world.InstallEnvironment(environment, definition, false);
    EXPECT_TRUE(world.Zone().ForceFields().empty());
}

// A ball dropped onto a flat ground for 40 ticks on one step path.
ReplayDynaFrameState DropBall(const std::function<void(ReplayPhysicsWorld&)>& step)
{
    ReplayPhysicsWorld world;
    const CMwNodRef<CPlugMaterial> ground = physicstest::OwnMaterial(EPlugSurfaceMaterialId_Asphalt);
    const CMwNodRef<CPlugSolid> groundSolid =
        physicstest::SurfaceSolid(physicstest::Owned(physics_support::FlatGrid(8, 8, 1.0f, 0.0f)), ground.Get());
    CHmsItem groundItem;
    CHmsCorpus groundCorpus;
    groundItem.SetSolid(groundSolid.Get());
    groundItem.ApplyBlockMobilDefaults();
    groundCorpus.SetItem(&groundItem);
    groundCorpus.SetLocation(physics_support::Translation(-4.0f, 0.0f, -4.0f));
    world.CollisionZone().AddCorpus(&groundCorpus);
    // Runs after the ground is added, so that the static trees take it in.
    world.CollisionZone().UpdateStaticCollisionTrees();

    ReplayVehicleBody body;
    ReplayDynaParameters parameters;
    parameters.mass = 1.0f;
    parameters.inverseBodyInertia.basisX.x = 2.5f;
    parameters.inverseBodyInertia.basisY.y = 2.5f;
    parameters.inverseBodyInertia.basisZ.z = 2.5f;
    parameters.maxStepDistance = 0.05f;
    parameters.forceScale = 1.0f;
    body.InitializeAtSpawn(parameters, physics_support::Translation(0.3f, 0.7f, -0.2f));
    body.Dyna().SetLinearSpeed({0.5f, -2.0f, 0.25f});
    body.Dyna().SetAngularSpeed({0.0f, 1.0f, 3.0f});
    CHmsItem::Properties properties;
    properties.contactInterest = CHmsItem::EContactInterest_Local;
    properties.collisionGroup = CHmsItem::ECollisionGroup_Dynamic;
    properties.dynamicType = CHmsItem::EDynamicType_Normal;
    body.ConstructItem(properties);
    // With radius 0.5 and its centre at 0.7, the ball starts 0.2 above the ground. Falling at 2
    // with gravity 10, it lands after about 0.083 s, in the ninth tick of 10 ms, which leaves some
    // thirty ticks of contact.
    body.Solid().SetOwnedTree(physicstest::CollisionNode(physicstest::Owned(physics_support::Sphere(0.5f)), nullptr),
                              1);
    body.BuildCorpus();

    ReplayEnvironment environment;
    const ReplayEnvironmentDefinition definition = Gravity();
    environment.Build(definition);
    world.AddVehicleBody(body.Corpus());
    // Ticks count from 1, so the clock runs from 10 to 400 ms and is set before each step.
    for (u32 tick = 1; tick <= 40; ++tick) {
        world.InstallEnvironment(environment, definition, true);
        world.SetSimulationTime(Tick(10, tick * 10));
        step(world);
    }
    const ReplayDynaFrameState frame = body.CaptureCurrentFrame();
    // Clears the global pointer while the world is still alive.
    CMwCmdBufferCore::RestoreCurrent(nullptr);
    return frame;
}

TEST(ReplayPhysicsWorld, EveryStepPathGivesTheReferenceBits)
{
    const ReplayDynaFrameState reference = DropBall([](ReplayPhysicsWorld& world) { world.Step(); });
    // The ball has landed and rolls on: the run went through contacts.
    EXPECT_LT(reference.position.y, 0.7f);
    // Without ground, 0.4 s of fall would end at 0.7 - 0.8 - 0.8 = -0.9. A centre above 0.4
    // therefore shows that the ground held the ball.
    EXPECT_GT(reference.position.y, 0.4f);

    const ReplayDynaFrameState optimized = DropBall([](ReplayPhysicsWorld& world) { world.StepOptimizedCpu(); });
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different here.
    EXPECT_EQ(std::memcmp(&optimized, &reference, sizeof(reference)), 0);
    // Runs both step tables over every path index, each on a new scene, against the one reference
    // frame.
    for (const ReplayPhysicsStepTable* table : {&ReferencePhysicsSteps(), &vantorel::simulation::OptimizedCpuPhysicsSteps()}) {
        for (u32 path = 0; path < ReplayPhysicsStepPathCount; ++path) {
            const auto stepPath = static_cast<ReplayPhysicsStepPath>(path);
            const bool native = stepPath == ReplayPhysicsStepPath::OptimizedCpuNativeBinary32 ||
                                stepPath == ReplayPhysicsStepPath::OptimizedCpuNativeBinary32Cached;
            const ReplayDynaFrameState frame = DropBall([&](ReplayPhysicsWorld& world) {
                // The two native paths run inside a native square root scope. It is opened within
                // the callback, so it ends with each step and does not reach scene setup or the
                // other paths.
                std::optional<Binary32::NativeSqrtScope> nativeSqrt;
                if (native) {
                    nativeSqrt.emplace();
                }
                table->For(stepPath)(world.Zone(), {});
            });
            EXPECT_EQ(std::memcmp(&frame, &reference, sizeof(reference)), 0) << "path " << path;
        }
    }
}

}  // namespace replay_physics_world_test
