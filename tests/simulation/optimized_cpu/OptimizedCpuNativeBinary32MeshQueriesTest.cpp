/*
 * Holds the optimized native-float mesh queries against the reference collision routines, over
 * random placements mixed with awkward float values. ForEachAwkwardCase supplies radii, a placed
 * mesh and a placement; a test makes a sphere or ellipsoid of them and passes a reference and a
 * native query to ExpectSameAnswers, which runs both under each preset MXCSR value. The hits are
 * summed and checked against a minimum, so that agreement on empty results alone can't pass. The
 * cached variants take the inverse of the mesh placement and, for most, a triangle sidecar, both
 * prepared by the caller beforehand. Smaller tests probe the plane certificate and the arithmetic
 * helpers directly.
 */
#include "simulation/optimized_cpu/OptimizedCpuNativeBinary32MeshQueries.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineEllipsoidMeshQuery.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSphereMeshQuery.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSphereMeshQueryBody.h"
#include "simulation/optimized_cpu/OptimizedCpuInlineSurfacePairCollision.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSidecar.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleSpanMemo.h"

#include "engine/core/binary32/Binary32.h"
#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/physics/collision/GmCollisionRoutines.h"
#include "engine/physics/collision/SHmsSphereBufferContact.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/physics/surface/CPlugSurfaceMaterialLibrary.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"
#include "simulation/optimized_cpu/MeshQueryHarness.h"
#include "simulation/optimized_cpu/StaticMeshFixtures.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace optimized_cpu_native_binary32_mesh_queries_test {

using optimized_cpu_test::ExpectSameContacts;
using optimized_cpu_test::kPresetMxcsrs;
using optimized_cpu_test::QueryOutcome;
using optimized_cpu_test::RunQuery;
using physics_support::CollisionList;
using physics_support::Located;

// The native path's setting: a deterministic scope and native roots.
class NativeMeshQueries : public testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no query is compared
    // without the deterministic scope in place.
    void SetUp() override { ASSERT_TRUE(scope_.Established()); }

    // The members are built in this order and destroyed in reverse, so the guard goes first and
    // the deterministic scope last. Keep the order when adding a member. Each test gets a new
    // fixture and so a new set of scopes.
    dodo::simulation::DeterministicExecutionScope scope_;
    Binary32::NativeSqrtScope nativeRoots_;
    optimized_cpu_test::MxcsrGuard guard_;
};

// Meshes with nested and non-nested cell boxes and with degenerate
// triangles, each placed by a turn and a translation.
std::vector<GmSurfMesh> DifferentialMeshes()
{
    std::vector<GmSurfMesh> meshes;
    meshes.push_back(physics_support::RippledGrid(6, 6, 0.5f, 11));
    meshes.push_back(optimized_cpu_test::LooseRootMesh());
    // Triangle (0, 1, 2) has three points on one line and (1, 1, 4) repeats a vertex, so both have
    // no area and no usable normal. The other two are sound and together cover the unit square, so
    // this mesh can still be hit.
    meshes.push_back(physics_support::Mesh(
        {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}},
        {physics_support::MeshTriangle(0, 1, 2), physics_support::MeshTriangle(0, 3, 1),
         physics_support::MeshTriangle(1, 1, 4), physics_support::MeshTriangle(1, 3, 4)}));
    return meshes;
}

