/*
 * Drives the custom volume model as its users do: a case may first store a document, then creates
 * the model, edits it and reads the outcome from selectedTarget or from the stored JSON. Stored
 * volumes have to be in place before the model is constructed, because the tests expect them to be
 * loaded by then. The edit methods answer with a bool, false for a refused value and also for one
 * that changes nothing. Further cases cover the free functions that judge, parse and format
 * polygons, the delayed saving of drags, and the drawing mode that holds back other edits.
 */
#include "app/targets/custom_volume/CustomVolumeGeometry.h"
#include "targets/PlanePolygonMetaType.h"
#include "app/targets/custom_volume/CustomVolumePolygon.h"
#include "app/targets/custom_volume/CustomVolumeTargetModel.h"
#include "harness/AppTestCase.h"
#include "harness/TargetModelAccess.h"

#include <QtCore/QJsonArray>
#include <QtGui/QVector3D>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace custom_volume_target_model_test {

using quenwick::PlanePoint;
using quenwick::app::CustomVolumeTargetModel;
using namespace quenwick::test;
using Polygon = std::vector<PlanePoint>;

const QString kKey = QStringLiteral("targets/customVolumes");

// The parameters are plain JSON values, not strings and numbers, so that a test can also pass a
// null depth or an origin of the wrong length. The id doubles as the name.
QJsonObject volume(const QString& id, const QJsonValue& plane, const QJsonValue& origin, const QJsonValue& depth,
                   const QJsonValue& vertices)
{
    return {{"id", id}, {"name", id}, {"plane", plane}, {"origin", origin}, {"depth", depth}, {"vertices", vertices}};
}

// A right triangle with sides of 4, valid by itself, so that a volume using it is judged by its
// other fields.
const QJsonArray kStoredTriangle{QJsonArray{0, 0}, QJsonArray{4, 0}, QJsonArray{0, 4}};

void storeVolumes(const QJsonArray& targets)
{
    // Call this before creating the model under test.
    storeDocument(kKey, QJsonObject{{"version", 1}, {"selectedId", ""}, {"targets", targets}});
}

QObject* geometryOf(const CustomVolumeTargetModel& model)
{
    // Gives null when the entry is absent or holds no object. The pointer also serves as the
    // identity of the mesh in the tests that check for a swap.
    return model.selectedTarget().value("geometry").value<QObject*>();
}

QString selectedText(const CustomVolumeTargetModel& model, const char* key)
{
    return model.selectedTarget().value(key).toString();
}

QJsonObject storedTarget(int row)
{
    // When nothing is stored or the row is out of range, Qt's JSON getters fall through to an
    // empty object. Tests use that to prove that no save has happened yet.
    return storedDocument(kKey).value("targets").toArray().at(row).toObject();
}

QString storedPolygon(int row)
{
    Polygon vertices;
    for (const QJsonValue vertex : storedTarget(row).value("vertices").toArray()) {
        // The stored pairs go through the same formatter as the model's own text, so both can be
        // compared as strings.
        vertices.push_back({vertex.toArray().at(0).toDouble(), vertex.toArray().at(1).toDouble()});
    }
    return quenwick::app::formatPolygonText(vertices);
}

class CustomVolumeTargetModelTest : public AppTestCase {
    Q_OBJECT

private slots:
    void startsWithTheDefaultTriangle()
    {
        // Without a seed and without a stored document the model supplies one volume itself.
        CustomVolumeTargetModel model(QVariantMap{});
        const QVariantMap selected = model.selectedTarget();
        QCOMPARE(selected.value("name").toString(), QStringLiteral("Custom volume 1"));
        QCOMPARE(selected.value("kind").toString(), QStringLiteral("custom"));
        QCOMPARE(selected.value("plane").toString(), QStringLiteral("xz"));
        QCOMPARE(selected.value("origin").value<QVector3D>(), QVector3D(0, 0, 0));
        QCOMPARE(selected.value("depth").toString(), QStringLiteral("5"));
        QCOMPARE(selected.value("polygon").toString(), QStringLiteral("-5,-5;5,-5;0,5"));
        QCOMPARE(selected.value("vertexCount").toInt(), 3);
        QVERIFY(selected.value("valid").toBool());
        QVERIFY(!model.drawing());
        const auto* geometry = qobject_cast<quenwick::viewer::CustomVolumeGeometry*>(geometryOf(model));
        QVERIFY(geometry != nullptr);
        // Three points make 24 vertices of 12 bytes, so the default volume already has a complete
        // mesh.
        QCOMPARE(geometry->vertexData().size(), 24 * 12);
        // Stored at the first edit, not by the load.
        QVERIFY(storedTarget(0).isEmpty());
        // Renaming is enough to write the whole target, including the plane, depth and polygon
        // that were never edited.
        QVERIFY(model.setName(0, QStringLiteral("Edited")));
        const QJsonObject stored = storedTarget(0);
        QCOMPARE(stored.value("plane").toString(), QStringLiteral("xz"));
        QCOMPARE(stored.value("depth").toDouble(), 5.0);
        QCOMPARE(storedPolygon(0), QStringLiteral("-5,-5;5,-5;0,5"));
    }

