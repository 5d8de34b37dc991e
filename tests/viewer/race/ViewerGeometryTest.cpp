// The flat-coloured geometry builder, the unit sphere, run tubes and lines,
// and how a geometry object is filled.
#include "harness/AppTestCase.h"

#include "RunFixtures.h"
#include "viewer/geometry/RaceGeometry.h"
#include "viewer/geometry/UnitSphere.h"
#include "viewer/geometry/ViewerGeometry.h"
#include "viewer/trajectories/TrajectoryGeometry.h"

#include <QtTest/QTest>

#include <array>
#include <cstring>
#include <vector>

// Q_DECLARE_METATYPE lets a triangle travel inside a QVariant, which addColumn and QFETCH need for
// the "triangle" column below. The macro specialises a Qt template, so it has to stand at global
// scope, before the namespace opens.
Q_DECLARE_METATYPE(quenwick::viewer::ViewerTriangle)

namespace viewer_geometry_test {

using namespace quenwick::viewer;
using quenwick::test::FrameAt;
using vantorel::Vector3;

// Copies the raw bytes into floats instead of casting the pointer, so the alignment of the byte
// array does not matter. Bytes past the last whole float are dropped: 84 bytes give 21 floats, 86
// would too.
std::vector<float> Floats(const QByteArray& bytes)
{
    std::vector<float> values(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(values.data(), bytes.constData(), values.size() * sizeof(float));
    return values;
}

// The colour of the first vertex of a filled buffer.
std::array<float, 4> FirstColor(const ViewerGeometryBuffers& buffers)
{
    // A filled vertex is seven floats, position in 0 to 2 and colour in 3 to 6, so the buffer must
    // hold at least one vertex (28 bytes) here.
    const std::vector<float> values = Floats(buffers.filledVertices);
    return {values[3], values[4], values[5], values[6]};
}

bool SameVector(const Vector3& a, const Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The stride counts floats, not bytes: 3 for wire and line vertices, 7 for filled ones. Vertex 1
// at stride 7 is read from floats 7, 8 and 9.
Vector3 Point(const std::vector<float>& values, std::size_t vertex, std::size_t stride)
{
    return {values[vertex * stride], values[vertex * stride + 1], values[vertex * stride + 2]};
}

class ViewerGeometryTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void paletteColours_data()
    {
        QTest::addColumn<ViewerTriangle>("triangle");
        QTest::addColumn<uint>("palette");
        QTest::addColumn<float>("red");
        QTest::addColumn<float>("green");
        QTest::addColumn<float>("blue");
        // The winding decides the normal: edges (0, 0, 1) and (1, 0, 0) have the cross product (0,
        // 1, 0), so this triangle faces up. The next one gives (1, 0, 0), and the last has no
        // normal at all.
        const ViewerTriangle horizontal{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        const ViewerTriangle facingX{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const ViewerTriangle degenerate{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}};
        // Expected colours are written as base plus gain, where the gain belongs to the axis the
        // face looks along. An upward track face gets green 0.36 + 0.26 = 0.62, while the next row
        // leaves green at 0.36 and raises red.
        QTest::newRow("track, horizontal") << horizontal << TrackPalette << 0.26f << 0.36f + 0.26f << 0.43f;
        QTest::newRow("track, facing x") << facingX << TrackPalette << 0.26f + 0.20f << 0.36f << 0.43f;
        QTest::newRow("palette 6 is the track's") << horizontal << 6u << 0.26f << 0.36f + 0.26f << 0.43f;
        // A zero-area triangle has no direction to add a gain for, so just the palette's base
        // colour remains. The next row has the same palette with its red gain.
        QTest::newRow("degenerate gets the offsets") << degenerate << 0u << 0.78f << 0.26f << 0.08f;
        QTest::newRow("car 0, horizontal") << horizontal << 0u << 0.78f + 0.16f << 0.26f << 0.08f;
        QTest::newRow("car 1, facing x") << facingX << 1u << 0.08f + 0.10f << 0.26f << 0.78f;
        QTest::newRow("tube, horizontal") << horizontal << 2u << 0.10f << 0.65f + 0.22f << 0.20f;
        QTest::newRow("car 3, horizontal") << horizontal << 3u << 0.55f + 0.20f << 0.18f << 0.72f;
        QTest::newRow("car 4, facing x") << facingX << 4u << 0.72f << 0.58f << 0.08f + 0.08f;
        QTest::newRow("car 5, horizontal") << horizontal << 5u << 0.08f << 0.62f + 0.20f << 0.68f;
    }
    void paletteColours()
    {
        QFETCH(ViewerTriangle, triangle);
        QFETCH(uint, palette);
        QFETCH(float, red);
        QFETCH(float, green);
        QFETCH(float, blue);
        const std::array<float, 4> color = FirstColor(BuildViewerGeometry({triangle}, palette));
        QCOMPARE(color[0], red);
        QCOMPARE(color[1], green);
        QCOMPARE(color[2], blue);
        QCOMPARE(color[3], 1.0f);
    }

    void oneTriangleBuffers()
    {
        const ViewerTriangle triangle{{1, 2, 3}, {-4, 5, 0}, {2, -1, 7}};
        const ViewerGeometryBuffers buffers = BuildViewerGeometry({triangle}, TrackPalette);
        // Three vertices of 28 bytes make 84. The wire has two end points for each of three edges,
        // six positions of 12 bytes, which make 72.
        QCOMPARE(buffers.filledVertices.size(), 84);
        QCOMPARE(buffers.wireVertices.size(), 72);
        // The bounds are taken per axis and so need not be a corner of the triangle: x comes from
        // b, y from c and z from b again.
        QVERIFY(SameVector(buffers.boundsMin, {-4, -1, 0}));
        QVERIFY(SameVector(buffers.boundsMax, {2, 5, 7}));
        // The wire holds the three edges a-b, b-c, c-a.
        const std::vector<float> wire = Floats(buffers.wireVertices);
        const Vector3 expected[] = {triangle.a, triangle.b, triangle.b, triangle.c, triangle.c, triangle.a};
        for (std::size_t vertex = 0; vertex < 6; ++vertex) {
            QVERIFY(SameVector(Point(wire, vertex, 3), expected[vertex]));
        }
        const std::vector<float> filled = Floats(buffers.filledVertices);
        // The second filled vertex starts after seven floats, so this also proves that the colour
        // sits between the positions.
        QVERIFY(SameVector(Point(filled, 1, 7), triangle.b));
    }

    void noTriangles()
    {
        // Without triangles the bounds must come out as the default vector, not as the inverted
        // extremes a minimum and maximum search starts from.
        const ViewerGeometryBuffers buffers = BuildViewerGeometry({}, 0);
        QVERIFY(buffers.filledVertices.isEmpty());
        QVERIFY(buffers.wireVertices.isEmpty());
        QVERIFY(SameVector(buffers.boundsMin, {}));
        QVERIFY(SameVector(buffers.boundsMax, {}));
    }

    void unitSphereFacesOutwards()
    {
        const ViewerTriangles sphere = BuildUnitSphereTriangles();
        QCOMPARE(sphere.size(), std::size_t{440});
        for (const ViewerTriangle& triangle : sphere) {
            const QVector3D a(triangle.a.x, triangle.a.y, triangle.a.z);
            const QVector3D b(triangle.b.x, triangle.b.y, triangle.b.z);
            const QVector3D c(triangle.c.x, triangle.c.y, triangle.c.z);
            const QVector3D normal = QVector3D::crossProduct(b - a, c - a);
            // The sum of the corners is three times the centroid, which points away from the
            // origin. A normal on the same side means the corners run counter-clockwise seen from
            // outside.
            QVERIFY(QVector3D::dotProduct(a + b + c, normal) >= 0.0f);
            // A triangle squeezed to zero area would pass the check above with a product of 0, so
            // it is ruled out separately.
            QVERIFY(normal.lengthSquared() > 0.0f);
            for (const QVector3D& point : {a, b, c}) {
                QVERIFY(qAbs(point.length() - 1.0f) < 1e-5f);
            }
        }
    }

    void halfWidthFollowsTheScene_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<float>("halfWidth");
        // The width grows more slowly than the scene: a hundred times the radius gives ten times
        // the half width, 0.015 to 0.15.
        QTest::newRow("small") << 10.0 << 0.015f;
        QTest::newRow("middle") << 100.0 << 0.04f;
        QTest::newRow("large") << 1000.0 << 0.15f;
    }
    void halfWidthFollowsTheScene()
    {
        QFETCH(double, radius);
        QFETCH(float, halfWidth);
        QCOMPARE(TrajectoryHalfWidth(radius), halfWidth);
    }

    // A straight segment along +x: the corners lie at +-w in y and z.
    void tubeAlongAKnownPath()
    {
        // The values after the first argument are x, y and z, and those left out are 0, so the
        // path runs from x = 0 to x = 4.
        const RaceViewerFrames frames{FrameAt(0, 0), FrameAt(10, 4)};
        const ViewerGeometryBuffers tube = BuildTrajectoryTubeTriangles(frames, 0.5f);
        // One segment is a closed box: four sides and two caps of two triangles each, 12 triangles
        // of 84 bytes.
        QCOMPARE(tube.filledVertices.size(), 12 * 84);
        // The caps sit right at the path's ends. The half width widens y and z but does not
        // lengthen the tube along x.
        QVERIFY(SameVector(tube.boundsMin, {0, -0.5f, -0.5f}));
        QVERIFY(SameVector(tube.boundsMax, {4, 0.5f, 0.5f}));
        const std::vector<float> filled = Floats(tube.filledVertices);
        // side = (0, 0, 1) * w, up = side x direction = (0, 1, 0) * w; the start
        // cap's first triangle is A0, A1, A2.
        QVERIFY(SameVector(Point(filled, 0, 7), {0, 0.5f, 0.5f}));
        QVERIFY(SameVector(Point(filled, 1, 7), {0, 0.5f, -0.5f}));
        // With side and up as given above, A0 is up + side, A1 is up - side and A2 is -up - side.
        // The cap has two triangles and so fills vertices 0 to 5, which puts the end cap at vertex
        // 6.
        QVERIFY(SameVector(Point(filled, 2, 7), {0, -0.5f, -0.5f}));
        // The end cap starts at B3.
        QVERIFY(SameVector(Point(filled, 6, 7), {4, -0.5f, 0.5f}));
        // Tubes take the run colours: green dominates.
        QVERIFY(filled[4] > filled[3] && filled[4] > filled[5]);
    }

    void tubeSkipsStillSegments()
    {
        // Of the three steps, the first moves 0.0001 and the last not at all. Just the step to x =
        // 3 is long enough to become a box.
        const RaceViewerFrames frames{FrameAt(0, 0), FrameAt(10, 0.0001f), FrameAt(20, 3), FrameAt(30, 3)};
        QCOMPARE(BuildTrajectoryTubeTriangles(frames, 0.1f).filledVertices.size(), 12 * 84);
    }

    void tubeOfAStillCarIsACube()
    {
        // A single frame has no segment, so a box of the half width around the point stands in for
        // the tube: 5 - 0.25 = 4.75 up to 5.25 in x. No frames at all give no cube.
        const RaceViewerFrames frames{FrameAt(0, 5, 6, 7)};
        const ViewerGeometryBuffers cube = BuildTrajectoryTubeTriangles(frames, 0.25f);
        QCOMPARE(cube.filledVertices.size(), 12 * 84);
        QVERIFY(SameVector(cube.boundsMin, {4.75f, 5.75f, 6.75f}));
        QVERIFY(SameVector(cube.boundsMax, {5.25f, 6.25f, 7.25f}));
        QVERIFY(BuildTrajectoryTubeTriangles({}, 0.25f).filledVertices.isEmpty());
    }

    void lineOfAStillCarIsACross()
    {
        const RaceViewerFrames frames{FrameAt(0, 1, 2, 3), FrameAt(10, 1, 2, 3)};
        const TrajectoryLine line = BuildTrajectoryLine(frames, 0.5f);
        const std::vector<float> values = Floats(line.vertices);
        // Three separate lines through the point, one along each axis, each reaching the half
        // width both ways: x goes from 1 - 0.5 to 1 + 0.5 while y and z stay at 2 and 3.
        const std::vector<float> cross{0.5f, 2, 3, 1.5f, 2, 3, 1, 1.5f, 3, 1, 2.5f, 3, 1, 2, 2.5f, 1, 2, 3.5f};
        QCOMPARE(values, cross);
        QVERIFY(SameVector(line.boundsMin, {0.5f, 1.5f, 2.5f}));
        QVERIFY(SameVector(line.boundsMax, {1.5f, 2.5f, 3.5f}));
    }

    void lineFollowsThePath()
    {
        const RaceViewerFrames frames{FrameAt(0, 0), FrameAt(10, 1), FrameAt(20, 1), FrameAt(30, 1, 2)};
        const std::vector<float> values = Floats(BuildTrajectoryLine(frames, 0.5f).vertices);
        // The vertices are pairs of line ends, not a strip, so (1, 0, 0) stands twice: as the end
        // of the first segment and the start of the second. The repeated frame at x = 1 adds no
        // pair.
        QCOMPARE(values, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 2, 0}));
    }