// Random placements over the meshes; one round in three carries an awkward
// encoding (signed zero, subnormal, infinity, NaN, range edges) in the
// shape's size, its placement or a mesh vertex.
template <typename Compare>
void ForEachAwkwardCase(Compare compare)
{
    std::vector<std::uint32_t> encodings = optimized_cpu_test::AdversarialFloatEncodings();
    const std::vector<std::uint32_t> random = optimized_cpu_test::RandomFloatEncodings(64, 31);
    encodings.insert(encodings.end(), random.begin(), random.end());
    // The seeds are fixed, so a failing round comes back on the next run. The standard fixes the
    // engine's output but not that of the distributions, so another standard library may draw
    // other cases; the hit minimums must leave room for that.
    std::mt19937 pick(37);
    std::uniform_real_distribution<float> across(-0.5f, 3.5f);
    std::uniform_real_distribution<float> height(-0.5f, 1.0f);
    std::uniform_real_distribution<float> size(0.05f, 1.1f);
    std::uniform_int_distribution<std::size_t> which(0, encodings.size() - 1);
    std::uniform_int_distribution<int> slot(0, 15);
    const std::vector<GmSurfMesh> meshes = DifferentialMeshes();
    const GmIso4 meshAt = optimized_cpu_test::MeshLocation(0.6f, {0.3f, -0.2f, 0.4f});
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        for (int round = 0; round < 500; ++round) {
            // The round takes its own mesh object because it may overwrite one of the vertices
            // below.
            GmSurfMesh mesh = meshes[m];
            // Braced initialisers are evaluated from left to right, so the three draws have a
            // fixed order. As plain function arguments they would not, and the cases could change
            // with the compiler.
            GmVec3 radii{size(pick), size(pick), size(pick)};
            GmIso4 at = optimized_cpu_test::MeshLocation(0.37f * static_cast<float>(round),
                                                         {across(pick), height(pick), across(pick)});
            GmIso4 world;
            // The placement is drawn relative to the mesh and then combined with meshAt, so the
            // ranges for across and height stay over the mesh however it is turned and shifted.
            world.SetMult(at, meshAt);
            if (round % 3 == 0) {
                const float value = std::bit_cast<float>(encodings[which(pick)]);
                // One of 16 slots takes the value: 0 to 2 are the radii, 3 to 14 the twelve floats
                // of the placement starting at rotation.basisX.x, and 15 a vertex height. Slot 7,
                // for example, is float 4 of the placement. Counting on from the first float
                // relies on these members lying next to each other without padding.
                const int target = slot(pick);
                if (target < 3) {
                    (&radii.x)[target] = value;
                } else if (target < 15) {
                    (&world.rotation.basisX.x)[target - 3] = value;
                } else {
                    const std::span<const GmVec3> vertices = mesh.Vertices();
                    // The round picks the vertex: in the mesh with five vertices, round 33 would
                    // change vertex 33 % 5 = 3.
                    const_cast<GmVec3&>(vertices[static_cast<std::size_t>(round) % vertices.size()]).y = value;
                }
            }
            SCOPED_TRACE(testing::Message() << "mesh " << m << " round " << round);
            // The mesh's flag is false on every fifth round and the shape's on every seventh. As
            // 3, 5 and 7 share no factor, the flags mix with the awkward values in each
            // combination: round 35 has both flags false and ordinary values, round 105 both false
            // and an awkward one.
            compare(radii, Located(mesh, meshAt, round % 5 != 0), world, round % 7 != 0);
        }
    }
}

// Runs both queries from the same MXCSR value and compares the result, the contacts and the status
// flags left behind. The return value adds up the reference results over all presets, so one
// placement that hits counts once for each preset under which it does; a minimum of 200 hits is
// not 200 placements.
template <typename Reference, typename Native>
int ExpectSameAnswers(Reference reference, Native native)
{
    int hits = 0;
    for (const unsigned mxcsr : kPresetMxcsrs) {
        SCOPED_TRACE(testing::Message() << "at " << std::hex << mxcsr);
        const QueryOutcome expected = RunQuery(mxcsr, reference);
        const QueryOutcome actual = RunQuery(mxcsr, native);
        EXPECT_EQ(actual.result, expected.result);
        ExpectSameContacts(actual.contacts, expected.contacts);
        EXPECT_EQ(actual.flags, expected.flags);
        hits += expected.result;
    }
    return hits;
}

