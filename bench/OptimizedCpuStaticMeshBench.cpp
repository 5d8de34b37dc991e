/*
 * Measures how much faster static mesh collision gets with prebuilt data, on floors of about ten
 * thousand to a million triangles. Two benchmarks compare only the search for candidate triangles,
 * by the sidecar's grid and by a bounding volume tree, with the octree walk. Two more compare
 * complete sphere queries, and the last times the building of a sidecar. FloorOf makes each floor
 * on first use and keeps it, so the benchmarks of one size share the same mesh, wheel positions
 * and query boxes.
 */
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/collision/MeshCollisionQueries.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBounds.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBvh.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshInverseQueries.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticTriangleMeshQuery.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticUniformGrid.h"

#include "OptimizedCpuComparison.h"
#include "support/physics/CollisionList.h"
#include "support/physics/ShapeFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// One synthetic floor per size, built once: a rippled grid of about that
// many triangles, one metre a cell, with its sidecar.
struct Floor {
    GmSurfMesh mesh;
    OptimizedCpuStaticMeshTriangleSidecar sidecar;
    OptimizedCpuStaticBvh bvh;
    // Entry i of wheels and entry i of queries describe the same place: a sphere centre and the
    // box around a sphere of radius 0.35 there.
    std::vector<GmIso4> wheels;
    std::vector<GmBoxAligned> queries;
};

// Returns the floor for a triangle count, building it on the first request. The map keeps it for
// the rest of the run, so the reference stays valid, and the build falls outside the timed loops
// because callers ask for the floor before them.
const Floor& FloorOf(std::int64_t triangles)
{
    static std::map<std::int64_t, std::unique_ptr<Floor>> floors;
    // Indexing inserts a null pointer for a size not seen yet, which the test below tells from a
    // finished floor.
    std::unique_ptr<Floor>& floor = floors[triangles];
    if (floor) {
        return *floor;
    }
    floor = std::make_unique<Floor>();
    // Each cell gives two triangles, so the other side is triangles / (2 * cellsX): 10000 gives
    // 100 by 50 cells, 100000 gives 250 by 200, and 1000000 gives 1000 by 500.
    const u32 cellsX = triangles <= 10000 ? 100 : triangles <= 100000 ? 250 : 1000;
    floor->mesh = physics_support::RippledGrid(cellsX, static_cast<u32>(triangles) / (2 * cellsX), 1.0f, 1);
    {
        dodo::simulation::DeterministicExecutionScope scope;
        floor->sidecar.TryBuild(floor->mesh);
    }
    std::vector<OptimizedCpuStaticBvh::Entry> entries;
    // Takes the triangles and bounds from the sidecar, so it has to be built first. The tree and
    // the sidecar's grid then index the same boxes.
    for (std::size_t i = 0; i < floor->sidecar.DirectTriangleCount(); ++i) {
        entries.push_back({static_cast<u32>(i), floor->sidecar.DirectTriangleAt(static_cast<u32>(i)).bounds});
    }
    floor->bvh.TryBuild(entries, entries.size());

    GmBoxAligned box;
    floor->mesh.GetBoundingBox(box);
    std::mt19937 random(4);
    std::uniform_real_distribution<float> x(box.center.x - box.halfExtents.x, box.center.x + box.halfExtents.x);
    std::uniform_real_distribution<float> z(box.center.z - box.halfExtents.z, box.center.z + box.halfExtents.z);
    // Centres stay less than the radius of 0.35 from height zero, so every sphere reaches through
    // that height.
    std::uniform_real_distribution<float> y(-0.1f, 0.3f);
    for (int i = 0; i < 1024; ++i) {
        floor->wheels.push_back(physics_support::Translation(x(random), y(random), z(random)));
        floor->queries.push_back({floor->wheels.back().translation, {0.35f, 0.35f, 0.35f}});
    }
    return *floor;
}

// The candidates the octree walk reaches, as the reference finds them.
std::size_t OctreeLeavesMeeting(const GmSurfMesh& mesh, const GmBoxAligned& query)
{
    std::size_t found = 0;
    WalkMeshOctree(
        mesh.OctreeCells(), query,
        [](const GmBoxAligned& q, const GmBoxAligned& cell) { return q.TestInter(cell); },
        [&](u32) {
            // Counts the leaf without testing its triangle, so the walk is timed for finding
            // candidates alone.
            ++found;
            return true;
        });
    return found;
}

