/*
 * Pins down which part of a static scene feeds which field of its fingerprint. A transform cache
 * takes the fingerprint from the zone it was last rebuilt from and reads the live scene, so edits
 * made after the rebuild show up. Addresses go into an identity hash, while records, transforms
 * and mesh data have hashes of their own beside the counts. The fixture's tests capture once,
 * alter or rebuild the scene, capture again and require that only the expected field differs.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticSurfaceTransformCache.h"

#include "engine/core/execution/DeterministicExecutionScope.h"
#include "engine/core/hash/Fnv1a64.h"
#include "simulation/optimized_cpu/StaticSceneFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace optimized_cpu_static_scene_fingerprint_test {

using Fingerprint = OptimizedCpuStaticSceneFingerprint;
using optimized_cpu_test::DerivedMesh;
using optimized_cpu_test::GridMeshSolid;
using optimized_cpu_test::MeshOf;
using optimized_cpu_test::StaticScene;
using optimized_cpu_test::UnitBoxSolid;
using physics_support::Translation;

// Little-endian bytes, hashed at the end, to check the capture's feed.
class ByteFeed {
public:
    void Add(u64 value, int byteCount)
    {
        // Writes the lowest byte first whatever the host's byte order: Add(0x0102, 4) appends 02
        // 01 00 00. The count may not exceed 8, as a shift by 64 bits is undefined.
        for (int i = 0; i < byteCount; ++i) {
            bytes_.push_back(static_cast<u8>(value >> (8 * i)));
        }
    }
    void AddPointer(const void* pointer) { Add(reinterpret_cast<std::uintptr_t>(pointer), 8); }
    // FNV-1a takes one byte at a time, so hashing the joined bytes equals hashing the pieces in
    // turn. The order and width of the Add calls therefore decide the result.
    u64 Hash() const { return dodo::hash::Fnv1a64(bytes_.data(), bytes_.size()); }

private:
    std::vector<u8> bytes_;
};

// Every field but the identity hash.
void ExpectSameContent(const Fingerprint& a, const Fingerprint& b)
{
    Fingerprint left = a;
    Fingerprint right = b;
    // Setting both copies to the same value takes this field out of the comparison and leaves
    // operator== to cover the rest.
    left.identityHash = right.identityHash = 0;
    EXPECT_EQ(left, right);
}

TEST(OptimizedCpuStaticSceneFingerprint, NeedsASourceZone)
{
    StaticScene scene;
    OptimizedCpuStaticSurfaceTransformCache cache;
    EXPECT_FALSE(cache.CaptureSourceFingerprintForTesting().has_value());
    // A zone is all that a capture needs, even one to which nothing was added; Clear lets go of it
    // again.
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    EXPECT_TRUE(cache.CaptureSourceFingerprintForTesting().has_value());
    cache.Clear();
    EXPECT_FALSE(cache.CaptureSourceFingerprintForTesting().has_value());
}

TEST(OptimizedCpuStaticSceneFingerprint, AnEmptyZoneHashesItsFixedFeed)
{
    StaticScene scene;
    OptimizedCpuStaticSurfaceTransformCache cache;
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    const std::optional<Fingerprint> captured = cache.CaptureSourceFingerprintForTesting();
    ASSERT_TRUE(captured.has_value());

    ByteFeed identity;
    ByteFeed records;
    // The zone's address goes in once, ahead of the groups.
    identity.AddPointer(&scene.Zone());
    for (u32 g = 0; g < CHmsCollisionManager_GroupCount; ++g) {
        const CHmsCollisionManager::SGroup* group = scene.Zone().GroupAtOrNull(g);
        // Each group adds its number in 4 bytes, two addresses and an 8-byte zero to the identity
        // feed. The record feed holds no addresses, so it can match between two separately built
        // scenes.
        identity.Add(g, 4);
        identity.AddPointer(group);
        identity.AddPointer(group->StaticTrees().Entries().data());
        identity.Add(0, 8);
        records.Add(g, 4);
        records.Add(1, 1);
        records.Add(0, 8);
    }
    Fingerprint expected;
    expected.identityHash = identity.Hash();
    expected.staticTreeRecordHash = records.Hash();
    // With no surfaces nothing is fed to these two hashes, so they stay at the FNV start value,
    // which is not the same as zero.
    expected.staticTransformHash = dodo::hash::Fnv1a64Start;
    expected.meshTriangleHash = dodo::hash::Fnv1a64Start;
    // Written as a literal, so a different number of groups fails here. Fields not assigned keep
    // their defaults, and the capture has to match those too.
    expected.groupCount = 5;
    EXPECT_EQ(*captured, expected);
}

// Holds a scene with one mesh solid placed twice and a box between them, a cache rebuilt from it,
// and the fingerprint taken before a test changes anything.
class SceneFingerprint : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene.Add(mesh.Get(), Translation(0.0f, 0.0f, 0.0f));
        scene.Add(box.Get(), Translation(10.0f, 0.0f, 0.0f));
        scene.Add(mesh.Get(), Translation(20.0f, 0.0f, 0.0f));
        ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
        before = Capture();
    }
    Fingerprint Capture() const
    {
        const std::optional<Fingerprint> captured = cache.CaptureSourceFingerprintForTesting();
        // ASSERT_TRUE returns without a value and cannot be used in a function that returns one.
        // After a failed capture, value_or supplies a default fingerprint so that an empty
        // optional is never read.
        EXPECT_TRUE(captured.has_value());
        return captured.value_or(Fingerprint{});
    }
    u32 FirstMeshRecord() const
    {
        // Looks the mesh up by exact geometry type and returns its number among all records, not
        // its position among the surfaces, because records without a surface are numbered too.
        for (const u32 r : scene.SurfaceRecordIndices()) {
            if (GmSurf::IsExactly<GmSurfMesh>(scene.Records()[r].SurfaceData().surface->Geometry())) {
                return r;
            }
        }
        ADD_FAILURE();
        return 0;
    }

    // Members are initialised in this order and destroyed in reverse, so the scope is there before
    // the solids are made, and the cache goes before the scene it reads.
    dodo::simulation::DeterministicExecutionScope scope;
    StaticScene scene;
    CMwNodRef<CPlugSolid> mesh = GridMeshSolid();
    CMwNodRef<CPlugSolid> box = UnitBoxSolid();
    OptimizedCpuStaticSurfaceTransformCache cache;
    Fingerprint before;
};

TEST_F(SceneFingerprint, CountsTheSceneAndRepeatsForAnUntouchedScene)
{
    const GmSurfMesh& grid = MeshOf(scene.Records()[FirstMeshRecord()]);
    EXPECT_EQ(before.groupCount, 5u);
    u64 recordCount = 0;
    for (u32 g = 0; g < CHmsCollisionManager_GroupCount; ++g) {
        recordCount += scene.Zone().GroupAtOrNull(g)->StaticTrees().GetCount();
    }
    EXPECT_EQ(before.staticTreeRecordCount, recordCount) << "over all groups, the surface-less roots included";
    EXPECT_EQ(before.staticSurfaceCount, 3u);
    EXPECT_EQ(before.meshSurfaceCount, 2u);
    // Geometry is counted per placement: both mesh surfaces share one grid, yet its vertices,
    // triangles and cells count twice.
    EXPECT_EQ(before.meshVertexCount, 2u * grid.VertexCount());
    EXPECT_EQ(before.meshTriangleCount, 2u * grid.TriangleCount());
    EXPECT_EQ(before.meshOctreeCellCount, 2u * grid.OctreeCellCount());
    EXPECT_GT(before.meshOctreeMaximumTraversalDepth, 0u);
    EXPECT_EQ(Capture(), before);
    ASSERT_TRUE(cache.CertifyForAdvance(scene.Zone()));
    EXPECT_EQ(Capture(), before) << "certifying reads only";
}

TEST_F(SceneFingerprint, ANegativeZeroVertexChangesOnlyTheMeshHash)
{
    GmSurfMesh& grid = MeshOf(scene.Records()[FirstMeshRecord()]);
    // Writes into the existing vertex array, so no address changes and the identity hash has to
    // stay put.
    GmVec3& vertex = const_cast<GmVec3&>(grid.Vertex(0));
    // The value must start as +0. As -0.0 == 0.0, only a hash over the bits can notice the change.
    ASSERT_EQ(std::bit_cast<u32>(vertex.y), 0u);
    vertex.y = -0.0f;
    Fingerprint after = Capture();
    EXPECT_NE(after.meshTriangleHash, before.meshTriangleHash);
    // Undoing the one expected difference lets a single comparison show that no other field moved.
    after.meshTriangleHash = before.meshTriangleHash;
    EXPECT_EQ(after, before);
}

TEST_F(SceneFingerprint, MovingASurfaceChangesOnlyTheTransformHash)
{
    // The cache is not rebuilt after this write, so the new hash shows that locations are read at
    // capture time.
    scene.MutableSurface(FirstMeshRecord()).location.translation.z = 0.25f;
    Fingerprint after = Capture();
    EXPECT_NE(after.staticTransformHash, before.staticTransformHash);
    after.staticTransformHash = before.staticTransformHash;
    EXPECT_EQ(after, before);
}

TEST_F(SceneFingerprint, TheSameMapBuiltAgainDiffersInIdentityOnly)
{
    // Both scenes are alive at once, so their zones cannot share an address and the identity
    // hashes are fed different bytes.
    StaticScene again;
    const CMwNodRef<CPlugSolid> otherMesh = GridMeshSolid();
    const CMwNodRef<CPlugSolid> otherBox = UnitBoxSolid();
    again.Add(otherMesh.Get(), Translation(0.0f, 0.0f, 0.0f));
    again.Add(otherBox.Get(), Translation(10.0f, 0.0f, 0.0f));
    again.Add(otherMesh.Get(), Translation(20.0f, 0.0f, 0.0f));
    OptimizedCpuStaticSurfaceTransformCache otherCache;
    ASSERT_TRUE(otherCache.TryRebuild(again.Zone()));
    const std::optional<Fingerprint> other = otherCache.CaptureSourceFingerprintForTesting();
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(other->identityHash, before.identityHash);
    ExpectSameContent(*other, before);
}

TEST(OptimizedCpuStaticSceneFingerprintShapes, ADerivedMeshCountsAsASurfaceOnly)
{
    dodo::simulation::DeterministicExecutionScope scope;
    StaticScene scene;
    const CMwNodRef<CPlugSolid> derived =
        physicstest::SurfaceSolid(std::make_unique<DerivedMesh>(physics_support::FlatGrid(2, 2, 1.0f)));
    scene.Add(derived.Get(), Translation(0.0f, 0.0f, 0.0f));
    OptimizedCpuStaticSurfaceTransformCache cache;
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    const std::optional<Fingerprint> captured = cache.CaptureSourceFingerprintForTesting();
    ASSERT_TRUE(captured.has_value());
    EXPECT_EQ(captured->staticSurfaceCount, 1u);
    // The solid counts as a surface, but the grid inside DerivedMesh adds no vertices and leaves
    // the mesh hash at its start value.
    EXPECT_EQ(captured->meshSurfaceCount, 0u);
    EXPECT_EQ(captured->meshVertexCount, 0u);
    EXPECT_EQ(captured->meshTriangleHash, dodo::hash::Fnv1a64Start);
}

TEST(OptimizedCpuStaticSceneFingerprintShapes, AnUnmeasurableMeshOctreeGivesNoFingerprint)
{
    dodo::simulation::DeterministicExecutionScope scope;
    StaticScene scene;
    const CMwNodRef<CPlugSolid> mesh = GridMeshSolid();
    scene.Add(mesh.Get(), Translation(0.0f, 0.0f, 0.0f));
    OptimizedCpuStaticSurfaceTransformCache cache;
    // The rebuild has to come first, while the octree is still intact, so that the damage below is
    // met by the capture alone.
    ASSERT_TRUE(cache.TryRebuild(scene.Zone()));
    u32 meshRecord = scene.SurfaceRecordIndices().front();
    GmSurfMesh& grid = MeshOf(scene.Records()[meshRecord]);
    // A root claiming more cells than there are breaks the hierarchy.
    const_cast<SMeshOctreeCell&>(grid.OctreeCell(0)).SetSubtreeEntryCount(grid.OctreeCellCount() + 1);
    // With N cells the root now claims N + 1, one beyond the array. The capture then returns
    // nothing at all instead of a fingerprint with partial counts.
    EXPECT_FALSE(cache.CaptureSourceFingerprintForTesting().has_value());
}

}  // namespace optimized_cpu_static_scene_fingerprint_test