// Copies the shape into a geometry of its own and wraps it in a surface with two materials. The
// caller's shape can go away afterwards, but its address is not that of the stored copy.
template <typename Shape>
CMwNodRef<CPlugSurface> SurfaceOf(const Shape& shape)
{
    CMwNodRef<CPlugSurfaceGeom> geometry = MakeMwNod<CPlugSurfaceGeom>();
    // Shape is deduced from the argument, so a derived shape is stored as its own type and not cut
    // down to its base.
    geometry->SetGmSurf(std::make_unique<Shape>(shape));
    CMwNodRef<CPlugSurface> surface = MakeMwNod<CPlugSurface>();
    surface->SetGeometry(geometry.Get());
    // Both slots have to exist before they are filled below. This is an EXPECT because
    // googletest's ASSERT macros need a function that returns void.
    EXPECT_EQ(surface->SetMaterialCount(2), 1);
    surface->SetMaterialAt(0, PlugSurfaceMaterials().Default(EPlugSurfaceMaterialId_Grass));
    surface->SetMaterialAt(1, PlugSurfaceMaterials().Default(EPlugSurfaceMaterialId_Ice));
    return surface;
}

TEST_F(NativeMeshQueries, SphereQueriesGiveTheReferenceContactsAndFlags)
{
    int hits = 0;
    ForEachAwkwardCase([&](const GmVec3& radii, const LocatedGmSurf& mesh, const GmIso4& at, bool enabled) {
        // Only radii.x is used, so an awkward value in slot 1 or 2 doesn't reach the sphere and
        // those rounds are ordinary ones.
        const GmSurfSphere sphere = physics_support::Sphere(radii.x, 2);
        const LocatedGmSurf a = Located(sphere, at, enabled);
        hits += ExpectSameAnswers([&](CollisionList& out) { return GmCollision_Sphere_Mesh(a, mesh, out); },
                                  [&](CollisionList& out) {
                                      return GmCollision_Sphere_Mesh_OptimizedCpuNativeBinary32(a, mesh, out);
                                  });
    });
    EXPECT_GT(hits, 200);
}

TEST_F(NativeMeshQueries, EllipsoidQueriesGiveTheReferenceContactsAndFlags)
{
    int hits = 0;
    ForEachAwkwardCase([&](const GmVec3& radii, const LocatedGmSurf& mesh, const GmIso4& at, bool enabled) {
        // All three radii count here, so each of the slots 0 to 2 reaches the query.
        const GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid(radii, 2);
        const LocatedGmSurf a = Located(ellipsoid, at, enabled);
        hits += ExpectSameAnswers([&](CollisionList& out) { return GmCollision_Ellipsoid_Mesh(a, mesh, out); },
                                  [&](CollisionList& out) {
                                      return GmCollision_Ellipsoid_Mesh_OptimizedCpuNativeBinary32(a, mesh, out);
                                  });
    });
    EXPECT_GT(hits, 200);
}

TEST_F(NativeMeshQueries, InlineSphereQueriesGiveTheReferenceContactsWithAndWithoutTheCache)
{
    int hits = 0;
    ForEachAwkwardCase([&](const GmVec3& radii, const LocatedGmSurf& mesh, const GmIso4& at, bool enabled) {
        const GmSurfSphere sphere = physics_support::Sphere(radii.x, 2);
        const LocatedGmSurf a = Located(sphere, at, enabled);
        const auto reference = [&](CollisionList& out) { return GmCollision_Sphere_Mesh(a, mesh, out); };
        // This variant is handed no inverse and no sidecar, so its status flags must agree too,
        // unlike those of the cached query below.
        hits += ExpectSameAnswers(reference, [&](CollisionList& out) {
            return GmCollision_Sphere_Mesh_InlineMathOptimizedCpuNativeBinary32(a, mesh, out);
        });

        // The cache skips the inversion and the edge arithmetic, and with
        // them their flags: the contacts still agree.
        const GmIso4 inverse = optimized_cpu_test::InverseOf(mesh.Iso());
        // Built anew for each case, after any vertex has been overwritten, because a sidecar
        // describes one particular mesh.
        OptimizedCpuStaticMeshTriangleSidecar sidecar;
        // A failed ASSERT leaves only this lambda, so the later rounds still run.
        ASSERT_TRUE(sidecar.TryBuild(mesh.Mesh()));
        for (const unsigned mxcsr : kPresetMxcsrs) {
            const QueryOutcome expected = RunQuery(mxcsr, reference);
            const QueryOutcome cached = RunQuery(mxcsr, [&](CollisionList& out) {
                return GmCollision_Sphere_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(a, mesh, inverse,
                                                                                                   sidecar, out);
            });
            EXPECT_EQ(cached.result, expected.result);
            ExpectSameContacts(cached.contacts, expected.contacts);
        }
    });
    EXPECT_GT(hits, 200);
}

