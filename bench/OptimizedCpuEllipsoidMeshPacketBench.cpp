/*
 * Compares collision of a car's eight ellipsoids taken together as one packet with the same work
 * done one ellipsoid or one tree node at a time. The first benchmark queries a single large mesh;
 * the second runs a whole static group through a collision zone. Both build their shapes, poses
 * and prepared data before timing starts, then hand two callables to CompareForms, which calls
 * each once per car pose in every iteration. The two callables share their contact buffers, so
 * each one empties them itself.
 */
#include "engine/core/binary32/Binary32.h"
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CHmsCollisionBuffer.h"
#include "engine/physics/collision/LocatedGmSurf.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineEllipsoidMeshQuery.h"
#include "simulation/optimized_cpu/OptimizedCpuMovingEllipsoidPacketPlan.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticGroupEllipsoidPacket.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformCache.h"

#include "OptimizedCpuComparison.h"
#include "support/physics/CollisionList.h"
#include "support/physics/CollisionSolids.h"
#include "support/physics/RigidBodyScene.h"
#include "support/physics/ShapeFixtures.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace optimized_cpu_ellipsoid_mesh_packet_bench {

// The packet width. The lane masks below are written as 0xffu, one bit for each of the eight
// lanes, and have to change with it.
constexpr std::size_t kLanes = 8;
// Also the batch size given to CompareForms, so its index runs from 0 to 63 and picks a car or
// pose directly.
constexpr std::size_t kCars = 64;

// Cars of eight ellipsoids (four wheels, four body parts) resting on a
// rippled floor of 20000 triangles: the packet's everyday load.
struct Scene {
    // 100 by 100 cells of two triangles each make the 20000 triangles.
    GmSurfMesh floor = physics_support::RippledGrid(100, 100, 1.0f, 1);
    GmIso4 floorAt = physics_support::Identity();
    OptimizedCpuStaticMeshTriangleSidecar sidecar;
    std::array<GmSurfEllipsoid, kLanes> shapes;
    std::vector<std::array<GmIso4, kLanes>> placements;
    std::vector<std::array<LocatedGmSurf, kLanes>> located;
    // One contact list per lane, reused by all cars and by both forms.
    std::array<physics_support::CollisionList, kLanes> buffers;

    // Places the shapes in two passes: first the world placement of every lane of every car, then
    // the located surfaces made from them. Both vectors get their full size beforehand, so their
    // elements do not move while later code holds addresses into them.
    Scene()
    {
        // The scene is constructed before the benchmark opens its own scope, so the sidecar build
        // and the placements need one here.
        dodo::simulation::DeterministicExecutionScope scope;
        sidecar.TryBuild(floor);
        const GmVec3 offsets[kLanes] = {{-0.8f, 0.0f, -1.3f}, {0.8f, 0.0f, -1.3f}, {-0.8f, 0.0f, 1.3f},
                                        {0.8f, 0.0f, 1.3f},   {0.0f, 0.4f, -1.2f}, {0.0f, 0.4f, 1.2f},
                                        {-0.5f, 0.5f, 0.0f},  {0.5f, 0.5f, 0.0f}};
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            // Lanes 0 to 3 are the wheels and 4 to 7 the larger body parts, in the order of the
            // offsets above.
            shapes[lane] = lane < 4 ? physics_support::Ellipsoid({0.2f, 0.35f, 0.35f})
                                    : physics_support::Ellipsoid({0.6f, 0.4f, 0.9f});
        }
        std::mt19937 random(9);
        std::uniform_real_distribution<float> across(5.0f, 95.0f);
        std::uniform_real_distribution<float> heading(0.0f, 6.28f);
        placements.resize(kCars);
        located.resize(kCars);
        for (std::size_t car = 0; car < kCars; ++car) {
            const GmIso4 body = physics_support::TurnAboutY(heading(random), {across(random), 0.3f, across(random)});
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                GmIso4 local = physics_support::Translation(offsets[lane].x, offsets[lane].y, offsets[lane].z);
                // Combines the lane's offset within the car with the car's pose, so the eight
                // ellipsoids turn and move as one body.
                placements[car][lane].SetMult(local, body);
            }
        }
        for (std::size_t car = 0; car < kCars; ++car) {
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                located[car][lane] = physics_support::Located(shapes[lane], placements[car][lane]);
            }
        }
    }

    // Drops the contacts of the previous call from every lane. Without it the lists would grow
    // from car to car and later calls would run on fuller buffers. Both forms call it inside the
    // timed part, so its cost is in both latencies.
    void ClearBuffers()
    {
        for (physics_support::CollisionList& buffer : buffers) {
            buffer.RemoveCollisionsFrom(0);
        }
    }
};

