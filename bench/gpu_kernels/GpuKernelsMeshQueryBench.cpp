/*
 * Times one collision query of an ellipsoid against a triangle mesh, in the optimized CPU routine
 * and in the kernels' CollideEllipsoidWithStaticMesh run on the CPU. Patch holds the mesh in both
 * forms, the GmSurfMesh and flat arrays copied from it, together with the shared poses and radii.
 * Both benchmarks report the contacts of their last query, which shows whether they did comparable
 * work.
 */
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "simulation/gpu_kernels/StaticMeshQueries.h"
#include "support/physics/CollisionList.h"
#include "support/physics/ShapeFixtures.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace gpu_kernels_mesh_query_bench {

using namespace vantorel::simulation;

// A wheel-sized ellipsoid resting on a rippled road patch: a few triangles
// met, some touched.
struct Patch {
    GmSurfMesh mesh = physics_support::RippledGrid(16, 16, 1.0f, 7);
    std::vector<GmVec3> vertices;
    std::vector<CudaSceneTriangle> triangles;
    std::vector<CudaSceneOctreeCell> cells;
    GmIso4 meshIso;
    GmIso4 pose;
    GmVec3 radii{0.4f, 0.35f, 0.4f};

    Patch()
    {
        vertices.assign(mesh.Vertices().begin(), mesh.Vertices().end());
        // Triangles keep the mesh's order, because the cells copied below refer to them by index.
        for (const GmSurfMeshTriangle& t : mesh.Triangles()) {
            triangles.push_back({t.normal, t.planeDistance, {t.vertexIndex[0], t.vertexIndex[1], t.vertexIndex[2]},
                                 t.material.Index()});
        }
        for (const SMeshOctreeCell& c : mesh.OctreeCells()) {
            // The flag tells a cell without a triangle from one holding triangle 0, as both store
            // index 0. Cells keep their order too, since the subtree entry counts describe runs of
            // this array.
            cells.push_back({c.Bounds(), c.SubtreeEntryCount(), c.ContainsTriangle() ? 1u : 0u,
                             c.ContainsTriangle() ? c.TriangleIndex() : 0u});
        }
        meshIso.SetIdentity();
        pose.SetIdentity();
        // With a y radius of 0.35 the ellipsoid reaches down to 0.3 - 0.35 = -0.05.
        pose.translation = {8.3f, 0.3f, 8.6f};
    }
};

// The optimized CPU backend's form of the query.
void EllipsoidMeshOptimizedCpu(benchmark::State& state)
{
    const Patch patch;
    const GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid(patch.radii);
    const LocatedGmSurf located = physics_support::Located(ellipsoid, patch.pose);
    const LocatedGmSurf mesh = physics_support::Located(patch.mesh, patch.meshIso);
    u32 count = 0;
    for (auto _ : state) {
        // A new list per iteration keeps the count to one query; otherwise contacts would pile up
        // over the loop.
        physics_support::CollisionList contacts;
        benchmark::DoNotOptimize(GmCollision_Ellipsoid_Mesh_OptimizedCpu(located, mesh, contacts));
        count = contacts.GetCurrentCount();
    }
    state.counters["contacts"] = count;
}
BENCHMARK(EllipsoidMeshOptimizedCpu);

// The same query as the GPU kernels run it, here on the CPU.
void EllipsoidMeshHostAndDevice(benchmark::State& state)
{
    const Patch patch;
    const gpu_kernels::FlatStaticMesh mesh{patch.vertices.data(), patch.triangles.data(), patch.cells.data(),
                                           static_cast<u32>(patch.cells.size()), patch.meshIso};
    std::vector<gpu_kernels::MeshContact> storage(64);
    u32 count = 0;
    for (auto _ : state) {
        // The sink is new each time but writes to the same 64 slots, so the query allocates no
        // contact storage here.
        gpu_kernels::MeshContactSink sink{storage.data(), static_cast<u32>(storage.size())};
        benchmark::DoNotOptimize(gpu_kernels::CollideEllipsoidWithStaticMesh(patch.pose, patch.radii, 0, mesh, sink));
        count = sink.count;
    }
    state.counters["contacts"] = count;
}
BENCHMARK(EllipsoidMeshHostAndDevice);

}  // namespace gpu_kernels_mesh_query_bench