// The cached walk's sphere query, which appends to the sphere's own buffer,
// runs the plain cached query's operations: the same answer, contacts and
// status flags, through a memo refilled and then reused. Its finish step
// sees each new record once, already in the world.
TEST_F(NativeMeshQueries, TheSphereBufferQueryIsThePlainCachedQuery)
{
    int hits = 0;
    ForEachAwkwardCase([&](const GmVec3& radii, const LocatedGmSurf& placedMesh, const GmIso4& at, bool) {
        const GmSurfSphere sphere = physics_support::Sphere(radii.x, 2);
        const LocatedGmSurf a = Located(sphere, at, true);
        // Both flags are forced to true, and the callback's last argument is left unnamed, so this
        // test compares only pairs that are switched on.
        const LocatedGmSurf mesh{placedMesh.surf, placedMesh.iso, true};
        const GmIso4 inverse = optimized_cpu_test::InverseOf(mesh.Iso());
        OptimizedCpuStaticMeshTriangleSidecar sidecar;
        ASSERT_TRUE(sidecar.TryBuild(mesh.Mesh()));
        // The memos live outside the preset loop: the first preset meets an empty one and the
        // later presets meet what it left. Each query has its own, so neither profits from the
        // other's work. A new case gets new memos, since its sidecar is new as well.
        OptimizedCpuStaticMeshTriangleSpanMemo plainMemo;
        OptimizedCpuStaticMeshTriangleSpanMemo bufferMemo;
        for (const unsigned mxcsr : kPresetMxcsrs) {
            SCOPED_TRACE(testing::Message() << "at " << std::hex << mxcsr);
            const QueryOutcome expected = RunQuery(mxcsr, [&](CollisionList& out) {
                return RunInlineSphereMeshQuery(a, mesh, &inverse, &sidecar, out, &plainMemo);
            });
            SHmsSphereBufferContact buffer;
            // A record already in the buffer stays first and unmoved.
            buffer.AddCollision().contactPoint = {1.0f, 2.0f, 3.0f};
            int result = 0;
            CollisionList finished;
            // Copies the record at the moment of the call, so the list shows what the finish step
            // was given and not what the buffer held in the end.
            const auto finish = [&](SHmsPhysicalCollision& contact) { finished.AddCollision() = contact; };
            // FlagsLeftBy hands back the flags, so the query's own result leaves through the
            // captured variable.
            const unsigned flags = optimized_cpu_test::FlagsLeftBy(mxcsr, [&] {
                result = CollideSphereWithStaticCachedMeshOptimizedCpuNativeBinary32(a, mesh, inverse, sidecar, buffer,
                                                                                    &bufferMemo, finish);
            });
            CollisionList contacts;
            // Starts at 1 to pass over the record placed there beforehand; what remains is what
            // the query appended.
            for (u32 i = 1; i < buffer.GetCurrentCount(); ++i) {
                contacts.AddCollision() = buffer.GetCollision(i);
            }
            EXPECT_EQ(result, expected.result);
            EXPECT_EQ(buffer.GetCollision(0).contactPoint.z, 3.0f);
            ExpectSameContacts(contacts, expected.contacts);
            // The finished list is held to the reference in full, so a record passed twice, left
            // out or passed before its final values were set would show here.
            ExpectSameContacts(finished, expected.contacts);
            EXPECT_EQ(flags, expected.flags);
            hits += expected.result;
        }
    });
    EXPECT_GT(hits, 200);
}