    void buildsTheDefaultVolumeFromItsSeed_data()
    {
        QTest::addColumn<QVariantMap>("seed");
        QTest::addColumn<QString>("plane");
        QTest::addColumn<QString>("depth");
        QTest::addColumn<QString>("polygon");
        QTest::addColumn<QVector3D>("origin");
        const QString triangle = QStringLiteral("-5,-5;5,-5;0,5");
        // A depth that is too small is raised to the minimum instead of replaced by the default.
        // The long text is 0.001 after a trip through single precision, printed with 15
        // significant digits.
        QTest::newRow("no depth") << QVariantMap{{"depth", "0"}} << "xz" << "0.00100000004749745" << triangle
                                  << QVector3D(0, 0, 0);
        // Unlike one that is too small, a depth beyond the range is not clamped but gives way to
        // the default of 5.
        QTest::newRow("too deep") << QVariantMap{{"depth", "20000000"}} << "xz" << "5" << triangle << QVector3D(0, 0, 0);
        // Plane names are case-sensitive, so this one falls back to the default.
        QTest::newRow("plane in capitals") << QVariantMap{{"plane", "XY"}} << "xz" << "5" << triangle
                                           << QVector3D(0, 0, 0);
        // The edge from (0, 0) to (10, 10) meets the edge from (10, 0) to (0, 10) at (5, 5), so
        // the polygon is replaced by the default triangle.
        QTest::newRow("crossed polygon") << QVariantMap{{"polygon", "0,0;10,10;10,0;0,10"}} << "xz" << "5" << triangle
                                         << QVector3D(0, 0, 0);
        // Fields are judged one by one: originZ is out of range and becomes 0, while originY and
        // the rest of the seed are kept. The polygon's trailing separator is accepted.
        QTest::newRow("usable seed") << QVariantMap{{"plane", "yz"}, {"originY", "2.5"}, {"originZ", "1e8"},
                                                    {"depth", "7"}, {"polygon", "0,0;4,0;4,4;0,4;"}}
                                     << "yz" << "7" << "0,0;4,0;4,4;0,4" << QVector3D(0, 2.5f, 0);
    }

    void buildsTheDefaultVolumeFromItsSeed()
    {
        QFETCH(QVariantMap, seed);
        QFETCH(QString, plane);
        QFETCH(QString, depth);
        QFETCH(QString, polygon);
        QFETCH(QVector3D, origin);
        const CustomVolumeTargetModel model(seed);
        QCOMPARE(selectedText(model, "plane"), plane);
        QCOMPARE(selectedText(model, "depth"), depth);
        QCOMPARE(selectedText(model, "polygon"), polygon);
        QCOMPARE(model.selectedTarget().value("origin").value<QVector3D>(), origin);
    }

