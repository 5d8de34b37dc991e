/*
 * Measures sphere queries against a rippled triangle floor, and the building of that floor's
 * octree. Both query routines go through one template with the same floor sizes and sphere
 * positions, so their times and contact counts can be set side by side. The octree benchmark uses
 * the same floor but runs no queries.
 */
#include "engine/physics/collision/GmCollisionRoutines.h"

#include "support/physics/CollisionList.h"
#include "support/physics/ShapeFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// A rippled floor of about the given number of triangles, one metre a cell.
GmSurfMesh FloorOf(u32 triangles)
{
    // Each cell holds two triangles, so rows are triangles / (2 * cellsX): 100 gives 5 by 10
    // cells, 10000 gives 50 by 100 and 100000 gives 250 by 200. The division rounds down, so other
    // counts can yield fewer triangles than asked for.
    const u32 cellsX = triangles <= 100 ? 5 : triangles <= 10000 ? 50 : 250;
    return physics_support::RippledGrid(cellsX, triangles / (2 * cellsX), 1.0f, 1);
}

// Wheel-sized spheres resting on the floor at spread positions.
std::vector<GmIso4> WheelPositions(const GmSurfMesh& floor)
{
    GmBoxAligned box;
    floor.GetBoundingBox(box);
    // The fixed seed gives both query routines the same positions.
    std::mt19937 random(4);
    std::uniform_real_distribution<float> x(box.center.x - box.halfExtents.x, box.center.x + box.halfExtents.x);
    std::uniform_real_distribution<float> z(box.center.z - box.halfExtents.z, box.center.z + box.halfExtents.z);
    // Centres stay below the 0.35 radius used by the queries, so the lowest point of a sphere lies
    // between -0.45 and -0.05.
    std::uniform_real_distribution<float> y(-0.1f, 0.3f);
    std::vector<GmIso4> positions;
    for (int i = 0; i < 1024; ++i) {
        positions.push_back(physics_support::Translation(x(random), y(random), z(random)));
    }
    return positions;
}

// The routine is a template argument, so it is fixed at compile time for each benchmark.
template <GmCollisionRoutine Query>
void SphereAgainstMesh(benchmark::State& state)
{
    const GmSurfMesh floor = FloorOf(static_cast<u32>(state.range(0)));
    const std::vector<GmIso4> positions = WheelPositions(floor);
    const GmSurfSphere wheel = physics_support::Sphere(0.35f);
    const GmIso4 floorAt = physics_support::Identity();
    std::size_t index = 0;
    std::int64_t contacts = 0;
    for (auto _ : state) {
        // A fresh list for each query keeps the count added below to that query's contacts alone.
        physics_support::CollisionList buffer;
        Query(physics_support::Located(wheel, positions[index]), physics_support::Located(floor, floorAt), buffer);
        contacts += buffer.GetCurrentCount();
        benchmark::DoNotOptimize(buffer);
        index = (index + 1) % positions.size();
    }
    state.counters["triangles"] = floor.TriangleCount();
    // kAvgIterations divides the running total by the iteration count, giving mean contacts per
    // query.
    state.counters["contacts/query"] =
        benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}

void BM_SphereMesh(benchmark::State& state)
{
    SphereAgainstMesh<GmCollision_Sphere_Mesh>(state);
}
BENCHMARK(BM_SphereMesh)->Arg(100)->Arg(10000)->Arg(100000);

void BM_SphereMeshOptimizedCpu(benchmark::State& state)
{
    SphereAgainstMesh<GmCollision_Sphere_Mesh_OptimizedCpu>(state);
}
BENCHMARK(BM_SphereMeshOptimizedCpu)->Arg(100)->Arg(10000)->Arg(100000);

void BM_MeshOctreeBuild(benchmark::State& state)
{
    const GmSurfMesh floor = FloorOf(static_cast<u32>(state.range(0)));
    for (auto _ : state) {
        // The build works on a copy so that floor stays as it was; the copying is inside the timed
        // loop.
        GmSurfMesh copy = floor;
        copy.BuildOctree();
        benchmark::DoNotOptimize(copy.OctreeCellCount());
    }
}
BENCHMARK(BM_MeshOctreeBuild)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
