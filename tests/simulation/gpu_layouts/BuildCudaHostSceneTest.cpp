/*
 * Tests the flattening of a collection of static scene models into a host scene: arrays of actors,
 * surfaces, materials, vertices, triangles, octree cells and acceleration cells that refer to each
 * other by index. Small hand-built trees check the order, the slices and the copied values; other
 * cases check the build limits, the untouched output after a failure, the hash and the validity
 * check. A final test builds a whole synthetic map. Tests that expect failure start from a marked
 * scene and look for the marks afterwards.
 */
#include "simulation/gpu_layouts/BuildCudaHostScene.h"

#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/static_scene/ReplaySceneBlockPlacements.h"
#include "format/asset_repository/InstalledPackAssetRepository.h"

#include "simulation/gpu_layouts/GpuSceneModels.h"
#include "support/installed_game/SyntheticInstalledGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace build_cuda_host_scene_test {

using namespace vantorel::simulation;
using namespace gpuscenetest;
using physicstest::CollisionNode;
using physicstest::Owned;
using physicstest::PlacedCollisionNode;

// Gathers up to four subtrees in argument order and leaves out the null ones. They are pushed one
// by one because unique pointers cannot be copied out of an initializer list.
std::vector<std::unique_ptr<CPlugTree>> Children(std::unique_ptr<CPlugTree> a, std::unique_ptr<CPlugTree> b = {},
                                                 std::unique_ptr<CPlugTree> c = {},
                                                 std::unique_ptr<CPlugTree> d = {})
{
    std::vector<std::unique_ptr<CPlugTree>> children;
    // Loops over the addresses of the parameters, so that each pointer can be moved out of its own
    // parameter.
    for (auto* child : {&a, &b, &c, &d}) {
        if (*child) {
            children.push_back(std::move(*child));
        }
    }
    return children;
}

// A scene that a failed build must leave as it was.
CudaHostScene Sentinel()
{
    CudaHostScene scene;
    scene.deterministicHash = 42;
    scene.actors.resize(3);
    return scene;
}

// Checks the two marks Sentinel sets. A build that cleared or partly filled the output before
// failing would change the hash or the actor count.
void ExpectSentinel(const CudaHostScene& scene)
{
    EXPECT_EQ(scene.deterministicHash, 42u);
    EXPECT_EQ(scene.actors.size(), 3u);
}

TEST(BuildCudaHostScene, ResultNamesFollowTheTable)
{
    // The order is that of the enum's numeric values, because the loop casts the index straight to
    // a result. A result inserted in the middle shifts the names after it.
    const char* names[] = {"success",          "invalid_source",        "prototype_construction_failed",
                           "unsupported_geometry", "actor_overflow",    "surface_overflow",
                           "material_overflow", "vertex_overflow",      "triangle_overflow",
                           "octree_overflow",   "acceleration_overflow", "checkpoint_overflow",
                           "allocation_failed"};
    for (u32 value = 0; value < 13; ++value) {
        EXPECT_STREQ(CudaSceneBuildResultName(static_cast<CudaSceneBuildResult>(value)), names[value]);
    }
    // 13 is the first value past the table and 255 lies far beyond it; both must give a name
    // instead of reading outside the table.
    EXPECT_STREQ(CudaSceneBuildResultName(static_cast<CudaSceneBuildResult>(13)), "unknown");
    EXPECT_STREQ(CudaSceneBuildResultName(static_cast<CudaSceneBuildResult>(255)), "unknown");
}

