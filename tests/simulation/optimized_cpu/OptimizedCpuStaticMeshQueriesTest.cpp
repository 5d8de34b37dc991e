/*
 * Compares the optimized sphere and ellipsoid queries against a mesh with the reference queries,
 * which define the right answer. A case locates a shape and a mesh, runs the reference and its
 * variants from the same MXCSR value and compares result and contacts, plus the status flags where
 * both do arithmetic that can raise the same ones. The variants take a precomputed mesh inverse, a
 * triangle sidecar built from the very mesh object being queried, or neither. The last test does
 * the same one level up, on pairs of surfaces with materials.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshInverseQueries.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticTriangleMeshQuery.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/physics/surface/CPlugSurfaceMaterialLibrary.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"
#include "engine/physics/PhysicsExpectations.h"
#include "simulation/optimized_cpu/MeshQueryHarness.h"
#include "simulation/optimized_cpu/StaticMeshFixtures.h"
#include "simulation/optimized_cpu/StatusFlagHarness.h"
#include "support/physics/CollisionList.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace optimized_cpu_static_mesh_queries_test {

using dodo::simulation::DeterministicExecutionScope;
using optimized_cpu_test::FlagsLeftBy;
using optimized_cpu_test::InverseOf;
using optimized_cpu_test::kInexactMxcsr;
using optimized_cpu_test::kPresetMxcsrs;
using physics_support::CollisionList;
using physics_support::Located;
using optimized_cpu_test::ExpectSameContacts;
using optimized_cpu_test::QueryOutcome;
using optimized_cpu_test::RunQuery;

// Spheres and ellipsoids scattered over and around a rippled mesh placed by
// a turn and a translation; some hit faces, some edges and vertices.
class StaticMeshQueryDifferential : public testing::Test {
protected:
    // The sidecar is built from mesh_ itself, the object the tests query, since a sidecar of
    // another mesh is ignored.
    void SetUp() override
    {
        ASSERT_TRUE(scope_.Established());
        ASSERT_TRUE(sidecar_.TryBuild(mesh_));
    }

    // Draws a placement in the mesh's own space and carries it to the world through meshLocation_,
    // so the shapes land near the mesh wherever that is put. The grid is 6 wide (12 steps of 0.5),
    // so the range -0.5 to 6.5 also leaves some shapes beyond its borders.
    GmIso4 RandomShapeLocation(std::mt19937& random) const
    {
        std::uniform_real_distribution<float> across(-0.5f, 6.5f);
        std::uniform_real_distribution<float> height(-0.6f, 1.2f);
        std::uniform_real_distribution<float> angle(-3.0f, 3.0f);
        // Braces evaluate left to right, so x, height and z are drawn in that order with any
        // compiler.
        const GmVec3 local{across(random), height(random), across(random)};
        GmIso4 shapeToMesh = optimized_cpu_test::MeshLocation(angle(random), local);
        GmIso4 world;
        // The order matters: shape to mesh first, then mesh to world.
        world.SetMult(shapeToMesh, meshLocation_);
        return world;
    }

    DeterministicExecutionScope scope_;
    optimized_cpu_test::MxcsrGuard guard_;
    const GmSurfMesh mesh_ = physics_support::RippledGrid(12, 12, 0.5f, 29);
    const GmIso4 meshLocation_ = optimized_cpu_test::MeshLocation(0.7f, {3.25f, -1.5f, 10.0f});
    // Initialized from meshLocation_, which must therefore stay declared before it. It has to be
    // the inverse of the placement passed with the mesh, because the queries take it in place of
    // inverting that placement themselves.
    const GmIso4 meshInverse_ = InverseOf(meshLocation_);
    OptimizedCpuStaticMeshTriangleSidecar sidecar_;
};

// Checks both sphere variants, with the inverse alone and with the sidecar as well, at each MXCSR
// preset.
TEST_F(StaticMeshQueryDifferential, SphereQueriesGiveTheReferenceContacts)
{
    std::mt19937 random(41);
    std::uniform_real_distribution<float> radius(0.05f, 1.4f);
    int hits = 0;
    for (int round = 0; round < 1500; ++round) {
        const GmSurfSphere sphere = physics_support::Sphere(radius(random), 3);
        const GmIso4 at = RandomShapeLocation(random);
        // The mesh gets false each ninth round and the sphere each thirteenth, so in rounds 0 and
        // 117 both do. The variants must treat these surfaces just as the reference does.
        const bool meshEnabled = round % 9 != 0;
        const LocatedGmSurf a = Located(sphere, at, round % 13 != 0);
        const LocatedGmSurf b = Located(mesh_, meshLocation_, meshEnabled);
        for (const unsigned mxcsr : kPresetMxcsrs) {
            SCOPED_TRACE(testing::Message() << "round " << round << " at " << std::hex << mxcsr);
            // The reference and both variants start from the same control word; the outcome
            // carries the result, the contacts and the flags left behind.
            const QueryOutcome reference = RunQuery(mxcsr, [&](CollisionList& out) { return GmCollision_Sphere_Mesh(a, b, out); });
            const QueryOutcome inverse = RunQuery(mxcsr, [&](CollisionList& out) {
                return GmCollision_Sphere_Mesh_OptimizedCpuWithMeshInverse(a, b, meshInverse_, out);
            });
            const QueryOutcome sidecar = RunQuery(mxcsr, [&](CollisionList& out) {
                return GmCollision_Sphere_Mesh_OptimizedCpuWithStaticTriangleSidecar(a, b, meshInverse_, sidecar_, out);
            });
            // Asserted before the contacts are compared, so a differing answer stops the test at
            // its first round and preset.
            ASSERT_EQ(inverse.result, reference.result);
            ASSERT_EQ(sidecar.result, reference.result);
            ExpectSameContacts(inverse.contacts, reference.contacts);
            ExpectSameContacts(sidecar.contacts, reference.contacts);
            // The skipped inversion and edge arithmetic can only have raised
            // inexact, so with inexact raised beforehand the flags agree.
            if (mxcsr == kInexactMxcsr) {
                EXPECT_EQ(inverse.flags, reference.flags);
                EXPECT_EQ(sidecar.flags, reference.flags);
            }
            // Adds the reference's result once per preset. The final check on the sum keeps the
            // test from passing on misses alone.
            hits += reference.result;
        }
    }
    EXPECT_GT(hits, 300);
}

// Has no sidecar variant. It checks the query with a given inverse and the direct query, which
// takes only the located pair and so has to invert the placement on its own.
TEST_F(StaticMeshQueryDifferential, EllipsoidQueriesGiveTheReferenceContacts)
{
    std::mt19937 random(43);
    std::uniform_real_distribution<float> radius(0.05f, 1.2f);
    int hits = 0;
    for (int round = 0; round < 1000; ++round) {
        const GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid({radius(random), radius(random), radius(random)}, 2);
        const GmIso4 at = RandomShapeLocation(random);
        // The ellipsoid is switched off each eleventh round and the mesh each seventh, again both
        // in round 0.
        const LocatedGmSurf a = Located(ellipsoid, at, round % 11 != 0);
        const LocatedGmSurf b = Located(mesh_, meshLocation_, round % 7 != 0);
        for (const unsigned mxcsr : kPresetMxcsrs) {
            SCOPED_TRACE(testing::Message() << "round " << round << " at " << std::hex << mxcsr);
            const QueryOutcome reference =
                RunQuery(mxcsr, [&](CollisionList& out) { return GmCollision_Ellipsoid_Mesh(a, b, out); });
            const QueryOutcome inverse = RunQuery(mxcsr, [&](CollisionList& out) {
                return GmCollision_Ellipsoid_Mesh_OptimizedCpuWithMeshInverse(a, b, meshInverse_, out);
            });
            const QueryOutcome direct =
                RunQuery(mxcsr, [&](CollisionList& out) { return GmCollision_Ellipsoid_Mesh_OptimizedCpu(a, b, out); });
            ASSERT_EQ(inverse.result, reference.result);
            ExpectSameContacts(inverse.contacts, reference.contacts);
            // The reference's own operations: the flags agree from any start.
            ASSERT_EQ(direct.result, reference.result);
            ExpectSameContacts(direct.contacts, reference.contacts);
            EXPECT_EQ(direct.flags, reference.flags);
            // With the inverse supplied, inexact may go unraised where the reference raises it, so
            // the flags are compared only when it was set from the start. The direct query above
            // needs no such condition.
            if (mxcsr == kInexactMxcsr) {
                EXPECT_EQ(inverse.flags, reference.flags);
            }
            hits += reference.result;
        }
    }
    EXPECT_GT(hits, 200);
}

// Awkward encodings in the radii, the placement and the mesh's own vertices,
// on a mesh whose root box does not hold its cells and one with a
// degenerate triangle: the direct ellipsoid query still matches the
// reference contact for contact and flag for flag.
TEST(OptimizedCpuEllipsoidMeshQuery, AwkwardValuesGiveTheReferenceContactsAndFlags)
{
    // This test has no fixture, so it holds its own guard around the presets it runs under.
    optimized_cpu_test::MxcsrGuard guard;
    std::vector<GmSurfMesh> meshes;
    meshes.push_back(physics_support::RippledGrid(4, 4, 0.5f, 5));
    meshes.push_back(optimized_cpu_test::LooseRootMesh());
    // The first triangle has its three vertices on the x axis and thus no area; the second is a
    // regular one, so the mesh can still be hit.
    meshes.push_back(physics_support::Mesh({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
                                           {physics_support::MeshTriangle(0, 1, 2), physics_support::MeshTriangle(0, 3, 1)}));
    // A fixed set of awkward bit patterns followed by 64 random ones. A pattern may decode to any
    // float, which is why the comparison covers the flags too.
    std::vector<std::uint32_t> encodings = optimized_cpu_test::AdversarialFloatEncodings();
    const std::vector<std::uint32_t> random = optimized_cpu_test::RandomFloatEncodings(64, 17);
    encodings.insert(encodings.end(), random.begin(), random.end());
    std::mt19937 pick(23);
    std::uniform_real_distribution<float> across(-0.5f, 2.5f);
    std::uniform_real_distribution<float> height(-0.4f, 0.9f);
    std::uniform_int_distribution<std::size_t> which(0, encodings.size() - 1);
    // Sixteen targets: 0 to 2 are the radii, 3 to 14 the twelve floats of the placement, counted
    // from the first rotation component, and 15 the height of a mesh vertex.
    std::uniform_int_distribution<int> slot(0, 15);
    // Located surfaces keep the address of their placement.
    const GmIso4 meshAt = optimized_cpu_test::MeshLocation(0.4f, {0.25f, -0.1f, 0.5f});
    int hits = 0;
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        for (int round = 0; round < 400; ++round) {
            // A fresh copy each round, so a vertex replaced below does not carry over into the
            // next one.
            GmSurfMesh mesh = meshes[m];
            GmVec3 radii{0.3f + 0.1f * static_cast<float>(round % 5), 0.6f, 0.45f};
            GmIso4 at = optimized_cpu_test::MeshLocation(0.1f * static_cast<float>(round), {across(pick), height(pick), across(pick)});
            // One value in three rounds is replaced by an awkward encoding.
            if (round % 3 == 0) {
                const float value = std::bit_cast<float>(encodings[which(pick)]);
                const int target = slot(pick);
                if (target < 3) {
                    (&radii.x)[target] = value;
                } else if (target < 15) {
                    (&at.rotation.basisX.x)[target - 3] = value;
                } else {
                    const std::span<const GmVec3> vertices = mesh.Vertices();
                    // The vertices are exposed as const, but the mesh is this round's own
                    // non-const copy. Nothing here recomputes what the mesh derived from its
                    // vertices; both queries read the same altered object, so they must still
                    // agree.
                    const_cast<GmVec3&>(vertices[static_cast<std::size_t>(round) % vertices.size()]).y = value;
                }
            }
            const GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid(radii, 1);
            const LocatedGmSurf a = Located(ellipsoid, at, round % 7 != 0);
            const LocatedGmSurf b = Located(mesh, meshAt, round % 5 != 0);
            for (const unsigned mxcsr : kPresetMxcsrs) {
                SCOPED_TRACE(testing::Message() << "mesh " << m << " round " << round << " at " << std::hex << mxcsr);
                const QueryOutcome reference =
                    RunQuery(mxcsr, [&](CollisionList& out) { return GmCollision_Ellipsoid_Mesh(a, b, out); });
                const QueryOutcome direct = RunQuery(
                    mxcsr, [&](CollisionList& out) { return GmCollision_Ellipsoid_Mesh_OptimizedCpu(a, b, out); });
                ASSERT_EQ(direct.result, reference.result);
                ExpectSameContacts(direct.contacts, reference.contacts);
                // Compared at each preset, not just with inexact raised: the direct query is held
                // to the same flags as the reference from any start.
                EXPECT_EQ(direct.flags, reference.flags);
                hits += reference.result;
            }
        }
    }
    EXPECT_GT(hits, 100);
}

// A sidecar is an accelerator for one mesh. Given one built for another mesh, or one never built,
// the query must fall back to what it answers with the inverse alone.
TEST_F(StaticMeshQueryDifferential, SidecarOfAnotherMeshIsIgnored)
{
    const GmSurfMesh other = physics_support::FlatGrid(2, 2, 1.0f);
    OptimizedCpuStaticMeshTriangleSidecar foreignSidecar;
    ASSERT_TRUE(foreignSidecar.TryBuild(other));
    // A const reference, so that both pointers in the list below have the same type; a braced list
    // of differing pointer types would not compile.
    const OptimizedCpuStaticMeshTriangleSidecar& foreign = foreignSidecar;
    const OptimizedCpuStaticMeshTriangleSidecar empty;
    const GmSurfSphere sphere = physics_support::Sphere(0.6f);
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        const GmIso4 at = RandomShapeLocation(random);
        const LocatedGmSurf a = Located(sphere, at);
        const LocatedGmSurf b = Located(mesh_, meshLocation_);
        CollisionList expected;
        // The inverse query serves as the expected answer here; the sphere test above holds it to
        // the reference.
        const int result = GmCollision_Sphere_Mesh_OptimizedCpuWithMeshInverse(a, b, meshInverse_, expected);
        for (const OptimizedCpuStaticMeshTriangleSidecar* sidecar : {&foreign, &empty}) {
            CollisionList actual;
            ASSERT_EQ(GmCollision_Sphere_Mesh_OptimizedCpuWithStaticTriangleSidecar(a, b, meshInverse_, *sidecar, actual),
                      result);
            ExpectSameContacts(actual, expected);
        }
    }
}

TEST(OptimizedCpuStaticTriangleMeshQuery, OctreeWalkAnswersWhenTheIndexCannot)
{
    // A sphere larger than the grid's coarsest level: the sidecar walks the
    // octree and still matches the reference.
    DeterministicExecutionScope scope;
    const GmSurfMesh mesh = physics_support::FlatGrid(2, 2, 0.25f);
    OptimizedCpuStaticMeshTriangleSidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(mesh));
    OptimizedCpuStaticUniformGrid::CandidateSpan span;
    // The centre is 30 up and the radius 30.5, so the sphere reaches 0.5 below the flat mesh at
    // height 0.
    const GmIso4 at = physics_support::Translation(0.2f, 30.0f, 0.3f);
    const GmIso4 meshAt = physics_support::Identity();
    // Confirms the premise: the index gives no span for the sphere's box. If it did, the
    // comparison below would pass without the octree walk being used.
    ASSERT_FALSE(sidecar.DirectCandidateTriangleSpan({{0.2f, 30.0f, 0.3f}, {30.5f, 30.5f, 30.5f}}, &span));
    const GmSurfSphere sphere = physics_support::Sphere(30.5f);
    CollisionList expected;
    ASSERT_EQ(GmCollision_Sphere_Mesh(Located(sphere, at), Located(mesh, meshAt), expected), 1);
    CollisionList actual;
    ASSERT_EQ(GmCollision_Sphere_Mesh_OptimizedCpuWithStaticTriangleSidecar(Located(sphere, at), Located(mesh, meshAt),
                                                                           InverseOf(meshAt), sidecar, actual),
              1);
    ExpectSameContacts(actual, expected);
}

TEST(OptimizedCpuStaticTriangleMeshQuery, HierarchyIndexGivesTheReferenceContactsInsideItsRoot)
{
    // The loose root builds no grid; its hierarchy serves the spans. Within
    // the root's box the walk and the index see the same leaves.
    DeterministicExecutionScope scope;
    const GmSurfMesh mesh = optimized_cpu_test::LooseRootMesh();
    OptimizedCpuStaticMeshTriangleSidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(mesh));
    const GmIso4 meshAt = optimized_cpu_test::MeshLocation(-0.4f, {1.0f, 2.0f, 3.0f});
    const GmIso4 inverse = InverseOf(meshAt);
    int hits = 0;
    // The centres are laid out in mesh space and carried to the world by the mesh's placement
    // below, so they stay inside the root's box however the mesh is turned.
    for (float x = 0.5f; x <= 3.5f; x += 0.25f) {
        for (float z = 0.1f; z <= 0.9f; z += 0.2f) {
            SCOPED_TRACE(testing::Message() << x << ", " << z);
            const GmSurfSphere sphere = physics_support::Sphere(0.3f);
            GmIso4 at;
            at.SetMult(physics_support::Translation(x, 0.2f, z), meshAt);
            CollisionList expected;
            // Hits are counted on the reference, so a sidecar query that finds nothing cannot be
            // hidden by a loop of misses.
            hits += GmCollision_Sphere_Mesh(Located(sphere, at), Located(mesh, meshAt), expected);
            CollisionList actual;
            GmCollision_Sphere_Mesh_OptimizedCpuWithStaticTriangleSidecar(Located(sphere, at), Located(mesh, meshAt),
                                                                         inverse, sidecar, actual);
            ExpectSameContacts(actual, expected);
        }
    }
    EXPECT_GT(hits, 20);
}

TEST(OptimizedCpuStaticTriangleMeshQuery, FaceEdgeAndVertexCasesMatchTheReference)
{
    DeterministicExecutionScope scope;
    // The corners lie in the plane y = 0, and their winding, (0,0,1) cross (1,0,0), gives a normal
    // of +y. Positive heights in the cases are therefore in front of the triangle.
    const GmSurfMesh mesh = physics_support::Mesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {physics_support::MeshTriangle(0, 1, 2, 6)});
    OptimizedCpuStaticMeshTriangleSidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(mesh));
    const GmIso4 meshAt = physics_support::Identity();
    const GmIso4 inverse = InverseOf(meshAt);
    struct Case {
        const char* name;
        GmVec3 centre;
        int contacts;
    };
    // The radius is 0.5. A centre on or behind the plane gives no contact however near it is, and
    // one 0.6 above is out of reach. "Past the long edge" has x + z = 1.2 against the edge's 1,
    // about 0.14 away sideways and 0.2 up, so some 0.24 in total. "Near the start vertex" is about
    // 0.17 from the origin, and "beside the first edge" about 0.22 from the edge along z.
    const std::vector<Case> cases = {
        {"on the plane", {0.3f, 0.0f, 0.3f}, 0},
        {"behind the plane", {0.3f, -0.2f, 0.3f}, 0},
        {"beyond the radius", {0.3f, 0.6f, 0.3f}, 0},
        {"face", {0.3f, 0.2f, 0.3f}, 1},
        {"past the long edge", {0.6f, 0.2f, 0.6f}, 1},
        {"near the start vertex", {-0.1f, 0.1f, -0.1f}, 1},
        {"near an end vertex", {1.1f, 0.1f, -0.05f}, 1},
        {"beside the first edge", {-0.2f, 0.1f, 0.5f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GmSurfSphere sphere = physics_support::Sphere(0.5f, 1);
        const GmIso4 at = physics_support::Translation(c.centre.x, c.centre.y, c.centre.z);
        CollisionList expected;
        GmCollision_Sphere_Mesh(Located(sphere, at), Located(mesh, meshAt), expected);
        // Pins the reference itself to the expected count, so that the variants are not merely
        // agreeing with an empty list.
        EXPECT_EQ(expected.GetCurrentCount(), static_cast<u32>(c.contacts));
        CollisionList viaInverse;
        GmCollision_Sphere_Mesh_OptimizedCpuWithMeshInverse(Located(sphere, at), Located(mesh, meshAt), inverse,
                                                            viaInverse);
        ExpectSameContacts(viaInverse, expected);
        CollisionList viaSidecar;
        GmCollision_Sphere_Mesh_OptimizedCpuWithStaticTriangleSidecar(Located(sphere, at), Located(mesh, meshAt),
                                                                     inverse, sidecar, viaSidecar);
        ExpectSameContacts(viaSidecar, expected);
    }
}

// Wraps a shape in a surface with two materials. The geometry receives its own copy of the shape,
// so the object inside the surface is not the one passed in.
template <typename Shape>
CMwNodRef<CPlugSurface> SurfaceOf(const Shape& shape)
{
    CMwNodRef<CPlugSurfaceGeom> geometry = MakeMwNod<CPlugSurfaceGeom>();
    geometry->SetGmSurf(std::make_unique<Shape>(shape));
    CMwNodRef<CPlugSurface> surface = MakeMwNod<CPlugSurface>();
    surface->SetGeometry(geometry.Get());
    EXPECT_EQ(surface->SetMaterialCount(2), 1);
    // Slot 0 is grass and slot 1 is ice. Shapes made with material index 1 must then report ice in
    // their contacts, which shows that the index was resolved through the surface.
    surface->SetMaterialAt(0, PlugSurfaceMaterials().Default(EPlugSurfaceMaterialId_Grass));
    surface->SetMaterialAt(1, PlugSurfaceMaterials().Default(EPlugSurfaceMaterialId_Ice));
    return surface;
}

TEST(OptimizedCpuStaticMeshSurfacePairs, EveryPairMatchesTheOptimizedReferencePair)
{
    DeterministicExecutionScope scope;
    const GmSurfMesh meshShape = physics_support::FlatGrid(3, 3, 1.0f, 0.0f, 2);
    const CMwNodRef<CPlugSurface> mesh = SurfaceOf(meshShape);
    // The sidecar must be for the surface's own mesh object.
    const GmSurfMesh& stored = static_cast<const GmSurfMesh&>(*mesh->Geometry());
    OptimizedCpuStaticMeshTriangleSidecar built;
    ASSERT_TRUE(built.TryBuild(stored));
    const OptimizedCpuStaticMeshTriangleSidecar* storedSidecar = &built;

    // Covers shapes that have a fast mesh query and shapes that do not, and a surface without
    // geometry, so the dispatch is checked as well as the queries.
    const std::vector<std::pair<const char*, CMwNodRef<CPlugSurface>>> movers = {
        {"sphere", SurfaceOf(physics_support::Sphere(0.6f, 1))},
        {"ellipsoid", SurfaceOf(physics_support::Ellipsoid({0.6f, 0.4f, 0.5f}, 1))},
        {"box", SurfaceOf(physics_support::Box({0, 0, 0}, {0.4f, 0.4f, 0.4f}, 1))},
        {"mesh", SurfaceOf(physics_support::FlatGrid(1, 1, 0.5f, 0.0f, 2))},
        {"no shape", MakeMwNod<CPlugSurface>()},
    };
    // The sphere as the static side makes pairs in which the supplied inverse and sidecar belong
    // to no mesh; they must not change the answer.
    const std::vector<std::pair<const char*, const CPlugSurface*>> statics = {
        {"mesh", mesh.Get()}, {"sphere", movers[0].second.Get()}};
    // At height 0.35 the sphere (radius 0.6) and the ellipsoid (0.4 upwards) both reach the flat
    // mesh at height 0, which is what makes a result of 1 certain below.
    const GmIso4 moverAt = physics_support::Translation(1.3f, 0.35f, 1.6f);
    const GmIso4 staticAt = optimized_cpu_test::MeshLocation(0.3f, {0.2f, 0.0f, -0.1f});
    const GmIso4 inverse = InverseOf(staticAt);
    for (const auto& [moverName, mover] : movers) {
        for (const auto& [staticName, fixed] : statics) {
            SCOPED_TRACE(testing::Message() << moverName << " against " << staticName);
            const SPlugSurfaceLocatedPair pair(*mover, moverAt, *fixed, staticAt);
            CollisionList expected;
            // The expected answer is the optimized pair routine without inverse or sidecar, not
            // the plain reference query.
            const int result = CPlugSurface::ComputeCollisionOptimizedCpu(pair, expected);
            const std::string name = std::string(moverName) + "/" + staticName;
            // These two pairs must hit, so the comparison has contacts to work on. For the others
            // it is enough that the routes agree, whatever the result.
            if (name == "sphere/mesh" || name == "ellipsoid/mesh") {
                ASSERT_EQ(result, 1);
                // The mover is the pair's first surface, so its material index 1 has to appear as
                // ice on side A.
                EXPECT_EQ(expected[0].materialA, EPlugSurfaceMaterialId_Ice);
            }
            CollisionList viaInverse;
            EXPECT_EQ(ComputeCollisionOptimizedCpuWithStaticMeshInverse(pair, inverse, viaInverse), result);
            ExpectSameContacts(viaInverse, expected);
            // A null sidecar is a valid argument and must give the same answer as the built one.
            // Both go in for each pair, including those where the static side is the sphere.
            for (const OptimizedCpuStaticMeshTriangleSidecar* withSidecar : {static_cast<const OptimizedCpuStaticMeshTriangleSidecar*>(nullptr), storedSidecar}) {
                CollisionList viaSidecar;
                EXPECT_EQ(ComputeCollisionOptimizedCpuWithStaticMeshTriangleSidecar(pair, inverse, withSidecar, viaSidecar),
                          result);
                ExpectSameContacts(viaSidecar, expected);
            }
        }
    }
}

}  // namespace optimized_cpu_static_mesh_queries_test