    void dataFillsAndClearEmpties()
    {
        RaceGeometry geometry;
        QByteArray vertices(56, '\0');
        SetRaceGeometryData(geometry, vertices, 28, QQuick3DGeometry::PrimitiveType::Triangles, true, {0, 0, 0},
                            {1, 1, 1});
        QCOMPARE(geometry.attributeCount(), 2);
        QCOMPARE(geometry.attribute(1).semantic, QQuick3DGeometry::Attribute::ColorSemantic);
        // The colour follows a position of three floats, 3 * 4 = 12 bytes into the vertex.
        QCOMPARE(geometry.attribute(1).offset, 12);
        QCOMPARE(geometry.stride(), 28);
        QCOMPARE(geometry.primitiveType(), QQuick3DGeometry::PrimitiveType::Triangles);
        QCOMPARE(geometry.boundsMax(), QVector3D(1, 1, 1));

        // Refills the same object without colours. The count must fall from 2 to 1, so a fill has
        // to drop the attributes of the one before.
        SetRaceGeometryData(geometry, vertices, 12, QQuick3DGeometry::PrimitiveType::Lines, false, {}, {});
        QCOMPARE(geometry.attributeCount(), 1);

        ClearRaceGeometry(geometry);
        QCOMPARE(geometry.attributeCount(), 0);
        QVERIFY(geometry.vertexData().isEmpty());
        QCOMPARE(geometry.boundsMax(), QVector3D());
    }