    void dropsStoredVolumesWithBadGeometry()
    {
        // The edge from (10, 0) to (0, 5) crosses the first edge, where x and y are both 10 / 3.
        const QJsonArray bowTie{QJsonArray{0, 0}, QJsonArray{10, 10}, QJsonArray{10, 0}, QJsonArray{0, 5}};
        // The middle point has three numbers; it must not be cut down to a pair.
        const QJsonArray withTriple{QJsonArray{0, 0}, QJsonArray{4, 0, 1}, QJsonArray{0, 4}};
        // Volumes A to G each break one rule: in turn an origin of two numbers, a plane in
        // capitals, a depth of 0, a crossed polygon, a point of three numbers, an origin out of
        // range and a null depth. H sits on the smallest depth and has to survive.
        storeVolumes({volume("A", "xz", QJsonArray{1, 2}, 5, kStoredTriangle),
                      volume("B", "XY", QJsonArray{1, 2, 3}, 5, kStoredTriangle),
                      volume("C", "xz", QJsonArray{1, 2, 3}, 0, kStoredTriangle),
                      volume("D", "xz", QJsonArray{1, 2, 3}, 5, bowTie),
                      volume("E", "xz", QJsonArray{1, 2, 3}, 5, withTriple),
                      volume("F", "xz", QJsonArray{1, 2, 2e7}, 5, kStoredTriangle),
                      volume("G", "xz", QJsonArray{1, 2, 3}, QJsonValue(), kStoredTriangle),
                      volume("H", "yz", QJsonArray{1, 2, 3}, 0.001, kStoredTriangle)});
        const CustomVolumeTargetModel model(QVariantMap{});
        QCOMPARE(model.count(), 1);
        // The selection must land on the one volume that is left.
        QCOMPARE(selectedText(model, "id"), QStringLiteral("H"));
    }

