// The ray tracer's camera block: its std140 bytes for a known camera, the
// fallbacks of a degenerate camera, the car's ellipsoids placed in the world
// and the work groups that cover an output.
#include "harness/AppTestCase.h"

#include "viewer/raytracing/RayTracingCamera.h"

#include <QtTest/QTest>

#include <array>
#include <cstring>
#include <vector>

using namespace quenwick::viewer;

namespace ray_tracing_camera_test {

using Vec4 = std::array<float, 4>;

// The block's vec4 at that slot (0 to 55).
Vec4 Slot(const QByteArray& block, int slot)
{
    // Copied out rather than cast, because the array is plain bytes and gives no promise of
    // alignment for floats. Slot 6, for example, starts at byte 96.
    Vec4 value{};
    std::memcpy(value.data(), block.constData() + slot * 16, sizeof(value));
    return value;
}

QByteArray Bytes(const std::vector<Vec4>& values)
{
    // Starts as a full block of zeros, so a shorter list leaves the rest zero. The list must not
    // exceed 56 entries, since 56 times 16 bytes is the whole block.
    QByteArray bytes(static_cast<qsizetype>(RayTracingCameraBlockBytes), '\0');
    std::memcpy(bytes.data(), values.data(), values.size() * sizeof(Vec4));
    return bytes;
}

// Builds an entry in the form WorldEllipsoids reads, with these three keys. The rotation is the
// entry's own, before the car's is applied.
QVariantMap Ellipsoid(QVector3D position, QQuaternion rotation, QVector3D radii)
{
    return {{QStringLiteral("position"), position},
            {QStringLiteral("rotation"), rotation},
            {QStringLiteral("radii"), radii}};
}

}  // namespace ray_tracing_camera_test

using namespace ray_tracing_camera_test;

