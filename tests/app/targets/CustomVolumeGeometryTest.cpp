/*
 * Checks the mesh that is extruded from a polygon. The cases call rebuild with a plane name, an
 * origin, a depth and a polygon, then read back the vertex bytes, the attribute layout or the
 * bounds. positionsOf turns the raw bytes into points, and facing tells from three of them which
 * way a triangle looks. Both rest on a vertex being 12 bytes long, which the first test checks.
 * The cases share only the constant polygons.
 */
#include "app/targets/custom_volume/CustomVolumeGeometry.h"
#include "targets/PlanePolygonMetaType.h"
#include "harness/AppTestCase.h"

#include <QtTest/QTest>

#include <cstring>

namespace custom_volume_geometry_test {

using quenwick::PlanePoint;
using quenwick::viewer::CustomVolumeGeometry;
using Polygon = std::vector<PlanePoint>;

std::vector<QVector3D> positionsOf(const CustomVolumeGeometry& geometry)
{
    const QByteArray data = geometry.vertexData();
    // A vertex is three floats of 4 bytes, so 288 bytes give 24 positions.
    std::vector<QVector3D> positions(static_cast<std::size_t>(data.size()) / 12);
    for (std::size_t index = 0; index < positions.size(); ++index) {
        float xyz[3];
        // Copied instead of cast, since reading char storage through a float pointer breaks the
        // language's aliasing and alignment rules.
        std::memcpy(xyz, data.constData() + index * 12, sizeof(xyz));
        positions[index] = QVector3D(xyz[0], xyz[1], xyz[2]);
    }
    return positions;
}

// The normal's component along the world axis, of triangle `index`.
float facing(const std::vector<QVector3D>& positions, std::size_t index, int axis)
{
    const QVector3D a = positions[3 * index];
    const QVector3D b = positions[3 * index + 1];
    const QVector3D c = positions[3 * index + 2];
    // Callers use only the sign: positive when a, b, c run counter-clockwise seen from the
    // positive end of the axis. A triangle without area gives 0 and fails both strict comparisons.
    return QVector3D::crossProduct(b - a, c - a)[axis];
}

const Polygon kTriangle{{-5, -5}, {5, -5}, {0, 5}};
const Polygon kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The corners of kSquare in the opposite order, to show that the direction of the input does not
// matter.
const Polygon kClockwiseSquare{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
// The notch is the square (5, 5) to (10, 10).
const Polygon kLShape{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};

class CustomVolumeGeometryTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void extrudesPolygonsIntoTriangleLists_data()
    {
        QTest::addColumn<Polygon>("polygon");
        // With n points there are n - 2 triangles in each of two caps and two on each of n sides,
        // which makes 12 * (n - 1) vertices: 24 for 3 points, 36 for 4 and 60 for 6.
        QTest::addColumn<int>("vertexCount");
        QTest::newRow("the default triangle") << kTriangle << 24;
        QTest::newRow("a square") << kSquare << 36;
        QTest::newRow("a clockwise square") << kClockwiseSquare << 36;
        QTest::newRow("a concave hexagon") << kLShape << 60;
        // Three points are extruded even when they enclose no area, while four in a line yield no
        // mesh at all.
        QTest::newRow("three points in a line") << Polygon{{0, 0}, {1, 0}, {2, 0}} << 24;
        QTest::newRow("four points in a line") << Polygon{{0, 0}, {1, 0}, {2, 0}, {3, 0}} << 0;
        QTest::newRow("two points") << Polygon{{0, 0}, {1, 0}} << 0;
        QTest::newRow("no point") << Polygon{} << 0;
    }

    void extrudesPolygonsIntoTriangleLists()
    {
        QFETCH(Polygon, polygon);
        QFETCH(int, vertexCount);
        CustomVolumeGeometry geometry;
        // Not zero, so that the collapsed bounds of an empty mesh differ from zeroed ones.
        const QVector3D origin(1, 2, 3);
        geometry.rebuild("xz", origin, 5, polygon);
        QCOMPARE(geometry.vertexData().size(), vertexCount * 12);
        if (vertexCount == 0) {
            QCOMPARE(geometry.boundsMin(), origin);
            QCOMPARE(geometry.boundsMax(), origin);
        }
        // An empty mesh keeps the layout too: a stride of 0 crashes the renderer.
        QCOMPARE(geometry.primitiveType(), QQuick3DGeometry::PrimitiveType::Triangles);
        QCOMPARE(geometry.stride(), 12);
        QCOMPARE(geometry.attributeCount(), 1);
        QCOMPARE(geometry.attribute(0).semantic, QQuick3DGeometry::Attribute::PositionSemantic);
        QCOMPARE(geometry.attribute(0).offset, 0);
        QCOMPARE(geometry.attribute(0).componentType, QQuick3DGeometry::Attribute::F32Type);
    }

    void boundsTheEmittedPositions()
    {
        CustomVolumeGeometry geometry;
        geometry.rebuild("xz", QVector3D(0, 0, 0), 5, kTriangle);
        QCOMPARE(geometry.boundsMin(), QVector3D(-5, 0, -5));
        QCOMPARE(geometry.boundsMax(), QVector3D(5, 5, 5));
    }

    void extrudesAlongThePlaneNormal()
    {
        CustomVolumeGeometry geometry;
        // In this plane u runs along y and v along z: y spans 2 - 5 to 2 + 5, z spans 3 - 5 to 3 +
        // 5, and the depth takes x from 1 to 1 + 4.
        geometry.rebuild("yz", QVector3D(1, 2, 3), 4, kTriangle);
        const std::vector<QVector3D> positions = positionsOf(geometry);
        // The first cap triangle: bottom at x = 1, then top at x = 5.
        for (std::size_t index = 0; index < 3; ++index) {
            QCOMPARE(positions[index].x(), 1.0f);
            QCOMPARE(positions[index + 3].x(), 5.0f);
        }
        QCOMPARE(geometry.boundsMin(), QVector3D(1, -3, -2));
        QCOMPARE(geometry.boundsMax(), QVector3D(5, 7, 8));
    }

    void windsTheCapsAlikeInEitherDirection()
    {
        // In plane "xy" the top cap lies toward +z.
        for (const Polygon& square : {kSquare, kClockwiseSquare}) {
            CustomVolumeGeometry geometry;
            geometry.rebuild("xy", QVector3D(0, 0, 0), 2, square);
            const std::vector<QVector3D> positions = positionsOf(geometry);
            // Per cap triangle: a bottom triangle, then a top one.
            for (std::size_t triangle = 0; triangle < 4; triangle += 2) {
                // A square has two cap triangles, so triangles 0 and 2 are the bottom ones. They
                // must look away from the solid, toward -z, for both input directions.
                QVERIFY(facing(positions, triangle, 2) < 0.0f);
                QVERIFY(facing(positions, triangle + 1, 2) > 0.0f);
            }
        }
    }

    void coversNoPartOfANotch()
    {
        CustomVolumeGeometry geometry;
        geometry.rebuild("xy", QVector3D(0, 0, 0), 1, kLShape);
        const std::vector<QVector3D> positions = positionsOf(geometry);
        float capArea = 0.0f;
        // The top caps are the odd triangles of the first eight.
        for (std::size_t triangle = 1; triangle < 8; triangle += 2) {
            const QVector3D a = positions[3 * triangle];
            const QVector3D b = positions[3 * triangle + 1];
            const QVector3D c = positions[3 * triangle + 2];
            const QVector3D centroid = (a + b + c) / 3.0f;
            // Finds a triangle that lies in the notch; the area sum below also shows gaps and
            // overlaps.
            QVERIFY(!(centroid.x() > 5.0f && centroid.y() > 5.0f));
            capArea += QVector3D::crossProduct(b - a, c - a).z() / 2.0f;
        }
        // The full 10 by 10 square less the 5 by 5 notch. The areas are signed, so a top triangle
        // wound the wrong way would lower the sum.
        QCOMPARE(capArea, 75.0f);
    }

    void replacesTheWholeMeshOnEachRebuild()
    {
        CustomVolumeGeometry geometry;
        geometry.rebuild("xz", QVector3D(0, 0, 0), 5, kLShape);
        geometry.rebuild("xz", QVector3D(0, 0, 0), 5, kTriangle);
        // Just the triangle's vertices: the 60 of the earlier hexagon must neither stay nor be
        // added to.
        QCOMPARE(geometry.vertexData().size(), 24 * 12);
        QCOMPARE(geometry.attributeCount(), 1);
        geometry.rebuild("xz", QVector3D(7, 8, 9), 5, Polygon{});
        QCOMPARE(geometry.vertexData().size(), 0);
        QCOMPARE(geometry.attributeCount(), 1);
        QCOMPARE(geometry.boundsMin(), QVector3D(7, 8, 9));
    }
};

QUENWICK_APP_TEST(CustomVolumeGeometryTest)

}  // namespace custom_volume_geometry_test

#include "CustomVolumeGeometryTest.moc"