    void meshNamesItsSubsets()
    {
        RaceGeometry geometry;
        const RaceGeometryMeshAttributes attributes{true, true, true, true, false};
        // Three vertices of 68 bytes and nine 32-bit indices. Each subset is an offset and a count
        // in indices, so the three together cover all nine.
        SetRaceGeometryMesh(geometry, QByteArray(68 * 3, '\0'), QByteArray(4 * 9, '\0'), 68, attributes, {-1, -1, -1},
                            {1, 1, 1}, {{0, 3}, {3, 3}, {6, 3}});
        QCOMPARE(geometry.subsetCount(), 3);
        for (int subset = 0; subset < 3; ++subset) {
            // Subsets are named by their position in the list, and each one gets the bounds of the
            // whole mesh.
            QCOMPARE(geometry.subsetName(subset), QStringLiteral("material_%1").arg(subset));
            QCOMPARE(geometry.subsetBoundsMin(subset), QVector3D(-1, -1, -1));
            QCOMPARE(geometry.subsetBoundsMax(subset), QVector3D(1, 1, 1));
        }
        // Index, position, normal, tangent and both texture coordinates.
        QCOMPARE(geometry.attributeCount(), 6);
        QCOMPARE(geometry.attribute(0).semantic, QQuick3DGeometry::Attribute::IndexSemantic);
        // The second texture coordinate follows three vectors of 12 bytes and the first coordinate
        // pair of 8: 36 + 8 = 44.
        QCOMPARE(geometry.attribute(5).offset, 44);
    }
};

QUENWICK_APP_TEST(ViewerGeometryTest)

}  // namespace viewer_geometry_test

#include "ViewerGeometryTest.moc"
