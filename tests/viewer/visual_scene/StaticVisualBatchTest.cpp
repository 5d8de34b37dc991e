// Flattening a render scene into static visual batches: which instances
// count, how they group, and the attributes every vertex gets.
#include "harness/AppTestCase.h"

#include "RenderSceneFixtures.h"
#include "viewer/batches/StaticVertexMath.h"
#include "viewer/batches/StaticVisualBatch.h"
#include "viewer/materials/MaterialClasses.h"

#include <QtTest/QTest>

#include <cmath>
#include <stdexcept>

namespace static_visual_batch_test {

using namespace quenwick::viewer;
using namespace quenwick::test::render_scene;
namespace math = quenwick::viewer::static_vertex_math;

// A metal triangle: a class that keeps the mesh's own texture coordinates.
PhysicsSandboxRenderScene OneTriangleScene()
{
    // Mesh 0 and material 0 are filled and no instance is placed, so each test adds its own. The
    // triangle spans 0 to 1 in x and z at height 0, which the expected boxes and coordinates below
    // build on.
    PhysicsSandboxRenderScene scene;
    scene.meshes.push_back(TriangleMesh({{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}}}));
    scene.materials.push_back(Material(MetalSurface));
    return scene;
}

// The tolerance is absolute and per component, which suits unit vectors and small positions. A NaN
// in either vector makes a comparison false, so it fails the check.
bool Near(const math::Vec3& a, const math::Vec3& b)
{
    return std::fabs(a[0] - b[0]) < 1e-6f && std::fabs(a[1] - b[1]) < 1e-6f && std::fabs(a[2] - b[2]) < 1e-6f;
}

