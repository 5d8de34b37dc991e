/*
 * Drives a CuboidTargetModel directly and checks what it shows, signals and stores. Tests that
 * need given cuboids write a document to the settings before they build the model, since it loads
 * them while being built; the others expect to start from a single default cuboid. Edits go in
 * through the model's setters, and storedCenter reads the settings back to see what was saved.
 * Geometry edits are saved after a delay, so a test has to wait with the event loop running, make
 * a structural change or destroy the model before it looks.
 */
#include "app/targets/cuboid/CuboidTargetModel.h"
#include "harness/AppTestCase.h"
#include "harness/TargetModelAccess.h"

#include <QtCore/QJsonArray>
#include <QtGui/QVector3D>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace cuboid_target_model_test {

using quenwick::app::CuboidTargetModel;
using namespace quenwick::test;

// Has to be the key the model itself uses, as storeCuboids writes under it and storedCenter reads
// what the model saved.
const QString kKey = QStringLiteral("targets/cuboids");

// The id doubles as the name. The arrays are taken as given, so a caller can pass too few numbers
// or the wrong kind.
QJsonObject cuboid(const QString& id, const QJsonArray& center, const QJsonArray& size)
{
    return {{"id", id}, {"name", id}, {"center", center}, {"size", size}};
}

void storeCuboids(const QJsonArray& targets)
{
    storeDocument(kKey, QJsonObject{{"version", 1}, {"selectedId", ""}, {"targets", targets}});
}

QJsonArray storedCenter(int row)
{
    return storedDocument(kKey).value("targets").toArray().at(row).toObject().value("center").toArray();
}

// Takes the first argument of each recorded dataChanged, the top index, in the order of emission,
// so tests can check the order of rows as well.
QList<int> rowsOf(const QSignalSpy& spy)
{
    QList<int> rows;
    for (const QList<QVariant>& arguments : spy) {
        rows.append(arguments.at(0).toModelIndex().row());
    }
    return rows;
}

class CuboidTargetModelTest : public AppTestCase {
    Q_OBJECT

private slots:
    void buildsTheDefaultCuboidFromItsSeed_data()
    {
        QTest::addColumn<QVariantMap>("seed");
        QTest::addColumn<QVector3D>("center");
        QTest::addColumn<QVector3D>("size");
        QTest::newRow("no seed") << QVariantMap{} << QVector3D(0, 0, 0) << QVector3D(10, 10, 10);
        // Seed values arrive as text, and a component that is left out keeps its default: 0 for
        // the center, 10 for the size.
        QTest::newRow("seed values") << QVariantMap{{"centerX", "12.5"}, {"sizeZ", "3"}} << QVector3D(12.5f, 0, 0)
                                     << QVector3D(10, 10, 3);
        // Each unusable component falls back to its default: a word, a negative size, a zero size,
        // and 1e39, which is beyond the largest single-precision number, about 3.4e38.
        QTest::newRow("unusable seed") << QVariantMap{{"centerY", "north"}, {"sizeX", "-4"}, {"sizeY", "0"}, {"centerZ", "1e39"}}
                                       << QVector3D(0, 0, 0) << QVector3D(10, 10, 10);
    }

    void buildsTheDefaultCuboidFromItsSeed()
    {
        QFETCH(QVariantMap, seed);
        QFETCH(QVector3D, center);
        QFETCH(QVector3D, size);
        const CuboidTargetModel model(seed);
        QCOMPARE(model.selectedTarget().value("center").value<QVector3D>(), center);
        QCOMPARE(model.selectedTarget().value("size").value<QVector3D>(), size);
    }

    void dropsStoredCuboidsWithBadGeometry()
    {
        // A has a size below the smallest, B a center of two numbers, C a size of four, D a string
        // among its numbers and E a number too large for single precision. F is kept with a stored
        // size of 0.001, although the same number typed is refused in keepsSizesAboveTheSmallest.
        storeCuboids({cuboid("A", {1, 2, 3}, {1, 0.0005, 1}), cuboid("B", {1, 2}, {1, 1, 1}),
                      cuboid("C", {1, 2, 3}, {1, 1, 1, 1}), cuboid("D", {1, "2", 3}, {1, 1, 1}),
                      cuboid("E", {1, 2, 1e39}, {1, 1, 1}), cuboid("F", {1, 2, 3}, {0.001, 1, 1})});
        const CuboidTargetModel model(QVariantMap{});
        QCOMPARE(model.count(), 1);
        QCOMPARE(model.selectedTarget().value("id").toString(), QStringLiteral("F"));
    }