// The sidecar is sound but was built from the other grid. The query has to notice this and still
// give the contacts of the mesh it was asked about.
TEST_F(NativeMeshQueries, InlineSphereQueryIgnoresASidecarOfAnotherMesh)
{
    const GmSurfMesh mesh = physics_support::FlatGrid(4, 4, 1.0f);
    const GmSurfMesh other = physics_support::FlatGrid(4, 4, 1.0f, 0.5f);
    OptimizedCpuStaticMeshTriangleSidecar otherSidecar;
    ASSERT_TRUE(otherSidecar.TryBuild(other));
    const GmIso4 meshAt = optimized_cpu_test::MeshLocation(0.2f, {0.5f, 0.0f, 0.5f});
    const GmIso4 inverse = optimized_cpu_test::InverseOf(meshAt);
    const GmSurfSphere sphere = physics_support::Sphere(0.5f, 1);
    const GmIso4 at = physics_support::Translation(2.1f, 0.3f, 2.4f);
    CollisionList expected;
    // The reference must report a hit, or the comparison below would be between two empty lists.
    ASSERT_EQ(GmCollision_Sphere_Mesh(Located(sphere, at), Located(mesh, meshAt), expected), 1);
    CollisionList actual;
    ASSERT_EQ(GmCollision_Sphere_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
                  Located(sphere, at), Located(mesh, meshAt), inverse, otherSidecar, actual),
              1);
    ExpectSameContacts(actual, expected);
}

TEST_F(NativeMeshQueries, InlineSphereQueryWalksMeshesWhoseCellsStickOutOfTheirParents)
{
    // The root falls 5e-4 short of its first leaf on x: a sphere reaching
    // into that sliver meets the leaf, which the walk never reaches.
    const GmSurfMesh mesh = optimized_cpu_test::LooseRootMesh();
    OptimizedCpuStaticMeshTriangleSidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(mesh));
    // The case is only worth running on a mesh without nested boxes, so this is checked before the
    // query.
    ASSERT_FALSE(sidecar.HasNestedCellBounds());
    const GmIso4 meshAt = physics_support::Identity();
    const GmIso4 inverse = optimized_cpu_test::InverseOf(meshAt);
    const GmSurfSphere sphere = physics_support::Sphere(0.1003f, 1);
    // The sphere reaches x = -0.1 + 0.1003 = 0.0003, which is inside the sliver but 0.0002 short
    // of the root's box.
    const GmIso4 at = physics_support::Translation(-0.1f, 1e-4f, 0.5f);
    CollisionList expected;
    // The reference's miss is the answer to keep. A shortcut that tested the leaves without first
    // passing their parents would report a contact here.
    EXPECT_EQ(GmCollision_Sphere_Mesh(Located(sphere, at), Located(mesh, meshAt), expected), 0);
    CollisionList actual;
    EXPECT_EQ(GmCollision_Sphere_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
                  Located(sphere, at), Located(mesh, meshAt), inverse, sidecar, actual),
              0);
    EXPECT_EQ(actual.GetCurrentCount(), 0u);
}