// Eight one-ellipsoid queries against one packet run, per car; the counter
// gives lane queries per second of the packet.
void BM_EllipsoidMeshPacketAgainstEightQueries(benchmark::State& state)
{
    if (!OptimizedCpuEllipsoidMeshPacketAvailable()) {
        state.SkipWithError("no AVX2");
        return;
    }
    // Static because the library may call this function several times while it settles the
    // iteration count; the floor and its sidecar are then built only once.
    static Scene scene;
    dodo::simulation::DeterministicExecutionScope scope;
    // Open around both forms, so the square root mode is the same on either side of the ratio.
    Binary32::NativeSqrtScope nativeRoots;
    std::vector<OptimizedCpuPreparedEllipsoidMeshPacket> packets(kCars);
    for (std::size_t car = 0; car < kCars; ++car) {
        std::array<OptimizedCpuEllipsoidMeshPacketLane, kLanes> lanes;
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            // A lane holds addresses into the scene, which therefore has to outlive the packets
            // and keep its vectors at their size.
            lanes[lane] = {&scene.located[car][lane], &scene.buffers[lane]};
        }
        // Done once per car outside the timed calls, so the packet's latency does not include its
        // preparation.
        PrepareOptimizedCpuEllipsoidMeshPacket(lanes.data(), kLanes, 0xffu, &packets[car]);
    }
    const LocatedGmSurf floor = physics_support::Located(scene.floor, scene.floorAt);
    optimized_cpu_bench::CompareForms(
        state, kCars,
        [&](std::size_t car) {
            scene.ClearBuffers();
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                benchmark::DoNotOptimize(RunInlineEllipsoidMeshQuery(scene.located[car][lane], floor, &scene.floorAt,
                                                                     &scene.sidecar, scene.buffers[lane]));
            }
        },
        [&](std::size_t car) {
            scene.ClearBuffers();
            u32 hitMask = 0;
            benchmark::DoNotOptimize(
                GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
                    packets[car], 0xffu, floor, scene.floorAt, scene.sidecar, &hitMask));
            benchmark::DoNotOptimize(hitMask);
        });
    // One iteration counts 64 * 8 = 512 lane queries. The rate is taken over the manual time,
    // which CompareForms sets from the packet form alone.
    state.counters["lane_queries_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kCars * kLanes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EllipsoidMeshPacketAgainstEightQueries)->UseManualTime();

// One car of eight ellipsoids under a root, over a map of rippled floor
// tiles: the static part of one against-group per pass, by the per-node
// reference walk and by the packet step.
void BM_StaticGroupPacketAgainstTheWalk(benchmark::State& state)
{
    if (!OptimizedCpuEllipsoidMeshPacketAvailable()) {
        state.SkipWithError("no AVX2");
        return;
    }
    dodo::simulation::DeterministicExecutionScope scope;
    Binary32::NativeSqrtScope nativeRoots;
    physicstest::RigidBodyScene scene;
    const CMwNodRef<CPlugSolid> tile =
        physicstest::SurfaceSolid(physicstest::Owned(physics_support::RippledGrid(16, 16, 0.5f, 2)));
    // A tile is 16 cells of 0.5 wide, which is 8 and equals the step between bodies, so the
    // sixteen tiles lie edge to edge.
    for (int x = 0; x < 4; ++x) {
        for (int z = 0; z < 4; ++z) {
            scene.AddStaticBody(tile.Get(), physics_support::Translation(8.0f * static_cast<float>(x), 0.0f,
                                                                         8.0f * static_cast<float>(z)));
        }
    }
    CHmsCollisionManager::SZone& zone = scene.collisionZone;
    // The lookup index is one less than the group's enum value.
    const CHmsCollisionManager::SGroup& staticGroup = *zone.GroupAtOrNull(CHmsItem::ECollisionGroup_Static - 1);
    OptimizedCpuStaticSurfaceTransformCache cache;
    // Has to follow the loop that adds the tiles, since the cache is built from what the zone
    // holds at this point. The group pointer taken from it next is used in the timed calls, so the
    // cache must live as long.
    cache.TryRebuild(zone);
    const OptimizedCpuStaticSurfaceTransformGroup* group = cache.GroupFor(staticGroup);

    std::vector<std::unique_ptr<CPlugTree>> parts;
    const GmVec3 offsets[kLanes] = {{-0.8f, 0.0f, -1.3f}, {0.8f, 0.0f, -1.3f}, {-0.8f, 0.0f, 1.3f},
                                    {0.8f, 0.0f, 1.3f},   {0.0f, 0.4f, -1.2f}, {0.0f, 0.4f, 1.2f},
                                    {-0.5f, 0.5f, 0.0f},  {0.5f, 0.5f, 0.0f}};
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        const GmVec3 radii = lane < 4 ? GmVec3{0.2f, 0.35f, 0.35f} : GmVec3{0.6f, 0.4f, 0.9f};
        // The same eight ellipsoids as in Scene, here as placed tree nodes that are moved under
        // one root.
        parts.push_back(physicstest::PlacedCollisionNode(
            physics_support::Translation(offsets[lane].x, offsets[lane].y, offsets[lane].z),
            physicstest::Owned(physics_support::Ellipsoid(radii))));
    }
    const CMwNodRef<CPlugSolid> car =
        physicstest::SolidOwning(physicstest::CollisionNode(nullptr, nullptr, std::move(parts)));
    CPlugTree& root = *car->CollisionTree();
    OptimizedCpuMovingEllipsoidPacketPlan plan;
    // Built once from the tree and reused for every pose; a pose moves the whole root and leaves
    // the parts' offsets alone.
    plan.TryBuild(root);

    std::vector<GmIso4> poses;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> across(2.0f, 28.0f);
    std::uniform_real_distribution<float> heading(0.0f, 6.28f);
    for (std::size_t i = 0; i < kCars; ++i) {
        poses.push_back(physics_support::TurnAboutY(heading(random), {across(random), 0.3f, across(random)}));
    }
    physicstest::RigidBody source;
    // The constructor takes a pointer to a mutable group, while the group was bound as const
    // above.
    CHmsCollisionManager::SGroup::SAgainstGroup entry(const_cast<CHmsCollisionManager::SGroup*>(&staticGroup),
                                                      nullptr);
    CHmsCollisionBuffer buffer;
    // Opens the pass and selects its target once. Both forms then work in this zone state for all
    // poses, so these two calls have to come before the comparison.
    zone.BeginReplayStaticCollisionPass(buffer, source.corpus);
    zone.SelectReplayStaticCollisionTarget(entry);
    optimized_cpu_bench::CompareForms(
        state, kCars,
        [&](std::size_t i) {
            zone.DetectCollisionBetweenTreeAndStaticCollisionTree(poses[i], &root);
            // Emptied before the merge so that contacts of earlier poses do not pile up in the
            // buffer. The other form ends with the same two steps, so both latencies include them.
            buffer.Clear();
            zone.MergeQueuedSphereContacts(buffer);
        },
        [&](std::size_t i) {
            benchmark::DoNotOptimize(DetectEllipsoidPacketAgainstStaticGroup(zone, poses[i], root, &plan, *group));
            buffer.Clear();
            zone.MergeQueuedSphereContacts(buffer);
        });
}
BENCHMARK(BM_StaticGroupPacketAgainstTheWalk)->UseManualTime();

}  // namespace optimized_cpu_ellipsoid_mesh_packet_bench