    void offersItsRolesAndMaps()
    {
        storeCuboids({cuboid("A", {1.5, -2, 3}, {4, 5, 6}), cuboid("B", {0, 0, 0}, {1, 1, 1})});
        const CuboidTargetModel model(QVariantMap{});
        const QHash<int, QByteArray> roles = model.roleNames();
        const QList<QByteArray> names{"targetId",      "targetName",    "targetCenter",  "targetSize",
                                      "targetCenterX", "targetCenterY", "targetCenterZ", "targetSizeX",
                                      "targetSizeY",   "targetSizeZ",   "targetSelected"};
        QCOMPARE(roles.size(), names.size());
        for (int offset = 0; offset < names.size(); ++offset) {
            // Role numbers run on from Qt::UserRole + 1 in the order of this list, so a role put
            // in the middle shifts those after it.
            QCOMPARE(roles.value(Qt::UserRole + 1 + offset), names[offset]);
        }
        const QModelIndex first = model.index(0);
        QCOMPARE(model.rowCount(), 2);
        // The list is flat: a row used as a parent has no rows of its own.
        QCOMPARE(model.rowCount(first), 0);
        QCOMPARE(model.data(first, CuboidTargetModel::TargetIdRole).toString(), QStringLiteral("A"));
        QCOMPARE(model.data(first, CuboidTargetModel::TargetCenterRole).value<QVector3D>(), QVector3D(1.5f, -2, 3));
        // Single components come as text, while the center role above gives the whole vector.
        QCOMPARE(model.data(first, CuboidTargetModel::TargetCenterYRole).toString(), QStringLiteral("-2"));
        QCOMPARE(model.data(first, CuboidTargetModel::TargetSizeZRole).toString(), QStringLiteral("6"));
        QCOMPARE(model.data(first, CuboidTargetModel::TargetSelectedRole).toBool(), true);
        QCOMPARE(model.data(model.index(1), CuboidTargetModel::TargetSelectedRole).toBool(), false);
        QVERIFY(!model.data(first, Qt::DisplayRole).isValid());
        QVERIFY(!model.data(QModelIndex(), CuboidTargetModel::TargetIdRole).isValid());

        const QVariantMap map = model.selectedTarget();
        // A QVariantMap keeps its keys sorted, hence the alphabetical order here.
        QCOMPARE(map.keys(), (QStringList{"center", "centerX", "centerY", "centerZ", "id", "name", "selected", "size",
                                          "sizeX", "sizeY", "sizeZ"}));
        QCOMPARE(map.value("centerX").toString(), QStringLiteral("1.5"));
        QCOMPARE(map.value("sizeY").toString(), QStringLiteral("5"));
    }

    void showsAndStoresCentersInSinglePrecision()
    {
        CuboidTargetModel model(QVariantMap{});
        QVERIFY(model.setCenterComponent(0, "x", "0.1"));
        // The nearest single-precision number to 0.1, shown with 15 significant digits. The stored
        // value below is the same number at full double precision.
        QCOMPARE(model.selectedTarget().value("centerX").toString(), QStringLiteral("0.100000001490116"));
        QCOMPARE(model.data(model.index(0), CuboidTargetModel::TargetCenterXRole).toString(),
                 QStringLiteral("0.100000001490116"));
        // The save comes later, so this runs the event loop until the stored x is no longer 0.
        QVERIFY(QTest::qWaitFor([] { return storedCenter(0).at(0).toDouble() != 0.0; }));
        QCOMPARE(storedCenter(0).at(0).toDouble(), 0.10000000149011612);
    }

    void setsCenterComponents_data()
    {
        QTest::addColumn<QString>("axis");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("upper-case axis") << "X" << "1.5" << true;
        QTest::newRow("axis z") << "z" << "-7" << true;
        QTest::newRow("axis w") << "w" << "1.5" << false;
        // The default center is 0, and a step of 1e-13 from it counts as no change. False
        // therefore means that nothing changed, not just that the input was bad.
        QTest::newRow("unchanged within 1e-13") << "y" << "1e-13" << false;
        QTest::newRow("not a number") << "x" << "1.5 m" << false;
        QTest::newRow("beyond single precision") << "x" << "1e39" << false;
        QTest::newRow("infinite") << "x" << "inf" << false;
    }

