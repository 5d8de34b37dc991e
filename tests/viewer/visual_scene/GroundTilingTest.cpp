// Dirt and grass ground cut into texture cells, each turned by its own
// quarter turn, and clip ground without its coplanar overlap.
#include "harness/AppTestCase.h"

#include "RenderSceneFixtures.h"
#include "viewer/batches/PolygonClipping.h"
#include "viewer/batches/StaticVisualBatch.h"

#include <QtTest/QTest>

#include <cmath>
#include <set>

namespace ground_tiling_test {

using namespace quenwick::viewer;
using namespace quenwick::test::render_scene;
namespace clip = quenwick::viewer::polygon_clipping;

// Grass of a placed block: 4 m cells on the ground plane.
PhysicsSandboxRenderScene GrassScene(std::vector<PhysicsSandboxRenderMesh> meshes, Purpose purpose)
{
    PhysicsSandboxRenderScene scene;
    scene.materials.push_back(Material(GrassSurface));
    // One instance per mesh, in the order given and all with the one grass material. The order
    // matters for clips, where the later mesh gives way to the earlier one.
    for (std::uint32_t i = 0; i < meshes.size(); ++i) {
        scene.meshes.push_back(std::move(meshes[i]));
        scene.instances.push_back(Instance(i, 0, purpose, "VudirizGrassClip"));
    }
    return scene;
}

// The area on the ground plane of the batch's triangles.
float GroundArea(const StaticVisualBatch& batch)
{
    const std::vector<StaticVisualVertex> vertices = Vertices(batch);
    const std::vector<std::uint32_t> indices = Indices(batch);
    float area = 0.0f;
    // Writing k + 2 < size avoids the unsigned wrap that size - 2 would cause on an empty index
    // list.
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        const auto& a = vertices[indices[k]].position;
        const auto& b = vertices[indices[k + 1]].position;
        const auto& c = vertices[indices[k + 2]].position;
        // Half the cross product of two edges in x and z. Height is ignored and the sign dropped,
        // so tilt and winding do not matter. Overlapping triangles count twice, which is how the
        // tests below see whether an overlap was removed.
        area += std::fabs((b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2])) * 0.5f;
    }
    return area;
}

StaticVisualBatch OnlyBatch(const PhysicsSandboxRenderScene& scene)
{
    const StaticVisualBuildResult result = buildStaticVisualBatches(scene);
    if (result.batches.size() != 1) {
        // Ends the run, since the function must return a batch and could not leave through
        // QCOMPARE.
        qFatal("expected one batch, got %zu", result.batches.size());
    }
    return result.batches[0];
}

class GroundTilingTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void aTriangleInsideOneCellStaysWholeWithItsCellsTurn()
    {
        // Scaled U spans exactly [0, 1] and V [2, 3]: cell (0, 2), turned three quarters.
        const StaticVisualBatch batch =
            OnlyBatch(GrassScene({TriangleMesh({{{{0, 0, 8}, {0, 0, 12}, {4, 0, 8}}}})}, Purpose::PlacedBlock));
        QCOMPARE(batch.materialClass, 3);
        const std::vector<StaticVisualVertex> vertices = Vertices(batch);
        // U ends exactly at 1 and V at 3, on the borders of the next cells. Touching a border must
        // not cut the triangle or add vertices.
        QCOMPARE(vertices.size(), std::size_t{3});
        QCOMPARE(Indices(batch), (std::vector<std::uint32_t>{0, 1, 2}));
        QCOMPARE(clip::CellTextureRotation(0, 2, 1), 3u);
        // Three quarter turns take (u, v) within the cell to (v, 1 - u): the corner (0, 0) becomes
        // (0, 1), (0, 1) becomes (1, 1) and (1, 0) becomes (0, 0).
        QCOMPARE(vertices[0].uv0, (std::array<float, 2>{0, 1}));
        QCOMPARE(vertices[1].uv0, (std::array<float, 2>{1, 1}));
        QCOMPARE(vertices[2].uv0, (std::array<float, 2>{0, 0}));
        // The tangent turns with the texture: its first coordinate now grows along z, not x.
        QCOMPARE(vertices[0].tangent, (std::array<float, 3>{0, 0, 1}));
    }

    void aWideTriangleIsCutIntoTheCellsItCrosses()
    {
        // Scaled U spans [0.5, 2.5].
        const StaticVisualBatch batch =
            OnlyBatch(GrassScene({TriangleMesh({{{{2, 0, 8}, {6, 0, 12}, {10, 0, 8}}}})}, Purpose::PlacedBlock));
        const std::vector<StaticVisualVertex> vertices = Vertices(batch);
        const std::vector<std::uint32_t> indices = Indices(batch);
        std::set<int> cells;
        for (std::size_t k = 0; k < indices.size(); k += 3) {
            float low = 1e9f;
            float high = -1e9f;
            for (std::size_t corner = 0; corner < 3; ++corner) {
                // One cell is 4 m, so x * 0.25 is the scaled U that the cells are counted in.
                low = std::min(low, vertices[indices[k + corner]].position[0] * 0.25f);
                high = std::max(high, vertices[indices[k + corner]].position[0] * 0.25f);
            }
            // The small addition keeps a piece that starts at 0.99999 through rounding from being
            // counted in cell 0 when it belongs to cell 1.
            const int cell = static_cast<int>(std::floor(low + 1e-4f));
            QVERIFY2(high <= static_cast<float>(cell + 1) + 1e-4f, "a piece crosses its cell");
            cells.insert(cell);
            for (std::size_t corner = 0; corner < 3; ++corner) {
                const auto& uv = vertices[indices[k + corner]].uv0;
                // Coordinates restart in each cell, so they stay within 0 and 1 even after the
                // quarter turn.
                QVERIFY(uv[0] >= -1e-5f && uv[0] <= 1 + 1e-5f && uv[1] >= -1e-5f && uv[1] <= 1 + 1e-5f);
            }
        }
        QCOMPARE(cells, (std::set<int>{0, 1, 2}));
        // The triangle is 8 m wide and 4 m deep, 16 square metres. The pieces must add up to that,
        // with nothing lost or doubled at the cuts.
        QVERIFY(std::fabs(GroundArea(batch) - 16.0f) < 1e-3f);
    }

    void aLaterClipLosesWhatAnEarlierOneCoversAtItsHeight_data()
    {
        QTest::addColumn<float>("secondHeight");
        QTest::addColumn<float>("secondTilt");
        QTest::addColumn<float>("area");
        // Two squares of 16 overlap in a strip 2 m by 4 m, so removing it leaves 32 - 8 = 24. A
        // different height or a tilt means the two are not coplanar, and both stay whole.
        QTest::newRow("same height") << 0.0f << 0.0f << 24.0f;
        QTest::newRow("0.002 higher") << 0.002f << 0.0f << 32.0f;
        QTest::newRow("not flat") << 0.0f << 0.5f << 32.0f;
    }

    void aLaterClipLosesWhatAnEarlierOneCoversAtItsHeight()
    {
        QFETCH(float, secondHeight);
        QFETCH(float, secondTilt);
        QFETCH(float, area);
        PhysicsSandboxRenderMesh second = SquareMesh(2, 0, 6, 4, secondHeight);
        for (auto& vertex : second.vertices) {
            // With a tilt of 0.5 the edge at z = 4 rises by 4 * 0.5 * 0.25 = 0.5, while the edge
            // at z = 0 stays at the first square's height.
            vertex.position.y += vertex.position.z * secondTilt * 0.25f;
        }
        const StaticVisualBatch batch = OnlyBatch(GrassScene({SquareMesh(0, 0, 4, 4), second}, Purpose::Clip));
        // The cut square still counts as an instance, as it loses only part of its area.
        QCOMPARE(batch.instanceCount, 2u);
        QCOMPARE(int(batch.defaultVisible), 1);
        QVERIFY2(std::fabs(GroundArea(batch) - area) < 1e-3f, qPrintable(QString::number(GroundArea(batch))));
    }

    void placedGroundIsNeverCut()
    {
        const StaticVisualBatch batch =
            OnlyBatch(GrassScene({SquareMesh(0, 0, 4, 4), SquareMesh(2, 0, 6, 4)}, Purpose::PlacedBlock));
        // The same squares as above, at one height, but placed as blocks: the overlap stays and
        // counts twice, 16 + 16.
        QVERIFY(std::fabs(GroundArea(batch) - 32.0f) < 1e-3f);
    }

    void everyBuildTurnsTheSameCellsTheSameWay()
    {
        // The square is 40 m wide, 10 by 10 cells, half of them at negative coordinates along each
        // axis.
        const PhysicsSandboxRenderScene scene = GrassScene({SquareMesh(-20, -20, 20, 20)}, Purpose::PlacedBlock);
        const StaticVisualBatch first = OnlyBatch(scene);
        QCOMPARE(OnlyBatch(scene).vertexData, first.vertexData);
        // The turn is a fixed function of the cell and the third argument. These values pin it for
        // negative cells and for cells beyond 32 bits, so changing the function would turn
        // existing ground differently.
        QCOMPARE(clip::CellTextureRotation(1, 0, 1), 1u);
        QCOMPARE(clip::CellTextureRotation(-1, -1, 1), 3u);
        QCOMPARE(clip::CellTextureRotation(5, 7, 0), 2u);
        QCOMPARE(clip::CellTextureRotation(123456789012, -3, 2), 2u);
        QCOMPARE(clip::CellTextureRotation(-4294967296, 0, 2), 2u);
    }

    void clippingCutsAtTheBoundAndKeepsAVertexOnIt()
    {
        using static_vertex_math::Axis;
        clip::Polygon triangle(3);
        triangle[0].position = {0, 0, 0};
        triangle[1].position = {8, 0, 0};
        triangle[2].position = {0, 0, 8};
        triangle[1].color = {1, 1, 1, 1};
        // Scaled by a quarter: keep U at most 1.
        const clip::Polygon kept = clip::clipPolygonToCellBound(triangle, Axis::Y, clip::Coordinate::U, 0.25f, 1.0f, false);
        QCOMPARE(kept.size(), std::size_t{4});
        // The corner at x = 8 has U = 2 and is cut off. The new vertex lies halfway along the edge
        // from the first corner, at x = 4, and its colour is interpolated by the same half.
        QCOMPARE(kept[1].position, (std::array<float, 3>{4, 0, 0}));
        QCOMPARE(kept[1].color, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
        // A vertex on the bound passes on both sides.
        QCOMPARE(clip::clipPolygonToCellBound(triangle, Axis::Y, clip::Coordinate::V, 0.25f, 0.0f, true).size(),
                 std::size_t{3});
    }
};

QUENWICK_APP_TEST(GroundTilingTest)

}  // namespace ground_tiling_test

#include "GroundTilingTest.moc"