TEST_F(NativeMeshQueries, InlineEllipsoidQueriesGiveTheReferenceContactsWithAndWithoutTheCache)
{
    int hits = 0;
    ForEachAwkwardCase([&](const GmVec3& radii, const LocatedGmSurf& mesh, const GmIso4& at, bool enabled) {
        const GmSurfEllipsoid ellipsoid = physics_support::Ellipsoid(radii, 2);
        const LocatedGmSurf a = Located(ellipsoid, at, enabled);
        const auto reference = [&](CollisionList& out) { return GmCollision_Ellipsoid_Mesh(a, mesh, out); };
        hits += ExpectSameAnswers(reference, [&](CollisionList& out) {
            return GmCollision_Ellipsoid_Mesh_InlineMathOptimizedCpuNativeBinary32(a, mesh, out);
        });

        const GmIso4 inverse = optimized_cpu_test::InverseOf(mesh.Iso());
        OptimizedCpuStaticMeshTriangleSidecar sidecar;
        ASSERT_TRUE(sidecar.TryBuild(mesh.Mesh()));
        for (const unsigned mxcsr : kPresetMxcsrs) {
            const QueryOutcome expected = RunQuery(mxcsr, reference);
            // The two variants differ in what they are spared: this one is given the inverse
            // alone, the next one the inverse and the triangle data. Only results and contacts are
            // compared for them, not the status flags.
            const QueryOutcome withInverse = RunQuery(mxcsr, [&](CollisionList& out) {
                return GmCollision_Ellipsoid_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticInverse(a, mesh, inverse,
                                                                                                        out);
            });
            const QueryOutcome cached = RunQuery(mxcsr, [&](CollisionList& out) {
                return GmCollision_Ellipsoid_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(a, mesh, inverse,
                                                                                                      sidecar, out);
            });
            EXPECT_EQ(withInverse.result, expected.result);
            ExpectSameContacts(withInverse.contacts, expected.contacts);
            EXPECT_EQ(cached.result, expected.result);
            ExpectSameContacts(cached.contacts, expected.contacts);
        }
    });
    EXPECT_GT(hits, 200);
}

TEST(EllipsoidPlaneCertificate, NeedsAnOrientationKeepingTransformAndPositiveRadii)
{
    const GmIso4 identity = physics_support::Identity();
    EXPECT_TRUE(CanUseEllipsoidPlaneCertificate(identity, {0.5f, 0.4f, 0.3f}));
    GmIso4 mirrored = identity;
    // Flipping one axis gives the rotation a determinant of -1, which turns a triangle's winding
    // against its transformed normal.
    mirrored.rotation.basisX.x = -1.0f;
    EXPECT_FALSE(CanUseEllipsoidPlaneCertificate(mirrored, {0.5f, 0.4f, 0.3f}));
    // One bad radius is enough to refuse, even with the other two in order.
    for (const float bad : {0.0f, -0.5f, std::bit_cast<float>(0x7FC00000u)}) {
        EXPECT_FALSE(CanUseEllipsoidPlaneCertificate(identity, {0.5f, bad, 0.3f})) << bad;
    }
}

TEST(EllipsoidPlaneCertificate, RejectsOnlyPlanesClearOfTheEllipsoid)
{
    // A triangle in the plane y = 0, normal +y (not normalised).
    OptimizedCpuStaticMeshTriangleData triangle;
    triangle.vertices[0] = {0.0f, 0.0f, 0.0f};
    triangle.vertices[1] = {0.0f, 0.0f, 2.0f};
    triangle.vertices[2] = {2.0f, 0.0f, 0.0f};
    // The cross product of the edges (0, 0, 2) and (2, 0, 0), with its length of 4 left in.
    triangle.geometricNormal = {0.0f, 4.0f, 0.0f};
    const GmVec3 radii{0.5f, 0.4f, 0.3f};
    struct Case {
        float height;
        int expected;
    };
    // The ellipsoid reaches 0.4 along the normal. Scaled by the normal's length, height 0.41 gives
    // 1.64 against a reach of 1.6 and is rejected with 1, while 0.39 gives 1.56 and is left
    // undecided with 0. A centre behind the plane gives -1 even at 0.001, well within the reach.
    // At 1e-6 behind it is too close to call and stays 0.
    for (const Case c : {Case{1.0f, 1}, Case{0.41f, 1}, Case{0.39f, 0}, Case{0.0f, 0}, Case{-0.001f, -1},
                         Case{-1e-6f, 0}}) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(EllipsoidTrianglePlaneRejection(physics_support::Translation(0.5f, c.height, 0.5f), radii, triangle),
                  c.expected);
    }
    GmIso4 infinite = physics_support::Translation(0.5f, std::bit_cast<float>(0x7F800000u), 0.5f);
    // An infinite height lies far above the plane by its sign, yet the answer is 0: a value that
    // isn't finite must not lead to a rejection.
    EXPECT_EQ(EllipsoidTrianglePlaneRejection(infinite, radii, triangle), 0);
}

