#include "ZoneStepFixtures.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/physics/world/CHmsCollisionSubstepObserver.h"
#include "simulation/backends/optimized/OptimizedCpuPhysicsStep.h"
#include "simulation/optimized_cpu/OptimizedCpuDetectionDeclines.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformCache.h"
#include "simulation/optimized_cpu/OptimizedCpuVehicleForces.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <bit>
#include <string>
#include <vector>

namespace optimized_cpu_physics_step_test {

using optimized_cpu_test::AllZoneStepPaths;
using optimized_cpu_test::MovingBodyShape;
using optimized_cpu_test::ZoneStepPath;
using optimized_cpu_test::ZoneStepPathName;
using optimized_cpu_test::ZoneStepScene;
using vantorel::simulation::OptimizedCpuDetectionDecline;
using vantorel::simulation::OptimizedCpuDetectionDeclinesOnThisThread;
using vantorel::simulation::ResetOptimizedCpuDetectionDeclinesOnThisThread;

constexpr u32 StatusFlags = 0x3Fu;

struct SceneRun {
    std::vector<u8> bytes;
    u32 substeps = 0;
    u32 contacts = 0;
    u32 flags = 0;
};

// The body's fall from one start on one path, from the given MXCSR.
SceneRun RunScene(const MovingBodyShape& shape, ZoneStepPath path, u32 ticks, u32 mxcsr)
{
    dodo::simulation::DeterministicExecutionScope scope;
    ZoneStepScene scene(shape);
    _mm_setcsr(mxcsr);
    for (u32 t = 0; t < ticks; ++t) {
        scene.Step(path);
    }
    SceneRun run;
    run.flags = _mm_getcsr() & StatusFlags;
    run.bytes = scene.Log().Bytes();
    run.substeps = scene.Log().SubstepCount();
    run.contacts = scene.Log().ContactCount();
    return run;
}

bool MatchesReferenceFlags(ZoneStepPath path)
{
    // The cached paths test other records than the reference walk does.
    return path != ZoneStepPath::OptimizedCpuCached && path != ZoneStepPath::OptimizedCpuNativeBinary32Cached;
}

struct ShapeCase {
    const char* name;
    MovingBodyShape shape;
    u32 ticks;
};

std::vector<ShapeCase> ShapeCases()
{
    std::vector<ShapeCase> cases;
    for (u32 count = 1; count <= 9; ++count) {
        MovingBodyShape shape;
        shape.ellipsoidCount = count;
        shape.withSphere = count % 3 == 0;
        shape.nestLastEllipsoid = count % 4 == 2;
        cases.push_back({"ellipsoids", shape, 60});
    }
    MovingBodyShape fine;
    fine.ellipsoidCount = 4;
    fine.maxStepDistance = 0.004f;
    cases.push_back({"several substeps", fine, 50});
    MovingBodyShape zeroStep;
    zeroStep.ellipsoidCount = 3;
    zeroStep.maxStepDistance = 0.0f;
    cases.push_back({"zero step distance", zeroStep, 50});
    MovingBodyShape negativeStep;
    negativeStep.ellipsoidCount = 3;
    negativeStep.maxStepDistance = -1000.0f;
    cases.push_back({"negative step distance", negativeStep, 50});
    MovingBodyShape capped;
    capped.ellipsoidCount = 2;
    capped.maxStepDistance = 1.0e-7f;
    cases.push_back({"capped substeps", capped, 3});
    MovingBodyShape misplaced;
    misplaced.ellipsoidCount = 5;
    misplaced.misplacedRootBox = true;
    cases.push_back({"root box away from its children", misplaced, 60});
    MovingBodyShape high;
    high.ellipsoidCount = 2;
    high.start = {0.0f, 30.0f, 0.0f};
    high.linearSpeed = {0.0f, 0.0f, 0.0f};
    high.angularSpeed = {0.0f, 0.0f, 0.0f};
    cases.push_back({"far above the map, from rest", high, 20});
    return cases;
}

// Every zone step leaves the reference's states, contacts in their order
// and substeps; the uncached ones its status flags as well.
TEST(OptimizedCpuPhysicsStep, EveryZoneStepLogsTheReferenceBytes)
{
    for (const u32 mxcsr : {0x1F80u, 0x1FA0u}) {
        for (const ShapeCase& c : ShapeCases()) {
            SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.shape.ellipsoidCount)
                         + " ellipsoids, mxcsr " + std::to_string(mxcsr));
            const SceneRun reference = RunScene(c.shape, ZoneStepPath::Reference, c.ticks, mxcsr);
            ASSERT_GE(reference.substeps, c.ticks);
            for (const ZoneStepPath path : AllZoneStepPaths) {
                if (path == ZoneStepPath::Reference) {
                    continue;
                }
                SCOPED_TRACE(ZoneStepPathName(path));
                const SceneRun run = RunScene(c.shape, path, c.ticks, mxcsr);
                EXPECT_EQ(run.substeps, reference.substeps);
                EXPECT_EQ(run.contacts, reference.contacts);
                EXPECT_TRUE(run.bytes == reference.bytes);
                if (MatchesReferenceFlags(path)) {
                    EXPECT_EQ(run.flags, reference.flags);
                }
            }
        }
    }
}