TEST(BuildCudaHostScene, AnEmptyOrIncompleteSourceIsRefusedAndNothingIsWritten)
{
    CudaHostScene scene = Sentinel();
    StaticSceneModelCollection empty;
    EXPECT_EQ(BuildCudaHostScene(empty, &scene), CudaSceneBuildResult::InvalidSource);
    ExpectSentinel(scene);

    StaticSceneModelCollection incomplete;
    // A usable model is added first, so the refusal can only come from the mark and not from an
    // empty collection.
    incomplete.Add(BoxAt(0.0f));
    incomplete.MarkIncomplete("missing.Solid.Gbx");
    EXPECT_EQ(BuildCudaHostScene(incomplete, &scene), CudaSceneBuildResult::InvalidSource);
    ExpectSentinel(scene);

    StaticSceneModelCollection one;
    one.Add(BoxAt(0.0f));
    // A null output is reported as an invalid source and not written through, even though the
    // collection itself could be built.
    EXPECT_EQ(BuildCudaHostScene(one, nullptr), CudaSceneBuildResult::InvalidSource);
}

TEST(BuildCudaHostScene, ActorsCarryPosePropertiesAndCheckpointIdentity)
{
    CHmsItem::Properties notStatic = coursetest::TriggerProperties();
    // Turns the static flag off in both a trigger and a placed block, to show below that the two
    // treat it differently.
    notStatic.collisionStatic = false;
    StaticSceneModel trigger = coursetest::Trigger(BlockRaceRole::Checkpoint, 7, 10.0f, true);
    trigger.SetItemProperties(notStatic);
    StaticSceneModel placedWithProperties = BoxAt(40.0f);
    placedWithProperties.SetItemProperties(notStatic);
    StaticSceneModelCollection collection;
    // The order of adding matters: the expectations below find the actors by their position in the
    // collection.
    collection.Add(BoxAt(0.0f));
    collection.Add(coursetest::Trigger(BlockRaceRole::StartLine, 3, 5.0f));
    collection.Add(std::move(trigger));
    collection.Add(coursetest::Trigger(BlockRaceRole::FinishLine, 9, 20.0f));
    collection.Add(coursetest::Trigger(BlockRaceRole::Checkpoint, 11, 30.0f));
    collection.Add(std::move(placedWithProperties));
    const CudaHostScene scene = Build(std::move(collection));
    ASSERT_EQ(scene.actors.size(), 6u);

    const CudaSceneActor& block = scene.actors[0];
    EXPECT_EQ(block.worldPose.translation.x, 0.0f);
    EXPECT_EQ(block.purpose, static_cast<u32>(StaticScenePurpose::PlacedBlock));
    // The block-mobil defaults.
    EXPECT_EQ(block.itemProperties.collisionStatic, 1);
    EXPECT_EQ(block.itemProperties.collisionGroup, 4u);
    EXPECT_EQ(block.itemProperties.visionStatic, 1);
    EXPECT_EQ(block.itemProperties.lightEmitter, 1);
    EXPECT_EQ(block.itemProperties.shadowCasterGroupMask, 2u);
    EXPECT_EQ(block.itemProperties.shadowReceiverGroupMask, 0xFFFu);
    EXPECT_EQ(block.hasCheckpoint, 0);
    EXPECT_EQ(block.checkpointRole, 0u);
    // Actors that are not numbered checkpoints carry the no-index value here, because 0 is a real
    // slot.
    EXPECT_EQ(block.checkpointSlot, CudaNoIndex);
    EXPECT_EQ(block.hasCheckpointSpawn, 0);

    const CudaSceneActor& start = scene.actors[1];
    EXPECT_EQ(start.installationOrder, 1u);
    EXPECT_EQ(start.purpose, static_cast<u32>(StaticScenePurpose::CheckpointTrigger));
    EXPECT_EQ(start.hasCheckpoint, 1);
    EXPECT_EQ(start.checkpointRole, static_cast<u32>(BlockRaceRole::StartLine));
    EXPECT_EQ(start.raceBlockId, 3u);
    // A start line has a role and a block id but takes up no slot.
    EXPECT_EQ(start.checkpointSlot, CudaNoIndex);
    EXPECT_EQ(start.itemProperties.collisionGroup, 1u);
    EXPECT_EQ(start.itemProperties.contactInterest, 1u);
    EXPECT_EQ(start.hasCheckpointSpawn, 1);
    // The spawn stands 1 above the trigger and shares its x of 5, so it is stored in world space.
    EXPECT_EQ(start.checkpointSpawn.translation.y, 1.0f);
    EXPECT_EQ(start.checkpointSpawn.translation.x, 5.0f);

    const CudaSceneActor& checkpoint = scene.actors[2];
    // Slots count the Checkpoint role alone, in the order of adding: actors 2 and 4 get slots 0
    // and 1, and the finish line between them is passed over.
    EXPECT_EQ(checkpoint.checkpointSlot, 0u);
    EXPECT_EQ(checkpoint.respawnUsesCurrentTransform, 1);
    // A trigger is collision-static whatever its properties say; a block is not.
    EXPECT_EQ(checkpoint.itemProperties.collisionStatic, 1);
    EXPECT_EQ(scene.actors[5].itemProperties.collisionStatic, 0);
    EXPECT_EQ(scene.actors[3].checkpointSlot, CudaNoIndex);
    EXPECT_EQ(scene.actors[4].checkpointSlot, 1u);
    EXPECT_EQ(scene.actors[5].installationOrder, 5u);

    // Gaps stay zero, so the bytes depend on the values alone.
    for (const CudaSceneActor& actor : scene.actors) {
        const auto* bytes = reinterpret_cast<const u8*>(&actor);
        // The byte offsets of the gaps in the actor's layout. Adding or moving a field shifts
        // them, and this list has to follow.
        for (const u32 offset : {73u, 74u, 75u, 93u, 94u, 95u, 110u, 111u}) {
            EXPECT_EQ(bytes[offset], 0) << offset;
        }
    }
}