// Most tests fill a block with FillRayTracingCameraBlock and read it back by slot: 0 to 7 hold the
// camera and the settings, 8 to 23 the ellipsoid centres, 24 to 39 their radii and 40 to 55 their
// inverse rotations. The others cover the helpers around the block, which place, compare and
// normalise its input or size the dispatch. The tests share no state.
class RayTracingCameraTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void aKnownCameraFillsTheBlockBitForBit()
    {
        RayTracingCamera camera;
        camera.position = QVector3D(1, 2, 3);
        // Ten units down the z axis, so the direction has to be normalised to (0, 0, -1).
        camera.target = QVector3D(1, 2, -7);
        camera.up = QVector3D(0, 1, 0);
        camera.fieldOfView = 55.0f;
        camera.aspect = 1.335f;
        // Centre, radii, inverse rotation. The quaternion's constructor takes the scalar first,
        // while the block stores it last.
        const EllipsoidSnapshot car{QVector3D(4, 0.5f, -2), QVector3D(1, 0.5f, 2), QQuaternion(0.5f, 0.5f, -0.5f, 0.5f)};
        const QByteArray block = FillRayTracingCameraBlock(camera, QSize(801, 600), 46, 13, {car});

        const QVector3D sun = NormalizedForTracing(QVector3D(-0.45f, 0.82f, -0.35f));
        // Slots not set below are expected to be zero, which covers the places of the fifteen
        // absent ellipsoids.
        std::vector<Vec4> expected(56, Vec4{});
        expected[0] = {1, 2, 3, 0};
        expected[1] = {0, 0, -1, 0};
        // forward x up: (0, 0, -1) x (0, 1, 0) gives a negative zero.
        expected[2] = {1, -0.0f, 0, 0};
        expected[3] = {0, 1, 0, 0};
        expected[4] = {sun.x(), sun.y(), sun.z(), 0};
        // Output size, then the clip space flag, which is off by default, then the first of the
        // two counters passed in.
        expected[5] = {801, 600, 0, 46};
        // tan(27.5 degrees) as binary32.
        expected[6] = {0.52056706f, 13, 1, 1.335f};
        expected[7] = {0.12f, 0.78f, 0.68f, 0.24f};
        expected[8] = {4, 0.5f, -2, 0};
        expected[24] = {1, 0.5f, 2, 0};
        // x, y, z, then the scalar.
        expected[40] = {0.5f, -0.5f, 0.5f, 0.5f};
        QCOMPARE(block.size(), 896);
        const QByteArray wanted = Bytes(expected);
        // Bytes are compared instead of floats, so that zero and negative zero count as different.
        // The message prints nine digits, enough to tell any two binary32 values apart.
        for (int slot = 0; slot < 56; ++slot) {
            const Vec4 actual = Slot(block, slot);
            QVERIFY2(std::memcmp(block.constData() + slot * 16, wanted.constData() + slot * 16, 16) == 0,
                     qPrintable(QStringLiteral("slot %1: %2 %3 %4 %5")
                                    .arg(slot)
                                    .arg(double(actual[0]), 0, 'g', 9)
                                    .arg(double(actual[1]), 0, 'g', 9)
                                    .arg(double(actual[2]), 0, 'g', 9)
                                    .arg(double(actual[3]), 0, 'g', 9)));
        }
        // The expected sun comes from the same function as the block's, so its length is checked
        // on its own.
        QVERIFY(std::abs(sun.length() - 1.0f) < 1e-6f);
    }

    void degenerateCamerasFallBackToTheAxes_data()
    {
        QTest::addColumn<QVector3D>("target");
        QTest::addColumn<QVector3D>("up");
        QTest::addColumn<QVector3D>("forward");
        QTest::addColumn<QVector3D>("right");
        QTest::addColumn<QVector3D>("cameraUp");
        // The camera stays at the origin, so this target leaves no direction at all and the view
        // falls back to -z.
        QTest::newRow("target at the position") << QVector3D(0, 0, 0) << QVector3D(0, 1, 0) << QVector3D(0, 0, -1)
                                                << QVector3D(1, 0, 0) << QVector3D(0, 1, 0);
        // Forward and up are parallel and their cross product is zero, so right falls back to +x.
        // The camera's up is then right x forward: (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
        QTest::newRow("up along the view") << QVector3D(0, 5, 0) << QVector3D(0, 1, 0) << QVector3D(0, 1, 0)
                                           << QVector3D(1, 0, 0) << QVector3D(0, 0, 1);
        // Not degenerate: (1, 0, 0) x (0, 1, 0) gives +z for right, and an up vector of length 2
        // still yields a unit one.
        QTest::newRow("looking along +x") << QVector3D(8, 0, 0) << QVector3D(0, 2, 0) << QVector3D(1, 0, 0)
                                          << QVector3D(0, 0, 1) << QVector3D(0, 1, 0);
    }

    void degenerateCamerasFallBackToTheAxes()
    {
        QFETCH(QVector3D, target);
        QFETCH(QVector3D, up);
        RayTracingCamera camera;
        camera.target = target;
        camera.up = up;
        const QByteArray block = FillRayTracingCameraBlock(camera, QSize(8, 8), 1, 1, {});
        const auto vector = [&](int slot) {
            const Vec4 value = Slot(block, slot);
            return QVector3D(value[0], value[1], value[2]);
        };
        QFETCH(QVector3D, forward);
        QFETCH(QVector3D, right);
        QFETCH(QVector3D, cameraUp);
        QCOMPARE(vector(1), forward);
        QCOMPARE(vector(2), right);
        QCOMPARE(vector(3), cameraUp);
    }

    void onlySixteenEllipsoidsReachTheBlock()
    {
        std::vector<EllipsoidSnapshot> ellipsoids(20);
        for (std::size_t i = 0; i < ellipsoids.size(); ++i) {
            // Each centre carries its place in the list, counted from 1, so the block shows which
            // ones were kept.
            ellipsoids[i].centre = QVector3D(static_cast<float>(i + 1), 0, 0);
        }
        const QByteArray many = FillRayTracingCameraBlock({}, QSize(4, 4), 1, 1, ellipsoids);
        // The count is capped along with the data. A count of 20 would send the shader past the
        // arrays.
        QCOMPARE(Slot(many, 6)[2], 16.0f);
        // The last centre slot holds number 16, so the first sixteen are kept, in order.
        QCOMPARE(Slot(many, 8 + 15)[0], 16.0f);

        ellipsoids.resize(2);
        const QByteArray two = FillRayTracingCameraBlock({}, QSize(4, 4), 1, 1, ellipsoids);
        QCOMPARE(Slot(two, 6)[2], 2.0f);
        // The slots beyond the count stay zero.
        for (const int slot : {8 + 2, 8 + 15, 24 + 2, 40 + 2, 55}) {
            // These are the first free and the last slots of the arrays. A default quaternion has
            // a scalar of 1, so zeros in slot 42 show that unused places are not filled with
            // default ellipsoids.
            QCOMPARE(Slot(two, slot), Vec4{});
        }
    }

    void carLocalEllipsoidsArePlacedOnTheCar()
    {
        // A quarter turn to the left about y: car-local +x points to world -z.
        const QQuaternion car = QQuaternion::fromAxisAndAngle(0, 1, 0, 90);
        const QQuaternion tilt = QQuaternion::fromAxisAndAngle(1, 0, 0, 30);
        // The second entry lacks a position and a rotation, and its radii are text that can't be
        // read as a vector.
        QVariantList entries{Ellipsoid(QVector3D(1, 0, 0), tilt, QVector3D(0.5f, 0.4f, 0.3f)),
                             QVariantMap{{QStringLiteral("radii"), QStringLiteral("wide")}}};
        // Brings the list to 20 entries, four more than are kept.
        for (int i = 0; i < 18; ++i) {
            entries.append(Ellipsoid(QVector3D(), QQuaternion(), QVector3D(1, 1, 1)));
        }
        // The car's rotation is scaled to twice its length on purpose. The placed centres come out
        // right only if it is normalised first.
        const std::vector<EllipsoidSnapshot> placed = WorldEllipsoids(QVector3D(10, 1, 0), car * 2.0f, entries);
        QCOMPARE(placed.size(), std::size_t{16});
        // The local (1, 0, 0) turns to (0, 0, -1) and is then moved by the car's position (10, 1,
        // 0).
        QVERIFY((placed[0].centre - QVector3D(10, 1, -1)).length() < 1e-5f);
        QCOMPARE(placed[0].radii, QVector3D(0.5f, 0.4f, 0.3f));
        // The entry's tilt applies first and the car's turn second, so the order of the product
        // matters. The absolute value is needed because a quaternion and its negative are the same
        // rotation.
        QVERIFY(std::abs(QQuaternion::dotProduct(placed[0].inverseRotation, (car * tilt).inverted())) > 0.99999f);
        // Missing or unreadable values: at the car, unturned by the entry, no radii.
        QCOMPARE(placed[1].centre, QVector3D(10, 1, 0));
        QCOMPARE(placed[1].radii, QVector3D());
        QVERIFY(std::abs(QQuaternion::dotProduct(placed[1].inverseRotation, car.inverted())) > 0.99999f);
    }

    void normalisingKeepsNearUnitVectorsAndZeroesTinyOnes()
    {
        const QVector3D nearUnit(0, 0, 1.000004f);
        // Returned unchanged to the last bit, not divided by its length.
        QCOMPARE(NormalizedForTracing(nearUnit), nearUnit);
        QCOMPARE(NormalizedForTracing(QVector3D(3, 0, 4)), QVector3D(0.6f, 0, 0.8f));
        // Too short to give a reliable direction, so the result is the zero vector and not a unit
        // one.
        QCOMPARE(NormalizedForTracing(QVector3D(0.000009f, 0, 0)), QVector3D());
    }

    void aClipSpaceThatPointsDownIsFlagged()
    {
        QCOMPARE(Slot(FillRayTracingCameraBlock({}, QSize(8, 6), 1, 1, {}, true), 5), (Vec4{8, 6, 1, 1}));
        QCOMPARE(Slot(FillRayTracingCameraBlock({}, QSize(8, 6), 1, 1, {}, false), 5), (Vec4{8, 6, 0, 1}));
    }

    void workGroupsCoverTheOutput()
    {
        // A group covers 8 by 8 pixels and a partly filled group counts as whole: 801 / 8 is
        // 100.125, so 101, while 600 / 8 is exactly 75.
        QCOMPARE(RayTracingWorkGroups(QSize(801, 600)), QSize(101, 75));
        QCOMPARE(RayTracingWorkGroups(QSize(800, 1)), QSize(100, 1));
        QCOMPARE(RayTracingWorkGroups(QSize(1, 9)), QSize(1, 2));
    }

    void nearlyEqualEllipsoidListsCountAsTheSame()
    {
        const EllipsoidSnapshot base{QVector3D(1, 2, 3), QVector3D(1, 1, 1), QQuaternion()};
        EllipsoidSnapshot moved = base;
        // This shift of 0.00005 is within the tolerance. The 0.001 at the end of the test is
        // beyond it.
        moved.centre += QVector3D(0.00005f, 0, 0);
        EllipsoidSnapshot flipped = base;
        flipped.inverseRotation = -base.inverseRotation;  // the same rotation
        EllipsoidSnapshot turned = base;
        turned.inverseRotation = QQuaternion::fromAxisAndAngle(0, 1, 0, 1);
        QVERIFY(SameEllipsoids({base}, {moved}));
        QVERIFY(SameEllipsoids({base}, {flipped}));
        QVERIFY(!SameEllipsoids({base}, {turned}));
        // Lists of different lengths differ, even when the shared part is equal.
        QVERIFY(!SameEllipsoids({base}, {base, base}));
        EllipsoidSnapshot far = base;
        far.centre += QVector3D(0.001f, 0, 0);
        QVERIFY(!SameEllipsoids({base}, {far}));
    }
};

QUENWICK_APP_TEST(RayTracingCameraTest)

#include "RayTracingCameraTest.moc"