TEST_F(NativeMeshQueries, InlinePairDispatchesMatchTheReferencePair)
{
    const GmSurfMesh grid = physics_support::RippledGrid(4, 4, 0.75f, 3);
    const CMwNodRef<CPlugSurface> mesh = SurfaceOf(grid);
    // SurfaceOf stored a copy of the grid, and a sidecar is only used for the mesh it was built
    // from, so it has to be built from the stored mesh and not from the local one. The cast holds
    // because a GmSurfMesh was put in.
    const GmSurfMesh& stored = static_cast<const GmSurfMesh&>(*mesh->Geometry());
    OptimizedCpuStaticMeshTriangleSidecar sidecar;
    ASSERT_TRUE(sidecar.TryBuild(stored));
    // The box and the surface without geometry are here for the dispatch itself, which must give
    // the reference's answer for them as well.
    const std::vector<std::pair<const char*, CMwNodRef<CPlugSurface>>> movers = {
        {"sphere", SurfaceOf(physics_support::Sphere(0.6f, 1))},
        {"ellipsoid", SurfaceOf(physics_support::Ellipsoid({0.6f, 0.4f, 0.5f}, 1))},
        {"box", SurfaceOf(physics_support::Box({0, 0, 0}, {0.4f, 0.4f, 0.4f}, 1))},
        {"no shape", MakeMwNod<CPlugSurface>()},
    };
    const GmIso4 meshAt = optimized_cpu_test::MeshLocation(0.3f, {0.2f, 0.0f, -0.1f});
    const GmIso4 inverse = optimized_cpu_test::InverseOf(meshAt);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> across(0.0f, 3.0f);
    std::uniform_real_distribution<float> height(-0.3f, 0.9f);
    int hits = 0;
    for (int round = 0; round < 60; ++round) {
        const GmIso4 moverAt =
            optimized_cpu_test::MeshLocation(0.5f * static_cast<float>(round), {across(random), height(random), across(random)});
        for (const auto& [name, mover] : movers) {
            SCOPED_TRACE(testing::Message() << name << " round " << round);
            const SPlugSurfaceLocatedPair pair(*mover, moverAt, *mesh, meshAt);
            hits += ExpectSameAnswers(
                [&](CollisionList& out) { return CPlugSurface::ComputeCollision(pair, out); },
                [&](CollisionList& out) { return ComputePlugSurfaceCollisionInlineMathOptimizedCpuNativeBinary32(pair, out); });
            // Null is a permitted sidecar, so the same query runs without triangle data and then
            // with it. The casts give both list entries one type; a bare nullptr would leave the
            // loop's list type undeduced.
            for (const OptimizedCpuStaticMeshTriangleSidecar* triangles :
                 {static_cast<const OptimizedCpuStaticMeshTriangleSidecar*>(nullptr),
                  static_cast<const OptimizedCpuStaticMeshTriangleSidecar*>(&sidecar)}) {
                // These comparisons don't go through RunQuery, so no preset is set for them and
                // the status flags are not compared.
                CollisionList expected;
                const int result = CPlugSurface::ComputeCollision(pair, expected);
                CollisionList actual;
                EXPECT_EQ(ComputePlugSurfaceCollisionInlineMathOptimizedCpuNativeBinary32WithStaticCache(pair, inverse,
                                                                                                        triangles, actual),
                          result);
                ExpectSameContacts(actual, expected);
            }
        }
    }
    EXPECT_GT(hits, 20);
}

// Adds nothing to GmSurfMesh but a dynamic type of its own, so a dispatch that looks at the exact
// type sees something other than a plain mesh, while the shape stays the same.
class DerivedMesh final : public GmSurfMesh {
public:
    explicit DerivedMesh(const GmSurfMesh& mesh) : GmSurfMesh(mesh) {}
};