    void judgesPolygons_data()
    {
        QTest::addColumn<Polygon>("polygon");
        QTest::addColumn<bool>("valid");
        // Both directions are valid, so no caller has to reverse its points first.
        QTest::newRow("clockwise square") << Polygon{{0, 0}, {0, 10}, {10, 10}, {10, 0}} << true;
        QTest::newRow("concave hexagon") << Polygon{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}} << true;
        QTest::newRow("bow tie") << Polygon{{0, 0}, {10, 10}, {10, 0}, {0, 5}} << false;
        // The point (5, 0) lies between its neighbours on a straight line, which is refused
        // although the outline has an area and does not cross itself.
        QTest::newRow("collinear vertex") << Polygon{{0, 0}, {5, 0}, {10, 0}, {5, 5}} << false;
        // The point (10, 10) appears twice in a row.
        QTest::newRow("zero-length edge") << Polygon{{0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}} << false;
        // The second edge runs back over the first, from x = 10 to x = 5.
        QTest::newRow("turning back") << Polygon{{0, 0}, {10, 0}, {5, 0}, {5, 5}} << false;
        // The fourth point touches the first edge at its middle without passing through it;
        // touching counts as crossing.
        QTest::newRow("a vertex on another edge") << Polygon{{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}} << false;
        QTest::newRow("two vertices") << Polygon{{0, 0}, {1, 0}} << false;
        QTest::newRow("beyond the coordinate range") << Polygon{{0, 0}, {2e7, 0}, {0, 1}} << false;
        // NaN compares false with everything, so a range check that merely asks whether a value is
        // too large would let it through.
        QTest::newRow("not finite") << Polygon{{0, 0}, {qQNaN(), 0}, {0, 1}} << false;
    }

    void judgesPolygons()
    {
        QFETCH(Polygon, polygon);
        QFETCH(bool, valid);
        QCOMPARE(quenwick::app::isValidPolygon(polygon), valid);
    }

    void readsPolygonTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("canonical") << "-5,-5;5,-5;0,5" << "-5,-5;5,-5;0,5";
        // Blanks around numbers are ignored and empty parts between separators are skipped, so
        // four semicolons still leave three points.
        QTest::newRow("trailing separator and blanks") << " 1 , 2 ;3,4;;5,6;" << "1,2;3,4;5,6";
        QTest::newRow("one number in a pair") << "1,2;3;5,6" << "";
        QTest::newRow("three numbers in a pair") << "1,2;3,4,5;5,6" << "";
        QTest::newRow("an empty number") << "1,2;,4;5,6" << "";
        QTest::newRow("out of range") << "1,2;3,1e8;5,6" << "";
        QTest::newRow("a word") << "1,2;3,four;5,6" << "";
    }

    void readsPolygonTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        // Parsing and formatting are tested as a round trip, so the expected text is the canonical
        // form and not the input.
        QCOMPARE(quenwick::app::formatPolygonText(quenwick::app::parsePolygonText(text)), canonical);
    }

    void formatsCoordinatesForTheHandles_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 5.0 << "5";
        QTest::newRow("one decimal") << 2.5 << "2.5";
        // At most three decimals are kept, and the rows above show that trailing zeros are
        // dropped.
        QTest::newRow("rounded") << 0.1234 << "0.123";
        // Rounding gives zero with a minus sign, which must not show in the text.
        QTest::newRow("negative zero") << -0.0004 << "0";
        QTest::newRow("negative") << -12.25 << "-12.25";
    }

    void formatsCoordinatesForTheHandles()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(quenwick::app::formatCoordinateText(value), text);
    }

    void mapsVerticesIntoTheWorld_data()
    {
        QTest::addColumn<QString>("plane");
        QTest::addColumn<QVector3D>("world");
        // With origin (1, 2, 3) and the vertex u = 5, v = 6, the plane's two axes get 2 + 5 = 7
        // and 3 + 6 = 9, while x stays at the origin's 1. The other rows follow the same pattern.
        QTest::newRow("yz") << "yz" << QVector3D(1, 7, 9);
        QTest::newRow("xy") << "xy" << QVector3D(6, 8, 3);
        QTest::newRow("xz") << "xz" << QVector3D(6, 2, 9);
    }

    void mapsVerticesIntoTheWorld()
    {
        QFETCH(QString, plane);
        QFETCH(QVector3D, world);
        // The first vertex has different u and v, so swapping them would give a wrong world
        // position.
        const QJsonArray vertices{QJsonArray{5, 6}, QJsonArray{6, 6}, QJsonArray{5, 7}};
        storeVolumes({volume("A", plane, QJsonArray{1, 2, 3}, 2, vertices)});
        const CustomVolumeTargetModel model(QVariantMap{});
        const QVariantMap first = model.selectedTarget().value("vertices").toList().at(0).toMap();
        QCOMPARE(first.value("world").value<QVector3D>(), world);
        QCOMPARE(first.value("u").toString(), QStringLiteral("5"));
        QCOMPARE(first.value("index").toInt(), 0);
    }

    void derivesTheHandlePoints()
    {
        // The volume is 4 by 4 in the plane and 2 deep along z.
        storeVolumes({volume("A", "xy", QJsonArray{1, 2, 3}, 2, kStoredTriangle)});
        const CustomVolumeTargetModel model(QVariantMap{});
        const QVariantMap selected = model.selectedTarget();
        // The vertex mean of (1, 2, 3), (5, 2, 3) and (1, 6, 3).
        const QVector3D centroid = QVector3D(7, 10, 9) / 3.0f;
        QCOMPARE(selected.value("centroid").value<QVector3D>(), centroid);
        // The handle stands above the centroid at the full depth, on the far cap.
        QCOMPARE(selected.value("depthHandle").value<QVector3D>(), centroid + QVector3D(0, 0, 2));
        // The focus lies at half the depth, in the middle of the solid.
        QCOMPARE(selected.value("focusCenter").value<QVector3D>(), centroid + QVector3D(0, 0, 1));
        // The size is the same on all three axes, although the volume itself is flatter along z.
        QCOMPARE(selected.value("focusSize").value<QVector3D>(), QVector3D(8, 8, 8));
    }

    void editsTheVolume()
    {
        CustomVolumeTargetModel model(QVariantMap{});
        QVERIFY(!model.setOriginComponent(0, "X", "1"));
        // The origin is already 0 there, and an unchanged value is reported as no edit.
        QVERIFY(!model.setOriginComponent(0, "x", "0"));
        QVERIFY(!model.setOriginComponent(0, "x", "2e7"));
        QVERIFY(model.setOriginComponent(0, "x", "1.5"));
        // Typed as text, 0.001 is refused, though a stored 0.001 is loaded; the next larger value
        // tried here passes.
        QVERIFY(!model.setDepth(0, "0.001"));
        QVERIFY(model.setDepth(0, "0.0011"));
        // A refusal because the plane is already "xz"; the one below is because "zx" is no plane
        // name.
        QVERIFY(!model.setPlane(0, "xz"));
        QVERIFY(!model.setPlane(0, "zx"));
        QVERIFY(model.setPlane(0, "xy"));
        QVERIFY(model.setVertex(0, 2, "u", "1"));
        QVERIFY(!model.setVertex(0, 2, "u", "2e7"));
        // The default triangle has vertices 0 to 2.
        QVERIFY(!model.setVertex(0, 3, "u", "1"));
        QVERIFY(!model.setVertex(0, 0, "w", "1"));
        // This would put the vertex at (1, -5), in line with the two others at v = -5, and leave a
        // triangle without area.
        QVERIFY(!model.setVertex(0, 2, "v", "-5"));
        QCOMPARE(selectedText(model, "polygon"), QStringLiteral("-5,-5;5,-5;1,5"));
        QCOMPARE(selectedText(model, "originX"), QStringLiteral("1.5"));
        QCOMPARE(selectedText(model, "plane"), QStringLiteral("xy"));
        QCOMPARE(storedTarget(0).value("plane").toString(), QStringLiteral("xy"));
        // The depth is held in single precision, so the stored number equals the float 0.0011
        // widened to double and not the double 0.0011.
        QCOMPARE(storedTarget(0).value("depth").toDouble(), static_cast<double>(0.0011f));
    }

    void replacesThePolygonByText()
    {
        CustomVolumeTargetModel model(QVariantMap{});
        // Counts the change signals, to show that refused texts raise none.
        QSignalSpy changes(&model, &CustomVolumeTargetModel::selectedTargetChanged);
        // Written differently, but 5.0 is the same number as 5, so the polygon would not change.
        QVERIFY(!model.setVerticesText(0, "-5,-5;5,-5;0,5.0"));
        QVERIFY(!model.setVerticesText(0, "0,0;10,10;10,0;0,10"));
        QVERIFY(!model.setVerticesText(0, "0,0;10,0"));
        QCOMPARE(changes.size(), 0);
        QVERIFY(model.setVerticesText(0, "0,0;10,0;10,5;5,5;5,10;0,10"));
        // Six new points arrive as one change, not one signal per vertex.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(model.selectedTarget().value("vertexCount").toInt(), 6);
        QCOMPARE(storedPolygon(0), QStringLiteral("0,0;10,0;10,5;5,5;5,10;0,10"));
        // Vertex 3 is the inner corner (5, 5); the five points left form a convex outline.
        QVERIFY(model.removeVertex(0, 3));
        QCOMPARE(selectedText(model, "polygon"), QStringLiteral("0,0;10,0;10,5;5,10;0,10"));
        QVERIFY(model.setVerticesText(0, "0,0;4,0;0,4"));
        // A triangle cannot lose a vertex, since a valid polygon needs three.
        QVERIFY(!model.removeVertex(0, 0));
    }

    void swapsTheMeshOnEveryGeometryChange()
    {
        CustomVolumeTargetModel model(QVariantMap{});
        QObject* previous = geometryOf(model);
        // The plus sign turns each captureless lambda into a plain function pointer. Without it
        // every lambda has its own type and the list could not be deduced. The changes run in
        // order on one model, so each starts from the result of the one before.
        const auto changes = {+[](CustomVolumeTargetModel& m) { return m.setPlane(0, "yz"); },
                              +[](CustomVolumeTargetModel& m) { return m.setOriginComponent(0, "y", "3"); },
                              +[](CustomVolumeTargetModel& m) { return m.setDepth(0, "8"); },
                              +[](CustomVolumeTargetModel& m) { return m.setVertex(0, 2, "v", "6"); },
                              +[](CustomVolumeTargetModel& m) { return m.translateSelected(1, 0, 0); },
                              +[](CustomVolumeTargetModel& m) { return m.resizeDepthSelected(0); }};
        for (const auto change : changes) {
            QVERIFY(change(model));
            QObject* current = geometryOf(model);
            // The model must hand out another object after a geometry change. Even resizing the
            // depth by 0 counts as one here.
            QVERIFY(current != previous);
            previous = current;
        }
        // A name has no part in the mesh, so the object stays the same.
        QVERIFY(model.setName(0, "Renamed"));
        QCOMPARE(geometryOf(model), previous);
        const auto* geometry = static_cast<quenwick::viewer::CustomVolumeGeometry*>(previous);
        // After the changes the plane is "yz", the origin's x is 1 and the depth is 8, so the mesh
        // runs along x from 1 to 1 + 8.
        QCOMPARE(geometry->boundsMin().x(), 1.0f);
        QCOMPARE(geometry->boundsMax().x(), 9.0f);
    }

    void dragsTheVolumeWithinItsBounds()
    {
        CustomVolumeTargetModel model(QVariantMap{});
        // The argument is a change, not a new depth: 5 - 10 is below the minimum and is refused,
        // not clamped.
        QVERIFY(!model.resizeDepthSelected(-10));
        QVERIFY(!model.resizeDepthSelected(qInf()));
        QVERIFY(model.resizeDepthSelected(-4.5));
        QCOMPARE(selectedText(model, "depth"), QStringLiteral("0.5"));
        // The volume already stands there.
        QVERIFY(!model.moveSelectedTo(0, 0, 0));
        QVERIFY(!model.moveSelectedTo(1e8, 0, 0));
        QVERIFY(model.moveSelectedTo(9999999, 0, 0));
        // From 9999999 this would lead to 10000001, just past the bound of 1e7.
        QVERIFY(!model.translateSelected(2, 0, 0));
        // World positions are taken relative to the origin: x gives u = 0 and z gives v = 6, while
        // the height of 4 is dropped because the plane is "xz".
        QVERIFY(model.setVertexWorld(2, 9999999, 4, 6));
        QCOMPARE(selectedText(model, "polygon"), QStringLiteral("-5,-5;5,-5;0,6"));
        // At v = -5 the vertex would fall onto the line through the other two.
        QVERIFY(!model.setVertexWorld(2, 9999999, 0, -5));
        QVERIFY(!model.setVertexWorld(3, 9999999, 0, 0));
    }

    void savesADragOnceItPauses()
    {
        CustomVolumeTargetModel model(QVariantMap{});
        for (int step = 0; step < 10; ++step) {
            QVERIFY(model.translateSelected(0, 0, 1));
        }
        // The drag steps follow each other without a pause and have changed the model only, not
        // the stored document.
        QVERIFY(storedTarget(0).isEmpty());
        // Waiting keeps the event loop running until the save arrives. The stored z of 10 is the
        // sum of the ten steps.
        QVERIFY(QTest::qWaitFor([] { return storedTarget(0).value("origin").toArray() == QJsonArray{0, 0, 10}; }));
    }

    void closingRightAfterADragKeepsIt()
    {
        {
            CustomVolumeTargetModel model(QVariantMap{});
            // The braces end the model's life right after the drag, so the pending save has to be
            // done by the time it is destroyed.
            QVERIFY(model.resizeDepthSelected(1));
        }
        QCOMPARE(storedTarget(0).value("depth").toDouble(), 6.0);
    }

    void duplicatesBesideTheOriginal_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<float>("copyX");
        QTest::newRow("inside the range") << 5.0 << 6.0f;
        // The copy is placed 1 further along x, but 1 back where that would leave the range. The
        // row below shows that the bound itself is still allowed.
        QTest::newRow("at the edge") << 10000000.0 << 9999999.0f;
        QTest::newRow("just inside the edge") << 9999999.0 << 10000000.0f;
    }

    void duplicatesBesideTheOriginal()
    {
        QFETCH(double, x);
        // Single precision holds whole numbers of this size exactly, so positions 1 apart remain
        // distinct.
        QFETCH(float, copyX);
        CustomVolumeTargetModel model(QVariantMap{});
        QVERIFY(model.setDepth(0, "3"));
        QVERIFY(model.moveSelectedTo(x, 2, -3));
        // Returns the row of the copy, which also becomes the selected target.
        QCOMPARE(model.duplicateSelected(), 1);
        const QVariantMap copy = model.selectedTarget();
        // Only x depends on the edge: z moves from -3 to -2 in all rows and y is unchanged.
        QCOMPARE(copy.value("origin").value<QVector3D>(), QVector3D(copyX, 2, -2));
        QCOMPARE(copy.value("depth").toString(), QStringLiteral("3"));
        QCOMPARE(copy.value("polygon").toString(), QStringLiteral("-5,-5;5,-5;0,5"));
        // The copy needs a mesh object of its own and may not share the original's.
        QVERIFY(geometryOf(model) != model.targets().at(0).toMap().value("geometry").value<QObject*>());
    }

    void drawsAPolygonPointByPoint()
    {
        CustomVolumeTargetModel model(QVariantMap{});
        // An origin off the ground shows below that the handles use it when there are no vertices.
        QVERIFY(model.setOriginComponent(0, "y", "2"));
        QSignalSpy drawingChanges(&model, &CustomVolumeTargetModel::drawingChanged);
        // Points can be added only while drawing.
        QVERIFY(!model.addVertexWorld(0, 0, 0));
        QVERIFY(model.beginDrawing());
        QVERIFY(model.drawing());
        QCOMPARE(drawingChanges.size(), 1);
        QVariantMap selected = model.selectedTarget();
        // Drawing starts from an empty polygon, so there is no vertex mean; the centroid falls
        // back to the origin, and the depth handle stands at 2 + 5 = 7.
        QCOMPARE(selected.value("vertexCount").toInt(), 0);
        QVERIFY(!selected.value("valid").toBool());
        QCOMPARE(selected.value("centroid").value<QVector3D>(), QVector3D(0, 2, 0));
        QCOMPARE(selected.value("depthHandle").value<QVector3D>(), QVector3D(0, 7, 0));
        QCOMPARE(static_cast<quenwick::viewer::CustomVolumeGeometry*>(geometryOf(model))->vertexData().size(), 0);

        // Every other edit waits for the drawing to end.
        QVERIFY(!model.setName(0, "Drawn"));
        QCOMPARE(model.addTarget("xz", 0, 0, 0), -1);
        QVERIFY(!model.beginDrawing());
        // The text is a valid polygon; it is refused only because a drawing is going on.
        QVERIFY(!model.setVerticesText(0, "0,0;4,0;0,4"));

        // The height of a drawn point is dropped.
        QVERIFY(model.addVertexWorld(0, 50, 0));
        // Once the height is dropped, this point lies 0.0005 from the previous one, too near to
        // make an edge.
        QVERIFY(!model.addVertexWorld(0.0005, 50, 0));
        QVERIFY(model.addVertexWorld(10, 1, 0));
        // Two points are no polygon. The refusal leaves the drawing open, so that further points
        // can follow.
        QVERIFY(!model.finishDrawing());
        QVERIFY(model.drawing());
        QVERIFY(model.addVertexWorld(0, 1, 10));
        QCOMPARE(selectedText(model, "polygon"), QStringLiteral("0,0;10,0;0,10"));
        QVERIFY(model.finishDrawing());
        QVERIFY(!model.drawing());
        // One signal for the beginning and one for the end; the added points raise none.
        QCOMPARE(drawingChanges.size(), 2);
        // Finishing saves at once, without the wait that a drag has.
        QCOMPARE(storedPolygon(0), QStringLiteral("0,0;10,0;0,10"));
    }

    void cancellingADrawingRestoresThePolygon()
    {
        CustomVolumeTargetModel model(QVariantMap{});
        QVERIFY(model.setVertexWorld(2, 0, 0, 6));
        QVERIFY(model.beginDrawing());
        QVERIFY(model.addVertexWorld(1, 0, 1));
        // Discards the drawn point and brings back the polygon as it was when drawing began,
        // including the drag.
        model.cancelDrawing();
        QVERIFY(!model.drawing());
        QCOMPARE(selectedText(model, "polygon"), QStringLiteral("-5,-5;5,-5;0,6"));
        // The drag before the drawing was saved when the drawing began.
        QCOMPARE(storedPolygon(0), QStringLiteral("-5,-5;5,-5;0,6"));
    }

    void lockingEditsCancelsADrawing()
    {
        CustomVolumeTargetModel model(QVariantMap{});
        QVERIFY(model.beginDrawing());
        QVERIFY(model.addVertexWorld(1, 0, 1));
        // The spies are set up after the drawing began, so they count only what the lock causes.
        QSignalSpy drawingChanges(&model, &CustomVolumeTargetModel::drawingChanged);
        QSignalSpy lockChanges(&model, &CustomVolumeTargetModel::editingEnabledChanged);
        model.setEditingEnabled(false);
        QCOMPARE(drawingChanges.size(), 1);
        QCOMPARE(lockChanges.size(), 1);
        QCOMPARE(selectedText(model, "polygon"), QStringLiteral("-5,-5;5,-5;0,5"));
        // With the drawing cancelled, this can fail only because of the lock.
        QVERIFY(!model.beginDrawing());
    }

    void drawsAtMostTheLargestPolygon()
    {
        CustomVolumeTargetModel model(QVariantMap{});
        QVERIFY(model.beginDrawing());
        for (int point = 0; point < 256; ++point) {
            // The points zigzag between v = 0 and v = 1, each at a new u, so none is refused for
            // being too near the last.
            QVERIFY(model.addVertexWorld(point, 0, point % 2));
        }
        // This point is in range and far from the last one at (255, 1), so the limit of 256 points
        // is what refuses it.
        QVERIFY(!model.addVertexWorld(300, 0, 0));
        QCOMPARE(model.selectedTarget().value("vertexCount").toInt(), 256);
    }
};

QUENWICK_APP_TEST(CustomVolumeTargetModelTest)

}  // namespace custom_volume_target_model_test

#include "CustomVolumeTargetModelTest.moc"