    void setsCenterComponents()
    {
        QFETCH(QString, axis);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        CuboidTargetModel model(QVariantMap{});
        QCOMPARE(model.setCenterComponent(0, axis, value), accepted);
        // The model holds one cuboid, so row 1 does not exist and even a good value is refused.
        QCOMPARE(model.setCenterComponent(1, axis, value), false);
    }

    void keepsSizesAboveTheSmallest_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("half the smallest") << "0.0005" << false;
        // Its double lies just below the single-precision 0.001.
        QTest::newRow("0.001 typed") << "0.001" << false;
        // The single-precision number nearest 0.001, written out. It is accepted and the typed
        // 0.001 is not, so the limit is this value and is itself allowed.
        QTest::newRow("the smallest single-precision size") << "0.0010000000474974513" << true;
        QTest::newRow("just above") << "0.0011" << true;
        QTest::newRow("zero") << "0" << false;
    }

    void keepsSizesAboveTheSmallest()
    {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        CuboidTargetModel model(QVariantMap{});
        QCOMPARE(model.setSizeComponent(0, "y", value), accepted);
        // The size starts at 10 and the accepted values lie below 1, so one comparison shows both
        // that an accepted value was applied and that a refused one left the size alone.
        QCOMPARE(model.selectedTarget().value("size").value<QVector3D>().y() < 1.0f, accepted);
    }

    void resizesTheSelectedCuboid()
    {
        CuboidTargetModel model(QVariantMap{});
        QSignalSpy rowChanges(&model, &CuboidTargetModel::dataChanged);
        // From a size of 10, -100 would give -90 and -9.9995 would give 0.0005, which is below the
        // smallest. An unknown axis and an infinite amount are refused too, and none of the four
        // signals a change.
        QVERIFY(!model.resizeSelected("y", -100));
        QVERIFY(!model.resizeSelected("y", -9.9995));
        QVERIFY(!model.resizeSelected("q", 1));
        QVERIFY(!model.resizeSelected("y", qInf()));
        QCOMPARE(rowChanges.size(), 0);
        // A drag reports every move, standing still included.
        QVERIFY(model.resizeSelected("y", 0));
        QCOMPARE(rowChanges.size(), 1);
        QVERIFY(model.resizeSelected("Z", 2.5));
        QCOMPARE(model.selectedTarget().value("size").value<QVector3D>(), QVector3D(10, 10, 12.5f));
    }

    void addsAndDuplicates()
    {
        CuboidTargetModel model(QVariantMap{});
        // A center that is not finite gives -1 and adds nothing; otherwise the result is the new
        // row, which also becomes the selected one.
        QCOMPARE(model.addTarget(qQNaN(), 0, 0), -1);
        QCOMPARE(model.addTarget(0, qInf(), 0), -1);
        QCOMPARE(model.addTarget(1, 2, 3), 1);
        QCOMPARE(model.selectedTarget().value("size").value<QVector3D>(), QVector3D(10, 10, 10));
        QVERIFY(model.setSizeComponent(1, "x", "4"));
        QCOMPARE(model.duplicateSelected(), 2);
        QCOMPARE(model.selectedIndex(), 2);
        // The copy of the cuboid at (1, 2, 3) is moved by 1 along x and z and keeps its y, and its
        // size is taken over unchanged.
        QCOMPARE(model.selectedTarget().value("center").value<QVector3D>(), QVector3D(2, 2, 4));
        QCOMPARE(model.selectedTarget().value("size").value<QVector3D>(), QVector3D(4, 10, 10));
    }

    void announcesStructuralChangesToTheViews()
    {
        CuboidTargetModel model(QVariantMap{});
        QCOMPARE(model.addTarget(0, 0, 0), 1);
        QCOMPARE(model.addTarget(0, 0, 0), 2);
        QSignalSpy rowChanges(&model, &CuboidTargetModel::dataChanged);
        QVERIFY(model.selectTarget(0));
        // Adding selected row 2, so the row that loses the selection is announced first and the
        // one that gains it second.
        QCOMPARE(rowsOf(rowChanges), (QList<int>{2, 0}));
        for (const QList<QVariant>& arguments : rowChanges) {
            QCOMPARE(arguments.at(2).value<QList<int>>(), QList<int>{CuboidTargetModel::TargetSelectedRole});
        }

        rowChanges.clear();
        QSignalSpy inserted(&model, &CuboidTargetModel::rowsInserted);
        QCOMPARE(model.addTarget(0, 0, 0), 3);
        QCOMPARE(inserted.size(), 1);
        // Row 0 was selected before the insertion, so it is announced along with the new row 3.
        QCOMPARE(rowsOf(rowChanges), (QList<int>{0, 3}));

        rowChanges.clear();
        QSignalSpy removed(&model, &CuboidTargetModel::rowsRemoved);
        QVERIFY(model.removeTarget(3));
        QCOMPARE(removed.size(), 1);
        // Removing the selected last row passes the selection to the row before it, and that row
        // alone is announced as changed.
        QCOMPARE(rowsOf(rowChanges), QList<int>{2});
        QCOMPARE(model.selectedIndex(), 2);
    }

    void notifiesGeometryEditsWithoutReplacingTheList()
    {
        CuboidTargetModel model(QVariantMap{});
        QCOMPARE(model.addTarget(0, 0, 0), 1);
        QSignalSpy rowChanges(&model, &CuboidTargetModel::dataChanged);
        QSignalSpy selectionChanges(&model, &CuboidTargetModel::selectedTargetChanged);
        QSignalSpy listChanges(&model, &CuboidTargetModel::targetsChanged);
        QVERIFY(model.setCenterComponent(0, "x", "4"));
        QCOMPARE(rowsOf(rowChanges), QList<int>{0});
        // In Qt an empty role list means that all roles may have changed.
        QCOMPARE(rowChanges.at(0).at(2).value<QList<int>>(), QList<int>{});
        // Adding selected row 1, so an edit of row 0 does not touch the selected target.
        QCOMPARE(selectionChanges.size(), 0);
        QVERIFY(model.moveSelectedTo(5, 6, 7));
        QVERIFY(!model.moveSelectedTo(5, 6, 7));
        QVERIFY(model.translateSelected(1, 0, -1));
        // Three calls but two signals, as moving to the place it already has returns false. The
        // result is (5, 6, 7) plus (1, 0, -1), or (6, 6, 6).
        QCOMPARE(selectionChanges.size(), 2);
        QCOMPARE(listChanges.size(), 0);
        QCOMPARE(model.selectedTarget().value("center").value<QVector3D>(), QVector3D(6, 6, 6));
    }

    void savesADragOnceItPauses()
    {
        CuboidTargetModel model(QVariantMap{});
        // Twenty steps of 0.5 make 10. The event loop does not run between them, so the stored
        // center is still 0 when the loop ends.
        for (int step = 1; step <= 20; ++step) {
            QVERIFY(model.translateSelected(0.5, 0, 0));
        }
        QCOMPARE(storedCenter(0).at(0).toDouble(), 0.0);
        QVERIFY(QTest::qWaitFor([] { return storedCenter(0).at(0).toDouble() == 10.0; }));
    }

    void aStructuralChangeSavesAPendingDrag()
    {
        CuboidTargetModel model(QVariantMap{});
        QVERIFY(model.translateSelected(2, 0, 0));
        // Renaming saves at once and takes the moved center with it, which is why the next line
        // reads it without waiting.
        QVERIFY(model.setName(0, "Moved"));
        QCOMPARE(storedCenter(0).at(0).toDouble(), 2.0);
    }

    void closingRightAfterADragKeepsIt()
    {
        {
            // The block destroys the model with the move still unsaved and no event loop run, so
            // the save has to come from its destruction.
            CuboidTargetModel model(QVariantMap{});
            QVERIFY(model.moveSelectedTo(3, 4, 5));
        }
        QCOMPARE(storedCenter(0), (QJsonArray{3, 4, 5}));
        const CuboidTargetModel reloaded(QVariantMap{});
        QCOMPARE(reloaded.selectedTarget().value("center").value<QVector3D>(), QVector3D(3, 4, 5));
    }
};

QUENWICK_APP_TEST(CuboidTargetModelTest)

}  // namespace cuboid_target_model_test

#include "CuboidTargetModelTest.moc"