// Bodies of one priority share a correction by their solids' masses.
TEST(BuildCudaHostScene, EachActorCarriesTheMassOfItsSolid)
{
    const CMwNodRef<CPlugSolid> heavy =
        physicstest::SolidOwning(CollisionNode(Owned(physics_support::Box({}, {1.0f, 1.0f, 1.0f}))));
    // A copy of the solid's parameters with just the mass changed, so the other values stay at
    // their defaults.
    CPlugPhysicalParameters parameters = heavy->Physical().Parameters();
    parameters.mass = 950.0f;
    heavy->Physical().Configure(parameters);
    StaticSceneModelCollection collection;
    collection.Add(StaticSceneModel(StaticSolidPrototype(heavy.Get()), physics_support::Translation(0.0f, 0.0f, 0.0f),
                                    StaticScenePurpose::PlacedBlock));
    collection.Add(BoxAt(4.0f));
    const CudaHostScene scene = Build(std::move(collection));
    ASSERT_EQ(scene.actors.size(), 2u);
    EXPECT_EQ(scene.actors[0].solidMass, 950.0f);
    // A solid that stores no mass keeps the default one.
    EXPECT_EQ(scene.actors[1].solidMass, CPlugPhysicalObject().Parameters().mass);
}

TEST(BuildCudaHostScene, SurfacesFollowTheirChildrenAndCarryTheirGeometry)
{
    const CMwNodRef<CPlugMaterial> ice = physicstest::OwnMaterial(EPlugSurfaceMaterialId_Ice);
    const GmSurfMesh mesh = physics_support::FlatGrid(2, 1, 4.0f, 0.0f, 2);
    // The holder has no shape of its own and so gets no surface. It shows that the walk goes
    // through such nodes to the shapes below.
    auto boxHolder = CollisionNode(nullptr, nullptr,
                                   Children(CollisionNode(Owned(physics_support::Box({1, 2, 3}, {0.5f, 1, 2}, 4)))));
    // The root carries a mesh and has four children, which makes five surfaces: sphere, ellipsoid,
    // box, polygon, and then the mesh itself.
    auto tree = CollisionNode(
        Owned(mesh), nullptr,
        Children(PlacedCollisionNode(physics_support::Translation(1, 0, 0), Owned(physics_support::Sphere(0.25f, 1)),
                                     ice.Get()),
                 CollisionNode(Owned(physics_support::Ellipsoid({1, 2, 3}))), std::move(boxHolder),
                 CollisionNode(Owned(physics_support::Polygon({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, true)))));
    StaticSceneModelCollection collection;
    collection.Add(TreeModel(std::move(tree), physics_support::Translation(100, 0, 0)));
    // A second actor with the same mesh, to show that its slices begin where those of the first
    // end.
    collection.Add(TreeModel(CollisionNode(Owned(mesh)), physics_support::Translation(0, 0, 0)));
    const CudaHostScene scene = Build(std::move(collection));
    ASSERT_EQ(scene.surfaces.size(), 6u);

    // Children come before their parent, so the first actor's mesh, type 7, follows its four child
    // shapes; the last 7 belongs to the second actor.
    const u32 expectedTypes[] = {0, 1, 6, 5, 7, 7};
    for (u32 i = 0; i < 6; ++i) {
        EXPECT_EQ(scene.surfaces[i].type, expectedTypes[i]) << i;
        EXPECT_EQ(scene.surfaces[i].actorIndex, i < 5 ? 0u : 1u) << i;
        // Of the types here, the polygon, type 5, is the one that may not be appended to static
        // collision records.
        EXPECT_EQ(scene.surfaces[i].allowsStaticCollisionRecordAppend, scene.surfaces[i].type != 5) << i;
    }
    const CudaSceneSurface& sphere = scene.surfaces[0];
    EXPECT_EQ(sphere.sphereRadius, 0.25f);
    EXPECT_EQ(sphere.primitiveMaterial, 1u);
    EXPECT_EQ(sphere.usesSphereContactBuffer, 1);
    // The model stands at 100 and the node at 1 within it, which gives 101; the inverse transform
    // carries -101.
    EXPECT_EQ(sphere.localToWorld.translation.x, 101.0f);
    EXPECT_EQ(sphere.worldToLocal.translation.x, -101.0f);
    EXPECT_EQ(sphere.localBounds.halfExtents.x, 0.25f);
    EXPECT_EQ(sphere.worldBounds.center.x, 101.0f);
    // The material set on the node fills a slice of the shared material array, while the index
    // stored in the shape itself stays in primitiveMaterial.
    ASSERT_EQ(sphere.materialCount, 1u);
    EXPECT_EQ(scene.materials[sphere.firstMaterial], static_cast<u32>(EPlugSurfaceMaterialId_Ice));
    EXPECT_EQ(sphere.vertexCount, 0u);

    EXPECT_EQ(scene.surfaces[1].ellipsoidRadii.z, 3.0f);
    const CudaSceneSurface& box = scene.surfaces[2];
    EXPECT_EQ(box.boxCenter.y, 2.0f);
    EXPECT_EQ(box.boxHalfExtents.z, 2.0f);
    EXPECT_EQ(box.primitiveMaterial, 4u);
    EXPECT_EQ(box.usesSphereContactBuffer, 0);
    // The box's node has no material, so its slice is empty and only the shape's own index, 4,
    // remains.
    EXPECT_EQ(box.materialCount, 0u);
    // Fields of other shapes stay zero in a surface, which keeps the hashed bytes independent of
    // leftovers.
    EXPECT_EQ(box.sphereRadius, 0.0f);

    const CudaSceneSurface& polygon = scene.surfaces[3];
    EXPECT_EQ(polygon.polygonVertexCount, 3u);
    EXPECT_EQ(polygon.polygonVertices[1].x, 1.0f);
    EXPECT_EQ(polygon.polygonBackSide, 1);
    EXPECT_NE(polygon.polygonNormal.y, 0.0f);
    // A polygon has no box of its own, so it joins no group.
    EXPECT_EQ(polygon.localBounds.halfExtents.x, 0.0f);

    const CudaSceneSurface& first = scene.surfaces[4];
    const CudaSceneSurface& second = scene.surfaces[5];
    EXPECT_EQ(first.firstVertex, 0u);
    EXPECT_EQ(first.vertexCount, mesh.VertexCount());
    // The first mesh fills the start of the shared arrays, so the second one's offsets equal the
    // mesh's own counts.
    EXPECT_EQ(second.firstVertex, mesh.VertexCount());
    EXPECT_EQ(second.firstTriangle, mesh.TriangleCount());
    EXPECT_EQ(second.firstOctreeCell, mesh.OctreeCellCount());
    EXPECT_EQ(scene.vertices.size(), 2u * mesh.VertexCount());
    EXPECT_EQ(scene.triangles.size(), 2u * mesh.TriangleCount());
    for (u32 t = 0; t < mesh.TriangleCount(); ++t) {
        const CudaSceneTriangle& triangle = scene.triangles[second.firstTriangle + t];
        // The indices equal those in the source mesh even for the second copy, so they count from
        // the surface's first vertex and not from the start of the shared array. A reader has to
        // add firstVertex.
        EXPECT_EQ(triangle.vertexIndices[2], mesh.Triangle(t).vertexIndex[2]);
        EXPECT_EQ(triangle.material, mesh.Triangle(t).material.Index());
        // Compared by bytes, because the normal has to be copied and not computed again with
        // another rounding.
        EXPECT_EQ(std::memcmp(&triangle.normal, &mesh.Triangle(t).normal, sizeof(GmVec3)), 0);
    }
    for (u32 c = 0; c < mesh.OctreeCellCount(); ++c) {
        const CudaSceneOctreeCell& cell = scene.octreeCells[second.firstOctreeCell + c];
        EXPECT_EQ(cell.subtreeEntryCount, mesh.OctreeCell(c).SubtreeEntryCount());
        EXPECT_EQ(cell.containsTriangle, mesh.OctreeCell(c).ContainsTriangle() ? 1u : 0u);
        // A cell without a triangle stores index 0, which alone looks like the first triangle;
        // containsTriangle has to be read first.
        EXPECT_EQ(cell.triangleIndex, mesh.OctreeCell(c).ContainsTriangle() ? mesh.OctreeCell(c).TriangleIndex() : 0u);
    }
    EXPECT_TRUE(scene.Valid());
}

TEST(BuildCudaHostScene, ASurfaceBelowANodeWithoutWorldBoxJoinsNoGroup)
{
    auto holder = CollisionNode(nullptr, nullptr, Children(CollisionNode(Owned(physics_support::Box({}, {1, 1, 1})))));
    // With collision off, the holder gets no world box. The box shape below it is still written as
    // a surface but may not be appended.
    holder->State().collisionEnabled = false;
    StaticSceneModelCollection collection;
    collection.Add(TreeModel(CollisionNode(nullptr, nullptr, Children(std::move(holder))), physics_support::Identity()));
    const CudaHostScene scene = Build(std::move(collection));
    ASSERT_EQ(scene.surfaces.size(), 1u);
    EXPECT_EQ(scene.surfaces[0].allowsStaticCollisionRecordAppend, 0);
    // The group is left with a single cell that leads to no surface. An empty group still needs
    // one, since validity refuses a group with a cell count of zero.
    EXPECT_EQ(scene.accelerationGroups[3].cellCount, 1u);
}

// A shape of a class the builder does not know. The two overrides do nothing and exist so that the
// class can be instantiated.
class UnknownShape final : public GmSurf {
public:
    void ComputeBoundingBox(GmBoxAligned& out) const override { out = {}; }
    int Collide(const LocatedGmSurf&, const LocatedGmSurf&, CGmCollisionBuffer&) const override { return 0; }
};

// One row of the limit table: a label for the failure message, limits with a single value lowered,
// and the result this must give.
struct FailureCase {
    const char* name;
    CudaSceneBuildLimits limits;
    CudaSceneBuildResult expected;
};

// Two boxes with one material each, a mesh and two checkpoints: each limit
// set just below what they need.
StaticSceneModelCollection FailureCollection()
{
    // Both boxes use this same material, and it still takes two entries, one per surface:
    // materials are not shared between slices.
    const CMwNodRef<CPlugMaterial> dirt = physicstest::OwnMaterial(EPlugSurfaceMaterialId_Dirt);
    StaticSceneModelCollection collection;
    // A box with a second box as its child, so one actor with two surfaces. With the mesh and the
    // two triggers the collection comes to four actors and five surfaces.
    collection.Add(TreeModel(CollisionNode(Owned(physics_support::Box({}, {1, 1, 1})), dirt.Get(),
                                           Children(CollisionNode(Owned(physics_support::Box({}, {1, 1, 1})),
                                                                  dirt.Get()))),
                             physics_support::Identity()));
    collection.Add(TreeModel(CollisionNode(Owned(physics_support::FlatGrid(1, 1, 1.0f))), physics_support::Identity()));
    collection.Add(coursetest::Trigger(BlockRaceRole::Checkpoint, 1, 5.0f));
    collection.Add(coursetest::Trigger(BlockRaceRole::Checkpoint, 2, 9.0f));
    return collection;
}

TEST(BuildCudaHostScene, EachLimitIsEnforcedAndNothingIsWrittenOnFailure)
{
    // Built with the same arguments as the mesh in FailureCollection, so its counts are the ones
    // the limits are measured against. Change both together.
    const GmSurfMesh grid = physics_support::FlatGrid(1, 1, 1.0f);
    // Starts from the default limits and applies one change, so no other limit can be the cause of
    // the failure.
    auto limited = [](auto change) {
        CudaSceneBuildLimits limits;
        change(limits);
        return limits;
    };
    const FailureCase cases[] = {
        {"actors", limited([](auto& l) { l.maximumActors = 3; }), CudaSceneBuildResult::ActorOverflow},
        {"surfaces", limited([](auto& l) { l.maximumSurfaces = 4; }), CudaSceneBuildResult::SurfaceOverflow},
        {"materials", limited([](auto& l) { l.maximumMaterials = 1; }), CudaSceneBuildResult::MaterialOverflow},
        {"vertices", limited([&](auto& l) { l.maximumVertices = grid.VertexCount() - 1; }),
         CudaSceneBuildResult::VertexOverflow},
        {"triangles", limited([&](auto& l) { l.maximumTriangles = grid.TriangleCount() - 1; }),
         CudaSceneBuildResult::TriangleOverflow},
        {"octree", limited([&](auto& l) { l.maximumOctreeCells = grid.OctreeCellCount() - 1; }),
         CudaSceneBuildResult::OctreeOverflow},
        {"acceleration", limited([](auto& l) { l.maximumAccelerationCells = 5; }),
         CudaSceneBuildResult::AccelerationOverflow},
        {"checkpoints", limited([](auto& l) { l.maximumCheckpoints = 1; }), CudaSceneBuildResult::CheckpointOverflow},
    };
    for (const FailureCase& failure : cases) {
        // A fresh marked scene for each case, so damage done in one case is not blamed on the
        // next.
        CudaHostScene scene = Sentinel();
        EXPECT_EQ(BuildCudaHostScene(FailureCollection(), &scene, failure.limits), failure.expected) << failure.name;
        ExpectSentinel(scene);
    }
    // Exactly at each limit is allowed.
    CudaSceneBuildLimits exact;
    // Each count is one more than in the failing cases above. The limit on acceleration cells
    // keeps its default, since the number needed is not spelled out here.
    exact.maximumActors = 4;
    exact.maximumSurfaces = 5;
    exact.maximumMaterials = 2;
    exact.maximumVertices = grid.VertexCount();
    exact.maximumTriangles = grid.TriangleCount();
    exact.maximumOctreeCells = grid.OctreeCellCount();
    exact.maximumCheckpoints = 2;
    CudaHostScene scene;
    EXPECT_EQ(BuildCudaHostScene(FailureCollection(), &scene, exact), CudaSceneBuildResult::Success);
    EXPECT_EQ(scene.materials.size(), 2u);
}

TEST(BuildCudaHostScene, TheThousandAndTwentyFifthCheckpointOverflowsTheDefaultSlots)
{
    StaticSceneModelCollection collection;
    // Takes no slot, as start lines are not numbered, so the 1025 checkpoints after it are what
    // passes the limit.
    collection.Add(coursetest::Trigger(BlockRaceRole::StartLine, 0, 0.0f));
    for (u32 i = 0; i < 1025; ++i) {
        collection.Add(coursetest::Trigger(BlockRaceRole::Checkpoint, i + 1, static_cast<float>(i)));
    }
    CudaHostScene scene;
    // Called without limits, so the default number of slots applies.
    EXPECT_EQ(BuildCudaHostScene(collection, &scene), CudaSceneBuildResult::CheckpointOverflow);
}

TEST(BuildCudaHostScene, UnknownGeometryAndMissingSolidsAreReported)
{
    StaticSceneModelCollection unknown;
    // The shape cannot be expressed as any surface type, so the whole build fails; the surface is
    // not silently dropped.
    unknown.Add(TreeModel(CollisionNode(std::make_unique<UnknownShape>()), physics_support::Identity()));
    CudaHostScene scene = Sentinel();
    EXPECT_EQ(BuildCudaHostScene(unknown, &scene), CudaSceneBuildResult::UnsupportedGeometry);
    ExpectSentinel(scene);

    StaticSceneModelCollection missing;
    // A prototype with no solid at all is told apart from a solid with an unknown shape by its own
    // result.
    missing.Add(StaticSceneModel(StaticSolidPrototype(), physics_support::Identity()));
    EXPECT_EQ(BuildCudaHostScene(missing, &scene), CudaSceneBuildResult::PrototypeConstructionFailed);
    ExpectSentinel(scene);
}

TEST(BuildCudaHostScene, TheHashIsStableAndCoversTheContent)
{
    const CudaHostScene first = Build(FailureCollection());
    // The collection is built a second time with its own objects, so a hash that took in addresses
    // or leftover bytes would differ between the two.
    const CudaHostScene second = Build(FailureCollection());
    ASSERT_TRUE(first.Valid());
    EXPECT_NE(first.deterministicHash, 0u);
    EXPECT_EQ(first.deterministicHash, second.deterministicHash);
    // The scene already holds its hash here and the value still comes out the same, so the stored
    // hash does not feed into its own computation.
    EXPECT_EQ(ComputeCudaHostSceneHash(first), first.deterministicHash);

    CudaHostScene changed = first;
    // The content changes but the stored hash does not, and that mismatch alone must make the
    // scene invalid.
    changed.vertices[0].y += 1.0f;
    EXPECT_FALSE(changed.Valid());
    changed = first;
    // This time the hash is computed again after the change and has to come out different, which
    // shows that the acceleration groups are covered.
    changed.accelerationGroups[0].firstCell = 1;
    changed.deterministicHash = ComputeCudaHostSceneHash(changed);
    EXPECT_NE(changed.deterministicHash, first.deterministicHash);

    CudaHostScene cleared = first;
    cleared.Clear();
    // A cleared scene is empty and still not valid: it keeps its schema version but has a hash of
    // zero.
    EXPECT_FALSE(cleared.Valid());
    EXPECT_EQ(cleared.deterministicHash, 0u);
    EXPECT_EQ(cleared.schemaVersion, 2u);
    EXPECT_TRUE(cleared.surfaces.empty());
}

TEST(BuildCudaHostScene, ValidityChecksIndicesAndSlices)
{
    const CudaHostScene built = Build(FailureCollection());
    ASSERT_TRUE(built.Valid());
    // Changes a copy and then renews its hash. Without that step each change would fail on the
    // stale hash, and the index and slice rules would go untested.
    auto rehashed = [&](auto change) {
        CudaHostScene scene = built;
        change(scene);
        scene.deterministicHash = ComputeCudaHostSceneHash(scene);
        return scene.Valid();
    };
    // The unchanged copy must pass, or the failures below would prove nothing.
    EXPECT_TRUE(rehashed([](CudaHostScene&) {}));
    EXPECT_FALSE(rehashed([](CudaHostScene& s) { s.schemaVersion = 1; }));
    EXPECT_FALSE(rehashed([](CudaHostScene& s) { s.accelerationGroups[2].cellCount = 0; }));
    EXPECT_FALSE(rehashed([](CudaHostScene& s) { s.accelerationGroups[2].firstCell = 1000; }));
    EXPECT_FALSE(rehashed([](CudaHostScene& s) { s.accelerationCells[0].surfaceIndex = 99; }));
    EXPECT_FALSE(rehashed([](CudaHostScene& s) { s.surfaces[0].actorIndex = 99; }));
    // The scene holds two materials, so a slice of three runs past the end wherever it starts.
    EXPECT_FALSE(rehashed([](CudaHostScene& s) { s.surfaces[0].materialCount = 3; }));
    // Surface 2 is the mesh, after the two boxes, and its slice covers the whole vertex array.
    // Starting one later pushes its end one past the array.
    EXPECT_FALSE(rehashed([](CudaHostScene& s) { s.surfaces[2].firstVertex = 1; }));
    CudaSceneBuildLimits tight;
    // The scene has five surfaces. Validity is checked against the limits passed in, so a scene
    // built under the defaults can fail under tighter ones.
    tight.maximumSurfaces = 1;
    EXPECT_FALSE(built.Valid(tight));
}

TEST(BuildCudaHostScene, TheSyntheticMapFlattensIntoTheBlockGroup)
{
    const auto game = gametest::SyntheticInstalledGame::Create();
    const auto environment = game->OpenEnvironment();
    const CMwNodRef<CGameCtnChallenge> map =
        gametest::BuildSyntheticMap(*environment, gametest::SmallCircuit().blocks);
    ReplaySceneBlockPlacements placements;
    placements.PopulateFromChallenge(*map);
    StaticSceneModelCollection models;
    // The placements are filled from the map before the models are collected, as the models are
    // made from them.
    ASSERT_TRUE(environment->CollectStaticSceneModels(environment.get(), CGameCtnReplayMapInput(), placements, models));

    CudaHostScene scene;
    ASSERT_EQ(BuildCudaHostScene(models, &scene), CudaSceneBuildResult::Success);
    EXPECT_EQ(scene.actors.size(), models.Models().size());
    ASSERT_FALSE(scene.surfaces.empty());
    u32 blockGroupSurfaces = 0;
    for (const CudaSceneSurface& surface : scene.surfaces) {
        const auto& properties = scene.actors[surface.actorIndex].itemProperties;
        // Counts the surfaces that belong in the block group by the actor's flags:
        // collision-static, group 4, and allowed to be appended.
        blockGroupSurfaces += properties.collisionStatic && properties.collisionGroup == 4 &&
                              surface.allowsStaticCollisionRecordAppend;
    }
    u32 leaves = 0;
    // Index 3 is the group checked against the surfaces of collision group 4.
    const CudaSceneAccelerationRange& group = scene.accelerationGroups[3];
    for (u32 c = group.firstCell; c < group.firstCell + group.cellCount; ++c) {
        // Inner cells carry the no-index value, so this counts leaves alone. The total has to
        // equal the count above, so no block surface is missing or listed twice without another
        // missing.
        leaves += scene.accelerationCells[c].surfaceIndex != CudaNoIndex;
    }
    EXPECT_GT(blockGroupSurfaces, 0u);
    EXPECT_EQ(leaves, blockGroupSurfaces);
    // The group's first cell is its root, and its entry count spans the whole group including
    // itself. A reader can thus skip a subtree by adding its count.
    EXPECT_EQ(scene.accelerationCells[group.firstCell].subtreeEntryCount, group.cellCount);

    CudaHostScene again;
    ASSERT_EQ(BuildCudaHostScene(models, &again), CudaSceneBuildResult::Success);
    // The same models flattened twice must give the same hash, here for a whole map and not just a
    // handful of shapes.
    EXPECT_EQ(again.deterministicHash, scene.deterministicHash);
}

}  // namespace build_cuda_host_scene_test