// The cases above are worth something only where bodies meet the map and
// substeps split the tick.
TEST(OptimizedCpuPhysicsStep, TheFixtureTouchesTheMapAndSplitsTicks)
{
    std::vector<ShapeCase> cases = ShapeCases();
    const SceneRun falling = RunScene(cases[4].shape, ZoneStepPath::Reference, cases[4].ticks, 0x1F80u);
    EXPECT_GT(falling.contacts, 20u);
    const SceneRun fine = RunScene(cases[9].shape, ZoneStepPath::Reference, cases[9].ticks, 0x1F80u);
    EXPECT_GT(fine.substeps, 2 * cases[9].ticks);
    const SceneRun misplaced = RunScene(cases[13].shape, ZoneStepPath::Reference, cases[13].ticks, 0x1F80u);
    EXPECT_GT(misplaced.contacts, 0u);
    // n = 0 and a NaN or infinite quotient run one substep per tick; the cap
    // stops at 1000.
    EXPECT_EQ(RunScene(cases[10].shape, ZoneStepPath::Reference, cases[10].ticks, 0x1F80u).substeps, cases[10].ticks);
    EXPECT_EQ(RunScene(cases[11].shape, ZoneStepPath::Reference, cases[11].ticks, 0x1F80u).substeps, cases[11].ticks);
    EXPECT_EQ(RunScene(cases[12].shape, ZoneStepPath::Reference, cases[12].ticks, 0x1F80u).substeps,
              1000u * cases[12].ticks);
}

// A static body added after the cache was certified: the cache no longer
// covers its group, the cached steps say so and detect without it, alike.
TEST(OptimizedCpuPhysicsStep, AGroupTheCacheNoLongerCoversIsDetectedWithoutIt)
{
    MovingBodyShape shape;
    shape.ellipsoidCount = 4;
    const auto runWithLateBox = [&](ZoneStepPath path) {
        dodo::simulation::DeterministicExecutionScope scope;
        ZoneStepScene scene(shape);
        for (u32 t = 0; t < 60; ++t) {
            if (t == 10) {
                scene.AddStaticBox({0.2f, -0.2f, -0.3f});
            }
            scene.Step(path);
        }
        return scene.Log().Bytes();
    };
    const std::vector<u8> reference = runWithLateBox(ZoneStepPath::Reference);
    for (const ZoneStepPath path :
         {ZoneStepPath::OptimizedCpuCached, ZoneStepPath::OptimizedCpuNativeBinary32Cached}) {
        SCOPED_TRACE(ZoneStepPathName(path));
        ResetOptimizedCpuDetectionDeclinesOnThisThread();
        EXPECT_TRUE(runWithLateBox(path) == reference);
        EXPECT_GT(OptimizedCpuDetectionDeclinesOnThisThread()[OptimizedCpuDetectionDecline::GroupNotCovered], 0u);
    }
}