// Each slot builds a small scene, flattens it and checks the counters, the batch list or the
// decoded vertices. Most scenes start from OneTriangleScene, so one visible instance stands for
// one triangle and three vertices.
class StaticVisualBatchTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void anEmptySceneGivesNothing()
    {
        const StaticVisualBuildResult result = buildStaticVisualBatches(PhysicsSandboxRenderScene{});
        QVERIFY(result.batches.empty());
        QCOMPARE(result.meshCount, 0u);
        QCOMPARE(result.visibleInstanceCount, 0u);
        QCOMPARE(result.visibleTriangleCount, 0u);
        QCOMPARE(result.boundsMin, (std::array<float, 3>{}));
        QCOMPARE(result.boundsMax, (std::array<float, 3>{}));
    }

    void instancesThatAreNotDrawnCountNowhereOrAsInvalid()
    {
        PhysicsSandboxRenderScene scene = OneTriangleScene();
        // No instance uses this second mesh, yet meshCount is expected to be 2: it counts the
        // scene's meshes, not the drawn ones.
        scene.meshes.push_back(TriangleMesh({{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}}}));
        auto coarse = Instance(0, 0);
        coarse.lodLevel = 1;
        auto hidden = Instance(0, 0);
        hidden.visible = false;
        auto background = Instance(0, 0, Purpose::Environment);
        background.renderLayer = vantorel::experimental::PhysicsSandboxRenderLayer::Background;
        // The first three have valid references but are skipped for their detail level, visibility
        // flag or layer, and add to no counter checked here. The last two point past the two
        // meshes and the single material, which gives the invalid count of 2.
        scene.instances = {coarse, hidden, background, Instance(5, 0), Instance(0, 3)};
        const StaticVisualBuildResult result = buildStaticVisualBatches(scene);
        QVERIFY(result.batches.empty());
        QCOMPARE(result.meshCount, 2u);
        QCOMPARE(result.invalidReferenceCount, 2u);
        QCOMPARE(result.visibleInstanceCount, 0u);
        QCOMPARE(result.duplicateInstanceCount, 0u);
    }

    void anInstancePlacedTwiceIsDrawnOnce()
    {
        PhysicsSandboxRenderScene scene = OneTriangleScene();
        scene.materials.push_back(Material(MetalSurface));
        auto shifted = Instance(0, 0);
        // This is the smallest float above zero, so the two placements differ by the least step a
        // float allows.
        shifted.worldTransform.translation.x = std::nextafter(0.0f, 1.0f);
        auto negativeZero = Instance(0, 0);
        // Negative zero compares equal to zero although its sign bit differs, so comparing by
        // value and comparing by bytes would disagree here.
        negativeZero.worldTransform.translation.y = -0.0f;
        scene.instances = {Instance(0, 0), Instance(0, 0), Instance(0, 1), shifted, negativeZero};
        const StaticVisualBuildResult result = buildStaticVisualBatches(scene);
        // Five instances come down to two duplicates and three drawn. Only the totals are checked,
        // so a failure here does not say which variant was counted differently.
        QCOMPARE(result.duplicateInstanceCount, 2u);
        QCOMPARE(result.visibleInstanceCount, 3u);
        QCOMPARE(result.batches.size(), std::size_t{1});
        QCOMPARE(result.batches[0].instanceCount, 3u);
        QCOMPARE(result.batches[0].triangleCount, 3u);
        // Each instance's indices follow its own vertices.
        QCOMPARE(Indices(result.batches[0]), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    }

    // Qt Test pairs this with the slot of the same name without the _data suffix, so the two have
    // to be renamed together. The rows show that the match is on the whole name and on its case.
    void onlyTheGrassClipOfItsNameIsVisibleAmongClips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("defaultVisible");
        QTest::newRow("exact") << "VudirizGrassClip" << 1;
        QTest::newRow("longer") << "VudirizGrassClipX" << 0;
        QTest::newRow("other case") << "vudirizgrassclip" << 0;
    }

    void onlyTheGrassClipOfItsNameIsVisibleAmongClips()
    {
        QFETCH(QString, name);
        QFETCH(int, defaultVisible);
        PhysicsSandboxRenderScene scene = OneTriangleScene();
        scene.instances = {Instance(0, 0, Purpose::Clip, name.toStdString())};
        const StaticVisualBuildResult result = buildStaticVisualBatches(scene);
        // A hidden clip still gets its batch. Only the batch's flag and the visible count change,
        // so the batch can exist without being shown by default.
        QCOMPARE(result.batches.size(), std::size_t{1});
        QCOMPARE(int(result.batches[0].defaultVisible), defaultVisible);
        QCOMPARE(result.visibleInstanceCount, std::uint64_t(defaultVisible));
    }

    void purposesDecideDefaultVisibility()
    {
        PhysicsSandboxRenderScene scene = OneTriangleScene();
        for (const Purpose purpose : {Purpose::Environment, Purpose::Helper, Purpose::CheckpointTrigger,
                                      Purpose::Decoration}) {
            // The four instances share mesh, material and transform and differ in purpose alone,
            // which is enough to keep them from being merged as duplicates and to give each its
            // own batch.
            scene.instances.push_back(Instance(0, 0, purpose));
        }
        const StaticVisualBuildResult result = buildStaticVisualBatches(scene);
        // Batches follow the key: class, then purpose.
        QCOMPARE(result.batches.size(), std::size_t{4});
        const std::vector<std::pair<Purpose, int>> expected{
            {Purpose::Environment, 1}, {Purpose::Helper, 0}, {Purpose::CheckpointTrigger, 0}, {Purpose::Decoration, 1}};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(result.batches[i].purpose, static_cast<std::uint8_t>(expected[i].first));
            QCOMPARE(int(result.batches[i].defaultVisible), expected[i].second);
        }
        // Environment and Decoration are the two shown by default. The hidden batches are built
        // but left out of this count.
        QCOMPARE(result.visibleInstanceCount, 2u);
    }

    void batchesComeInClassOrderWithTheirBoxes()
    {
        PhysicsSandboxRenderScene scene = OneTriangleScene();
        scene.materials.push_back(Material(AsphaltSurface));
        // Metal is placed first and asphalt second, so the order expected below can't come from
        // the order of the instances.
        scene.instances = {Instance(0, 0, Purpose::PlacedBlock, "Block", {10, 0, 0}),
                           Instance(0, 1, Purpose::PlacedBlock, "Road", {0, 2, 0})};
        const StaticVisualBuildResult result = buildStaticVisualBatches(scene);
        QCOMPARE(result.batches.size(), std::size_t{2});
        QCOMPARE(result.batches[0].materialClass, int(AsphaltMaterialClass));
        QCOMPARE(result.batches[1].materialClass, int(MetalMaterialClass));
        QCOMPARE(result.batches[0].boundsMin, (std::array<float, 3>{0, 2, 0}));
        QCOMPARE(result.batches[1].boundsMax, (std::array<float, 3>{11, 0, 1}));
        // The whole box joins both batches: metal runs from x 10 to 11 at height 0, asphalt from x
        // 0 to 1 at height 2. Together that is (0, 0, 0) to (11, 2, 1).
        QCOMPARE(result.boundsMin, (std::array<float, 3>{0, 0, 0}));
        QCOMPARE(result.boundsMax, (std::array<float, 3>{11, 2, 1}));
        QCOMPARE(result.visibleTriangleCount, 2u);
    }

    void projectedClassesTakeWorldTextureCoordinates()
    {
        PhysicsSandboxRenderScene scene = OneTriangleScene();
        // With the flag off, the 0.25 and 0.75 that TriangleMesh stored must be ignored and
        // coordinates made from positions instead.
        scene.meshes[0].hasUv0 = false;
        scene.materials.push_back(Material(AsphaltSurface));
        scene.instances = {Instance(0, 0, Purpose::PlacedBlock, "Block", {10, 0, 20}),
                           Instance(0, 1, Purpose::PlacedBlock, "Road", {10, 0, 20})};
        const StaticVisualBuildResult result = buildStaticVisualBatches(scene);
        QCOMPARE(result.batches.size(), std::size_t{2});
        // Asphalt: the world position on the ground plane, a quarter per metre.
        const std::vector<StaticVisualVertex> road = Vertices(result.batches[0]);
        // Vertex 1 lies at (0, 0, 1) in the mesh and at (10, 0, 21) in the world, so its
        // coordinates are (2.5, 5.25).
        QCOMPARE(road[1].uv0, (std::array<float, 2>{10 * 0.25f, 21 * 0.25f}));
        QCOMPARE(road[1].tangent, (std::array<float, 3>{1, 0, 0}));
        // Metal keeps the mesh-space coordinates made for it.
        const std::vector<StaticVisualVertex> metal = Vertices(result.batches[1]);
        // A tenth per unit of the mesh position: (0, 0, 1) gives (0, 0.1). The instance's move by
        // (10, 0, 20) has no part in it.
        QCOMPARE(metal[1].uv0, (std::array<float, 2>{0.0f, 0.1f}));
        QCOMPARE(metal[2].uv0, (std::array<float, 2>{0.1f, 0.0f}));
    }

    void missingNormalsComeFromTheTrianglesByTheirArea()
    {
        PhysicsSandboxRenderScene scene;
        // An empty list gives a mesh without vertices but with the attribute flags set. Normals
        // and tangents are then switched off so that the builder has to make them.
        auto mesh = TriangleMesh({});
        mesh.hasNormals = false;
        mesh.hasTangents = false;
        // Vertex 0 is shared by a large upward triangle and a small one
        // facing +x; vertex 4 belongs to no triangle.
        const std::vector<std::array<float, 3>> points{{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {0, 1, 0}, {5, 5, 5}, {0, 0, 1}};
        for (const auto& p : points) {
            vantorel::experimental::PhysicsSandboxRenderVertex vertex;
            vertex.position = {p[0], p[1], p[2]};
            mesh.vertices.push_back(vertex);
        }
        // The cross products of the two triangles are (0, 16, 0) and (1, 0, 0). Summed by area,
        // vertex 0 leans strongly to +y but keeps a small +x part, which the last two normal
        // checks look for.
        mesh.indices = {0, 1, 2, 0, 3, 5};
        scene.meshes.push_back(mesh);
        scene.materials.push_back(Material(MetalSurface));
        scene.instances = {Instance(0, 0)};
        const std::vector<StaticVisualVertex> vertices = Vertices(buildStaticVisualBatches(scene).batches[0]);
        QVERIFY(Near(vertices[1].normal, {0, 1, 0}));
        QVERIFY(Near(vertices[3].normal, {1, 0, 0}));
        // No triangle adds to this vertex, so its sum is zero and can't be normalised; the
        // expected result is the upward default.
        QVERIFY(Near(vertices[4].normal, {0, 1, 0}));
        QVERIFY(vertices[0].normal[1] > vertices[0].normal[0]);
        QVERIFY(vertices[0].normal[0] > 0.0f);
        // Across an upward normal, from the x axis.
        QVERIFY(Near(vertices[1].tangent, {0, 0, 1}));
    }

    void normalsFollowTheInverseTranspose()
    {
        const float half = std::sqrt(0.5f);
        StaticVisualVertex vertex;
        vertex.normal = {half, half, 0};
        vertex.tangent = {0, 0, 1};
        math::WorldTransform stretched;
        // Stretching x by 2 halves the normal's x part under the inverse transpose: (half, half,
        // 0) becomes (half / 2, half, 0), which normalises to (1, 2, 0) / sqrt(5). Using the plain
        // matrix would give (2, 1, 0) / sqrt(5) instead.
        stretched.basisX = {2, 0, 0};
        const math::Vec3 expected{1 / std::sqrt(5.0f), 2 / std::sqrt(5.0f), 0};
        QVERIFY(Near(math::transformStaticVertex(vertex, stretched).normal, expected));

        math::WorldTransform mirrored;
        mirrored.basisX = {-1, 0, 0};
        vertex.normal = {1, 0, 0};
        QVERIFY(Near(math::transformStaticVertex(vertex, mirrored).normal, {-1, 0, 0}));

        math::WorldTransform flattened;
        // A zero axis leaves the matrix without an inverse, so the normal needs a path that does
        // not divide by the determinant. The vertex still carries the tangent (0, 0, 1) set above,
        // which now runs along its normal.
        flattened.basisY = {0, 0, 0};
        vertex.normal = {0, 0, 1};
        vertex.position = {1, 1, 1};
        const StaticVisualVertex flat = math::transformStaticVertex(vertex, flattened);
        QVERIFY(Near(flat.normal, {0, 0, 1}));
        QVERIFY(Near(flat.position, {1, 0, 1}));
        // The tangent along the normal falls back to one made from the normal.
        QVERIFY(Near(flat.tangent, {1, 0, 0}));
    }

    void flatQuadGroundIsLeftOut()
    {
        PhysicsSandboxRenderScene scene;
        std::vector<std::array<std::array<float, 3>, 3>> triangles;
        // Sixteen squares, 2 units wide, lie in a row along x at height 0. TriangleMesh gives them
        // six vertices each, 96 in total.
        for (int quad = 0; quad < 16; ++quad) {
            const auto x = static_cast<float>(quad * 2);
            triangles.push_back({{{x, 0, 0}, {x, 0, 2}, {x + 2, 0, 2}}});
            triangles.push_back({{{x, 0, 0}, {x + 2, 0, 2}, {x + 2, 0, 0}}});
        }
        auto mesh = TriangleMesh(triangles);
        // Four vertices a quad: the grid's own.
        mesh.vertices.resize(64);
        // Indices 64 to 95 wrap to 0 to 31, so that none points past the shortened vertex list.
        // The mesh keeps 96 indices and stays flat, but the later triangles no longer trace their
        // squares: indices 63, 64, 65 become 63, 0, 1.
        for (std::uint32_t& index : mesh.indices) {
            index %= 64;
        }
        scene.meshes.push_back(mesh);
        scene.materials.push_back(Material(GrassSurface));
        scene.instances = {Instance(0, 0)};
        const StaticVisualBuildResult result = buildStaticVisualBatches(scene);
        QVERIFY(result.batches.empty());
        QCOMPARE(result.visibleInstanceCount, 0u);

        // Without a block name it is drawn.
        scene.instances[0].provenance.blockName.clear();
        // Nothing else in the scene changed, so the block name alone decides between leaving the
        // mesh out and drawing it.
        QCOMPARE(buildStaticVisualBatches(scene).visibleInstanceCount, 1u);
    }

    void aBatchPastItsIndicesFailsTheBuild()
    {
        PhysicsSandboxRenderScene scene = OneTriangleScene();
        // The second placement is shifted by 5 so that it is not dropped as a duplicate. The batch
        // then needs 3 + 3 = 6 vertices, which fits a limit of 6 and not one of 5.
        scene.instances = {Instance(0, 0, Purpose::PlacedBlock, "Block", {0, 0, 0}),
                           Instance(0, 0, Purpose::PlacedBlock, "Block", {5, 0, 0})};
        QCOMPARE(buildStaticVisualBatches(scene, 6).batches.size(), std::size_t{1});
        try {
            buildStaticVisualBatches(scene, 5);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and so can't pass for the expected one.
            QFAIL("the build went on past the batch's vertex limit");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("static visual batch exceeds U32 indices"));
        }
    }
};

QUENWICK_APP_TEST(StaticVisualBatchTest)

}  // namespace static_visual_batch_test

#include "StaticVisualBatchTest.moc"
