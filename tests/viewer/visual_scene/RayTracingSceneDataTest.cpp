// The ray tracer's buffers: the std430 records, which batches and
// triangles they take, and the bounding-volume hierarchy over them.
#include "harness/AppTestCase.h"

#include "viewer/materials/MaterialClasses.h"
#include "viewer/raytracing/RayTracingSceneData.h"

#include <QtGui/QVector3D>
#include <QtTest/QTest>

#include <array>
#include <cstring>
#include <vector>

namespace ray_tracing_scene_data_test {

using namespace quenwick::viewer;

using Point = std::array<float, 3>;

// Checks the buffers that buildRayTracingSceneData makes from visual batches: the layout of
// vertices, triangles and materials, the input that is left out, and the shape of the hierarchy.
// This helper packs positions and indices into a visible batch, and TrianglesAt builds on it to
// place loose triangles by centroid. The tests turn the resulting bytes back into typed values
// with Records. Triangles are stored in the order of the leaves, so a leaf can name its share by a
// first index and a count.
StaticVisualBatch Batch(const std::vector<Point>& positions, const std::vector<std::uint32_t>& indices,
                        std::int32_t materialClass = MetalMaterialClass)
{
    StaticVisualBatch batch;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        StaticVisualVertex vertex;
        vertex.position = positions[i];
        vertex.normal = {0, 1, 0};
        vertex.uv0 = {0.5f, 0.25f};
        vertex.uv1 = {2.0f, 3.0f};
        vertex.color = {0.1f, 0.2f, 0.3f, 1.0f};
        batch.vertexData.append(reinterpret_cast<const char*>(&vertex), sizeof(vertex));
    }
    batch.indexData = QByteArray(reinterpret_cast<const char*>(indices.data()),
                                 static_cast<qsizetype>(indices.size() * sizeof(std::uint32_t)));
    batch.materialClass = materialClass;
    batch.defaultVisible = 1;
    return batch;
}

// Separate triangles around these centroids; with coordinates in quarters
// the centroids come out exact, so ties stay ties.
StaticVisualBatch TrianglesAt(const std::vector<Point>& centroids)
{
    std::vector<Point> positions;
    std::vector<std::uint32_t> indices;
    for (const Point& c : centroids) {
        // The three offsets add up to zero on each axis, which puts the centroid exactly on c.
        for (const Point& offset : {Point{-0.5f, 0, -0.25f}, Point{0.5f, 0, -0.25f}, Point{0, 0, 0.5f}}) {
            // The index is taken before the position is added, so it names the vertex that comes
            // next. No two triangles share a vertex.
            indices.push_back(static_cast<std::uint32_t>(positions.size()));
            positions.push_back({c[0] + offset[0], c[1] + offset[1], c[2] + offset[2]});
        }
    }
    return Batch(positions, indices);
}

// Record must match the buffer's layout without padding, since the bytes are copied straight in.
// Bytes beyond the last whole record are ignored.
template <typename Record>
std::vector<Record> Records(const QByteArray& bytes)
{
    std::vector<Record> records(static_cast<std::size_t>(bytes.size()) / sizeof(Record));
    if (!records.empty()) {
        std::memcpy(records.data(), bytes.constData(), records.size() * sizeof(Record));
    }
    return records;
}

using Words = std::array<std::uint32_t, 4>;
using Floats = std::array<float, 4>;

// Three vec4 values, 48 bytes. In an inner node the metadata starts with the indices of its two
// children and ends in 0. In a leaf the third word is the first triangle and the fourth the number
// of triangles, so a fourth word above zero marks a leaf.
struct Node {
    Floats boundsMin;
    Floats boundsMax;
    Words metadata;
};

class RayTracingSceneDataTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void recordsFollowTheShadersLayout()
    {
        const auto scene = buildRayTracingSceneData({Batch({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 1, 2})});
        QCOMPARE(scene->vertexCount, 3u);
        // Four vec4 values a vertex: position, normal, both texture coordinates in one, and
        // colour.
        QCOMPARE(scene->vertices.size(), qsizetype(3 * 64));
        const std::vector<Floats> vertex = Records<Floats>(scene->vertices);
        QCOMPARE(vertex[0], (Floats{1, 2, 3, 1}));
        QCOMPARE(vertex[1], (Floats{0, 1, 0, 0}));
        QCOMPARE(vertex[2], (Floats{0.5f, 0.25f, 2, 3}));
        QCOMPARE(vertex[3], (Floats{0.1f, 0.2f, 0.3f, 1}));
        // Three vertex indices, with the material class in the fourth word.
        QCOMPARE(Records<Words>(scene->triangles), (std::vector<Words>{{0, 1, 2, MetalMaterialClass}}));

        // One record for each class, whether or not a batch uses it, so that the class number can
        // serve as the index.
        QCOMPARE(scene->materialCount, 17u);
        const std::vector<Floats> materials = Records<Floats>(scene->materials);
        QCOMPARE(materials.size(), std::size_t{17});
        QCOMPARE(materials[EmissiveMaterialClass], (Floats{0.28f, 0, 0.7f, 1}));
        QCOMPARE(materials[AsphaltMaterialClass], (Floats{0.88f, 0, 0, 0}));
    }

    void onlyWellFormedVisibleTrianglesAreTraced()
    {
        // Sound geometry, so only the visibility flag can keep it out.
        StaticVisualBatch hidden = Batch({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
        hidden.defaultVisible = 0;
        StaticVisualBatch torn = Batch({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
        // The byte count is no longer a multiple of the vertex size, which rejects the whole
        // batch, vertices included.
        torn.vertexData.chop(1);
        StaticVisualBatch oddIndices = Batch({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
        // Half an index is missing, and the batch is rejected in the same way.
        oddIndices.indexData.chop(2);
        // An index equal to the vertex count drops its triangle, not the vertices.
        const StaticVisualBatch outOfRange = Batch({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3});
        // Seven indices: two triangles and one left over.
        const StaticVisualBatch seven =
            Batch({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 1, 2, 1, 3, 2, 0}, GrassMaterialClass);
        const auto scene = buildRayTracingSceneData({hidden, torn, oddIndices, outOfRange, seven});
        // Three vertices from the out-of-range batch and four from the last. The three batches
        // before them add none.
        QCOMPARE(scene->vertexCount, 7u);
        // Indices are global: the last batch's vertices start at 3.
        QCOMPARE(Records<Words>(scene->triangles),
                 (std::vector<Words>{{3, 4, 5, GrassMaterialClass}, {4, 6, 5, GrassMaterialClass}}));
        // Two triangles fit in a single leaf, which is also the root.
        QCOMPARE(scene->nodeCount, 1u);
    }

    void noTriangleGivesNoHierarchy()
    {
        const auto scene = buildRayTracingSceneData({});
        QCOMPARE(scene->triangleCount, 0u);
        QCOMPARE(scene->nodeCount, 0u);
        QVERIFY(scene->nodes.isEmpty());
        // The material table does not depend on geometry and is filled even here.
        QCOMPARE(scene->materialCount, 17u);
    }

    void threeTrianglesAreOneLeaf()
    {
        const auto scene = buildRayTracingSceneData({TrianglesAt({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})});
        const std::vector<Node> nodes = Records<Node>(scene->nodes);
        QCOMPARE(scene->nodeCount, 1u);
        // A single leaf that starts at triangle 0 and holds three.
        QCOMPARE(nodes[0].metadata, (Words{0, 0, 0, 3}));
        QCOMPARE(nodes[0].boundsMin[3], 0.0f);
        // The corners reach half a unit either side in x, so centroids at 0 to 2 give -0.5 to 2.5.
        // In z they reach from -0.25 to 0.5.
        QCOMPARE(nodes[0].boundsMin, (Floats{-0.5f, 0, -0.25f, 0}));
        QCOMPARE(nodes[0].boundsMax, (Floats{2.5f, 0, 0.5f, 0}));
    }

    // Five triangles: a root over leaves of 2 and 3, split on the axis of
    // the widest centroid spread, the smaller coordinates on the left.
    void fiveTrianglesSplitAtTheMedian_data()
    {
        QTest::addColumn<QVector3D>("spread");
        QTest::addColumn<int>("axis");
        // On equal spreads the earlier axis is taken, so a change in how ties are compared fails
        // this row or the next.
        QTest::newRow("x wins a tie with y") << QVector3D(2, 2, 1) << 0;
        QTest::newRow("y wins a tie with z") << QVector3D(1, 2, 2) << 1;
        QTest::newRow("z") << QVector3D(1, 1, 2) << 2;
    }

    void fiveTrianglesSplitAtTheMedian()
    {
        QFETCH(QVector3D, spread);
        QFETCH(int, axis);
        // Centroids at distinct steps along every axis, in shuffled order.
        const std::vector<int> steps{3, 0, 4, 1, 2};
        std::vector<Point> centroids;
        for (const int step : steps) {
            const float t = static_cast<float>(step) / 4.0f;
            centroids.push_back({spread.x() * t, spread.y() * t, spread.z() * t});
        }
        const auto scene = buildRayTracingSceneData({TrianglesAt(centroids)});
        const std::vector<Node> nodes = Records<Node>(scene->nodes);
        QCOMPARE(scene->nodeCount, 3u);
        // An inner node with children 1 and 2. Half of five rounds down, so the left one takes two
        // triangles and the right one three.
        QCOMPARE(nodes[0].metadata, (Words{1, 2, 0, 0}));
        QCOMPARE(nodes[1].metadata, (Words{0, 0, 0, 2}));
        QCOMPARE(nodes[2].metadata, (Words{0, 0, 2, 3}));
        // The left leaf holds the two lowest centroids on the split axis.
        const std::vector<Words> triangles = Records<Words>(scene->triangles);
        const std::vector<Floats> vertices = Records<Floats>(scene->vertices);
        // Compares the upper bounds of the two leaves on the split axis. The left one has to end
        // first.
        const float splitAt = nodes[1].boundsMax[axis];
        QVERIFY(splitAt < nodes[2].boundsMax[axis]);
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            float centroid = 0.0f;
            for (std::size_t corner = 0; corner < 3; ++corner) {
                // A vertex is four vec4 values and the position is the first, hence the factor 4.
                // Component axis is the coordinate that was split on.
                centroid += vertices[triangles[t][corner] * 4][axis] / 3.0f;
            }
            // The centroids lie at 0, 0.25, 0.5, 0.75 and 1 times the spread, so 0.375 falls
            // between the second and the third. With a spread of 2 the limit is 0.75, and 0 and
            // 0.5 are below it. Those two must be the first two triangles.
            QCOMPARE(centroid < spread[axis] * 0.375f, t < 2);
        }
    }
};

QUENWICK_APP_TEST(RayTracingSceneDataTest)

}  // namespace ray_tracing_scene_data_test

#include "RayTracingSceneDataTest.moc"