TEST_F(NativeMeshQueries, EverySurfacePairMatchesTheReferencePair)
{
    const GmSurfMesh grid = physics_support::FlatGrid(3, 3, 1.0f, 0.0f, 2);
    const std::vector<std::pair<const char*, CMwNodRef<CPlugSurface>>> shapes = {
        {"sphere", SurfaceOf(physics_support::Sphere(0.6f, 1))},
        {"ellipsoid", SurfaceOf(physics_support::Ellipsoid({0.6f, 0.4f, 0.5f}, 1))},
        {"box", SurfaceOf(physics_support::Box({0, 0, 0}, {0.4f, 0.4f, 0.4f}, 1))},
        {"mesh", SurfaceOf(grid)},
        {"derived mesh", SurfaceOf(DerivedMesh(grid))},
        {"no shape", MakeMwNod<CPlugSurface>()},
    };
    const GmIso4 firstAt = physics_support::Translation(1.3f, 0.35f, 1.6f);
    const GmIso4 secondAt = optimized_cpu_test::MeshLocation(0.3f, {0.2f, 0.0f, -0.1f});
    int hits = 0;
    // Takes all 36 ordered pairs, so each two different shapes meet in both orders and each shape
    // also meets its own kind.
    for (const auto& [firstName, first] : shapes) {
        for (const auto& [secondName, second] : shapes) {
            SCOPED_TRACE(testing::Message() << firstName << " against " << secondName);
            const SPlugSurfaceLocatedPair pair(*first, firstAt, *second, secondAt);
            hits += ExpectSameAnswers(
                [&](CollisionList& out) { return CPlugSurface::ComputeCollision(pair, out); },
                [&](CollisionList& out) { return ComputePlugSurfaceCollisionOptimizedCpuNativeBinary32(pair, out); });
        }
    }
    // There is just one placement for each pair, and many pairs can't give a contact, so the
    // minimum is low.
    EXPECT_GT(hits, 4);
}

TEST(NativeBinary32MeshQueryHelpers, ShortVectorsStayUnnormalisedAndNaNAxesPass)
{
    const float tolerance = 1e-10f;
    // A zero vector has length 0, below the tolerance. Dividing by it would give NaN, so the bits
    // of x show that it came back as it was.
    const GmVec3 zero{};
    const GmVec3 kept = NormalizeForCollisionNativeBinary32(zero, tolerance);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(kept.x), 0u);
    const GmVec3 unit = NormalizeForCollisionNativeBinary32({0.0f, 3.0f, 4.0f}, tolerance);
    // The vector (0, 3, 4) has length 5. The comparison is exact, so 3/5 and 4/5 must round to the
    // very floats that the literals stand for.
    EXPECT_EQ(unit.y, 0.6f);
    EXPECT_EQ(unit.z, 0.8f);

    const GmBoxAligned query{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    // Boxes are given as a centre and half extents. Centres 2 apart equal the reach of 1 + 1,
    // which counts as meeting; 2.5 apart is a gap.
    EXPECT_TRUE(NativeBinary32BoundsIntersect(query, {{2.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}})) << "touching";
    EXPECT_FALSE(NativeBinary32BoundsIntersect(query, {{2.5f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}));
    // A NaN distance is not greater than the reach, so the axis shows no gap and the boxes count
    // as meeting.
    EXPECT_TRUE(NativeBinary32BoundsIntersect(query, {{std::bit_cast<float>(0x7FC00000u), 0.0f, 0.0f},
                                                      {1.0f, 1.0f, 1.0f}}));
    // The square root of -0.0 is -0.0 in IEEE 754. The bits are compared because == treats both
    // zeros as equal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(NativeBinary32Sqrt(-0.0f)), 0x80000000u);
}

}  // namespace optimized_cpu_native_binary32_mesh_queries_test