// Both forms add their candidate counts to one sink, which is handed to DoNotOptimize at the end
// so that the searches are not removed as unused work. The counts themselves are not compared.
void BM_StaticGridCandidatesVersusOctreeWalk(benchmark::State& state)
{
    const Floor& floor = FloorOf(state.range(0));
    std::size_t sink = 0;
    // The index runs from 0 to 255 in every iteration, so both forms see the same first 256 of the
    // 1024 boxes.
    optimized_cpu_bench::CompareForms(
        state, 256,
        [&](std::size_t i) { sink += OctreeLeavesMeeting(floor.mesh, floor.queries[i % floor.queries.size()]); },
        [&](std::size_t i) {
            OptimizedCpuStaticUniformGrid::CandidateSpan span;
            floor.sidecar.DirectCandidateTriangleSpan(floor.queries[i % floor.queries.size()], &span);
            // Only the size of the span is read; the cost of visiting the candidates is not part
            // of this figure.
            sink += span.size;
        });
    benchmark::DoNotOptimize(sink);
    state.counters["triangles"] = floor.mesh.TriangleCount();
}
BENCHMARK(BM_StaticGridCandidatesVersusOctreeWalk)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime();

void BM_StaticBvhCandidatesVersusOctreeWalk(benchmark::State& state)
{
    const Floor& floor = FloorOf(state.range(0));
    std::size_t sink = 0;
    optimized_cpu_bench::CompareForms(
        state, 256,
        [&](std::size_t i) { sink += OctreeLeavesMeeting(floor.mesh, floor.queries[i % floor.queries.size()]); },
        [&](std::size_t i) {
            OptimizedCpuStaticUniformGrid::CandidateSpan span;
            // The same query box as the octree walk gets for this index, answered by the tree
            // built over the sidecar's triangle bounds.
            floor.bvh.CandidateSpanFor(floor.queries[i % floor.queries.size()], &span);
            sink += span.size;
        });
    benchmark::DoNotOptimize(sink);
    state.counters["triangles"] = floor.mesh.TriangleCount();
}
BENCHMARK(BM_StaticBvhCandidatesVersusOctreeWalk)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime();

// Wheel-sized spheres on the floor: the reference query against the query
// through the stored inverse (first) and through the sidecar (second).
template <bool ThroughSidecar>
void SphereQueryComparison(benchmark::State& state)
{
    const Floor& floor = FloorOf(state.range(0));
    const GmSurfSphere wheel = physics_support::Sphere(0.35f);
    const GmIso4 floorAt = physics_support::Identity();
    GmIso4 inverse;
    // Computed once before timing, so the optimized queries are measured with the inverse already
    // at hand.
    inverse.SetInverse(floorAt);
    const LocatedGmSurf mesh = physics_support::Located(floor.mesh, floorAt);
    std::size_t contacts = 0;
    physics_support::CollisionList buffer;
    dodo::simulation::DeterministicExecutionScope scope;
    optimized_cpu_bench::CompareForms(
        state, 256,
        [&](std::size_t i) {
            // A fresh list for every query, in both forms, so contacts do not carry over and its
            // construction weighs on both sides.
            physics_support::CollisionList out;
            GmCollision_Sphere_Mesh(physics_support::Located(wheel, floor.wheels[i % floor.wheels.size()]), mesh, out);
            contacts += out.GetCurrentCount();
        },
        [&](std::size_t i) {
            physics_support::CollisionList out;
            const LocatedGmSurf sphere = physics_support::Located(wheel, floor.wheels[i % floor.wheels.size()]);
            // Chosen at compile time, so the timed loop holds no branch for it.
            if constexpr (ThroughSidecar) {
                GmCollision_Sphere_Mesh_OptimizedCpuWithStaticTriangleSidecar(sphere, mesh, inverse, floor.sidecar, out);
            } else {
                GmCollision_Sphere_Mesh_OptimizedCpuWithMeshInverse(sphere, mesh, inverse, out);
            }
            contacts += out.GetCurrentCount();
        });
    benchmark::DoNotOptimize(contacts);
    state.counters["triangles"] = floor.mesh.TriangleCount();
}

void BM_SphereMeshInverseVersusReference(benchmark::State& state)
{
    SphereQueryComparison<false>(state);
}
BENCHMARK(BM_SphereMeshInverseVersusReference)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime();

void BM_SphereMeshSidecarVersusReference(benchmark::State& state)
{
    SphereQueryComparison<true>(state);
}
BENCHMARK(BM_SphereMeshSidecarVersusReference)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime();

// Times whole builds from the floor's finished mesh. Each iteration starts with an empty sidecar
// and also destroys it, so that cost is included. There is no reference form here, and the
// library's own clock is used instead of manual time.
void BM_StaticMeshSidecarBuild(benchmark::State& state)
{
    const Floor& floor = FloorOf(state.range(0));
    dodo::simulation::DeterministicExecutionScope scope;
    for (auto _ : state) {
        OptimizedCpuStaticMeshTriangleSidecar sidecar;
        benchmark::DoNotOptimize(sidecar.TryBuild(floor.mesh));
    }
    state.counters["triangles"] = floor.mesh.TriangleCount();
}
BENCHMARK(BM_StaticMeshSidecarBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