// While the cache covers the map, nothing falls back to the uncached walk;
// only the native cached path offers groups to the packet step, which takes
// every one of them unless it is switched off.
TEST(OptimizedCpuPhysicsStep, TheDeclinesOfEachPathAreCounted)
{
    MovingBodyShape shape;
    shape.ellipsoidCount = 4;
    struct Case {
        ZoneStepPath path;
        bool packetOff;
        bool packetDeclined;
    };
    for (const Case c : {Case{ZoneStepPath::OptimizedCpu, true, false},
                         Case{ZoneStepPath::OptimizedCpuCached, true, false},
                         Case{ZoneStepPath::OptimizedCpuNativeBinary32Cached, true, true},
                         Case{ZoneStepPath::OptimizedCpuNativeBinary32Cached, false, false}}) {
        SCOPED_TRACE(ZoneStepPathName(c.path));
        SCOPED_TRACE(c.packetOff ? "packet off" : "packet on");
        ResetOptimizedCpuDetectionDeclinesOnThisThread();
        SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(c.packetOff);
        RunScene(shape, c.path, 60, 0x1F80u);
        SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(false);
        const auto& declines = OptimizedCpuDetectionDeclinesOnThisThread();
        EXPECT_EQ(declines[OptimizedCpuDetectionDecline::GroupNotCovered], 0u);
        EXPECT_EQ(declines[OptimizedCpuDetectionDecline::NoTemporalCandidateSpan], 0u);
        EXPECT_EQ(declines[OptimizedCpuDetectionDecline::StaticGroupPacket] > 0, c.packetDeclined);
    }
    // Another thread's counts are its own.
    ResetOptimizedCpuDetectionDeclinesOnThisThread();
    EXPECT_EQ(OptimizedCpuDetectionDeclinesOnThisThread(), vantorel::simulation::OptimizedCpuDetectionDeclineCounts{});
}

// The substeps' time steps as the observer sees them.
class SubstepTimes final : public CHmsCollisionSubstepObserver {
public:
    void BeforeCollisionSubstep(CHmsCorpus&, float dt) override { times.push_back(std::bit_cast<u32>(dt)); }
    void AfterCollisionSubstep(CHmsCorpus&, float) override {}

    std::vector<u32> times;
};

// A free body at 20 m/s with no force on it, so the quotient of the substep
// rule is known: speed x tick / step distance. Three substeps split the
// tick into two thirds and what is left of it, two units in the last place
// below a third; every path splits alike.
TEST(OptimizedCpuPhysicsStep, EveryPathSplitsTheTickByTheSubstepRule)
{
    struct Case {
        const char* name;
        float maxStepDistance;
        std::vector<u32> times;
    };
    const u32 tick = 0x3C23D70Bu;
    const u32 third = std::bit_cast<u32>(std::bit_cast<float>(tick) / 3.0f);
    const std::vector<Case> cases = {
        {"quotient 2.5", 0.08f, {third, third, 0x3B5A740Du}},
        {"quotient below 1", 0.25f, {tick}},
        {"negative quotient", -1000.0f, {tick}},
    };
    for (const Case& c : cases) {
        for (const ZoneStepPath path : AllZoneStepPaths) {
            SCOPED_TRACE(std::string(c.name) + " on " + ZoneStepPathName(path));
            dodo::simulation::DeterministicExecutionScope scope;
            physicstest::RigidBodyScene scene;
            scene.zone.ResetForceFields(1.0f, 1.0f);
            physicstest::BodySpec spec = physicstest::DefaultBodySpec();
            spec.params.linearDampingScale = 0.0f;
            spec.params.angularDampingScale = 0.0f;
            spec.params.maxStepDistance = c.maxStepDistance;
            spec.linearSpeed = {20.0f, 0.0f, 0.0f};
            scene.AddBody(spec);
            OptimizedCpuStaticSurfaceTransformCache cache;
            cache.TryRebuild(scene.collisionZone);
            cache.CertifyForAdvance(scene.collisionZone);
            OptimizedCpuVehicleForceContext forces;
            SubstepTimes observer;
            scene.zone.SetCollisionSubstepObserver(&observer);
            switch (path) {
            case ZoneStepPath::Reference:
                scene.zone.PhysicsStep2();
                break;
            case ZoneStepPath::OptimizedCpu:
                PhysicsStep2OptimizedCpu(scene.zone);
                break;
            case ZoneStepPath::OptimizedCpuCached:
                PhysicsStep2OptimizedCpuCached(scene.zone, cache);
                break;
            case ZoneStepPath::OptimizedCpuNativeBinary32:
                PhysicsStep2OptimizedCpuNativeBinary32(scene.zone, forces);
                break;
            case ZoneStepPath::OptimizedCpuNativeBinary32Cached:
                PhysicsStep2OptimizedCpuNativeBinary32Cached(scene.zone, cache, forces);
                break;
            }
            scene.zone.SetCollisionSubstepObserver(nullptr);
            EXPECT_EQ(observer.times, c.times);
        }
    }
}

}  // namespace optimized_cpu_physics_step_test
