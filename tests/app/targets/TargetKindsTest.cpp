// The list of target kinds: each row reaches its model on the controller,
// names an evaluation target the controller offers, and frames its selected
// target from the record the model publishes.

#include "app/controller/SearchController.h"
#include "app/targets/TargetKindList.h"
#include "app/targets/TargetKinds.h"
#include "harness/AppTestCase.h"
#include "harness/ControllerFixture.h"

#include <QtCore/QSet>
#include <QtTest/QTest>

namespace target_kinds_test {

using quenwick::app::findTargetKind;
using quenwick::app::TargetKind;
using quenwick::app::targetKinds;

// Checks the table behind targetKinds() against a controller made for the test, against the
// variant list of TargetKindList and against literal records. Two tests walk the whole table, so a
// new row is covered as soon as it exists; focusing and page edits run on the rows of _data slots,
// which Qt Test pairs with their test by name. Page edits enter through the controller's
// evaluation setting and are read back from the model that a controller property holds. Each run
// that needs a controller makes its own.
class TargetKindsTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void everyRowReachesItsOwnModel()
    {
        const auto controller = quenwick::test::makeController();
        QSet<QString> ids;
        // Collects the models met so far, so that two rows answering with the same object fail.
        QSet<QObject*> models;
        QStringList offered;
        for (const QVariant& option : controller->evaluationTargetOptions()) {
            offered.append(option.toMap().value(QStringLiteral("id")).toString());
        }
        // Iterates by reference because the address of the element itself is compared below.
        for (const TargetKind& kind : targetKinds()) {
            QVERIFY2(!ids.contains(kind.id), qPrintable(kind.id));
            ids.insert(kind.id);
            // Compares pointers, not contents: the lookup has to return the table's own element,
            // so targetKinds() must hand out the same storage at each call.
            QCOMPARE(findTargetKind(kind.id), &kind);
            QObject* model = controller->targetModel(kind.id);
            QVERIFY2(model != nullptr, qPrintable(kind.id));
            // A row may leave its property name empty and is then checked through targetModel()
            // alone. With a name, the property has to hold the very same object.
            if (!kind.modelProperty.isEmpty()) {
                QCOMPARE(controller->property(kind.modelProperty.toLatin1().constData()).value<QObject*>(), model);
            }
            QVERIFY2(!models.contains(model), qPrintable(kind.id));
            models.insert(model);
            QVERIFY2(offered.contains(kind.evaluationTargetId), qPrintable(kind.evaluationTargetId));
            QVERIFY(!kind.evaluationKeys.empty());
            QVERIFY(kind.editorSource.endsWith(QLatin1String(".qml")));
            QVERIFY(kind.interactionSource.endsWith(QLatin1String(".qml")));
            QVERIFY(kind.maximumCount > 0);
        }
        // An unknown id gives null from both lookups, so callers have to check before they
        // dereference.
        QCOMPARE(findTargetKind(QStringLiteral("no-such-kind")), nullptr);
        QCOMPARE(controller->targetModel(QStringLiteral("no-such-kind")), nullptr);
    }

    void qmlListMirrorsTheRows()
    {
        const quenwick::app::TargetKindList list;
        const QVariantList kinds = list.kinds();
        QCOMPARE(kinds.size(), static_cast<qsizetype>(targetKinds().size()));
        // Matches by position, so the list has to keep the order of the table as well as its
        // values. Equal sizes were checked first, which keeps the index within both.
        for (qsizetype row = 0; row < kinds.size(); ++row) {
            const QVariantMap entry = kinds[row].toMap();
            const TargetKind& kind = targetKinds()[static_cast<std::size_t>(row)];
            QCOMPARE(entry.value(QStringLiteral("id")).toString(), kind.id);
            QCOMPARE(entry.value(QStringLiteral("modelProperty")).toString(), kind.modelProperty);
            QCOMPARE(entry.value(QStringLiteral("editorSource")).toString(), kind.editorSource);
            QCOMPARE(entry.value(QStringLiteral("sceneName")).toString(), kind.sceneName);
            QCOMPARE(entry.value(QStringLiteral("interactionSource")).toString(), kind.interactionSource);
            QCOMPARE(entry.value(QStringLiteral("evaluationTargetId")).toString(), kind.evaluationTargetId);
        }
    }

    void focusFramesTheSelectedRecord_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("selected");
        QTest::addColumn<bool>("framed");
        QTest::addColumn<QVector3D>("center");
        QTest::addColumn<QVector3D>("size");
        // The six components all differ, so a swapped centre and size, or two swapped axes, would
        // show.
        const QVector3D a(1, 2, 3);
        const QVector3D b(4, 5, 6);
        // Each kind reads its own keys: "center" and "size" here, "focusCenter" and "focusSize"
        // for a custom volume, "position" for a pose.
        QTest::newRow("cuboid") << "cuboid" << QVariantMap{{"center", a}, {"size", b}} << true << a << b;
        // A cuboid without its size is not framed at all.
        QTest::newRow("cuboid without size") << "cuboid" << QVariantMap{{"center", a}} << false << QVector3D()
                                             << QVector3D();
        QTest::newRow("custom volume") << "custom-volume" << QVariantMap{{"focusCenter", a}, {"focusSize", b}}
                                       << true << a << b;
        // Unlike a cuboid, a custom volume with an empty record still yields a focus, with zero
        // vectors for centre and size.
        QTest::newRow("empty custom volume") << "custom-volume" << QVariantMap{} << true << QVector3D() << QVector3D();
        // A pose is framed like a car, whatever its record.
        QTest::newRow("pose") << "pose" << QVariantMap{{"position", a}} << true << a << QVector3D(4.0f, 2.5f, 7.0f);
    }

    void focusFramesTheSelectedRecord()
    {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, selected);
        QFETCH(bool, framed);
        const TargetKind* row = findTargetKind(kind);
        // Ends the test for an unknown kind before the row is dereferenced.
        QVERIFY(row != nullptr);
        const auto focus = row->focusOf(selected);
        QCOMPARE(focus.has_value(), framed);
        // For the unframed row both sides are false and the test ends here; the vectors in that
        // row only fill its columns.
        if (focus) {
            QFETCH(QVector3D, center);
            QFETCH(QVector3D, size);
            QCOMPARE(focus->center, center);
            QCOMPARE(focus->size, size);
        }
    }

    // The settings page of a kind's evaluation target edits the selected
    // target through the kind's row; a key the kind does not keep changes
    // nothing.
    void pageEditsReachTheSelectedTarget_data()
    {
        QTest::addColumn<QString>("evaluationTarget");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("modelProperty");
        QTest::addColumn<bool>("applied");
        // Values travel as text, as setEvaluationTargetSetting takes them. The result is compared
        // as text too, so a number has to be written the way it prints: "4.5", not "4.50".
        QTest::newRow("cuboid centre") << "volume-entry-time" << "centerY" << "4.5" << "cuboidTargets" << true;
        QTest::newRow("cuboid size") << "volume-entry-time" << "sizeZ" << "2.5" << "cuboidTargets" << true;
        // A refused key sits beside valid ones of the same form: "centerW" against "centerY", and
        // "spinDegrees" against "rollDegrees" further down.
        QTest::newRow("cuboid, no such axis") << "volume-entry-time" << "centerW" << "4" << "cuboidTargets" << false;
        QTest::newRow("volume origin") << "custom-volume-entry-time" << "originZ" << "7.5" << "customVolumeTargets"
                                       << true;
        QTest::newRow("volume depth") << "custom-volume-entry-time" << "depth" << "3.5" << "customVolumeTargets"
                                      << true;
        QTest::newRow("volume plane") << "custom-volume-entry-time" << "plane" << "yz" << "customVolumeTargets"
                                      << true;
        QTest::newRow("pose position") << "pose-target" << "z" << "1.5" << "poseTargets" << true;
        QTest::newRow("pose roll") << "pose-target" << "rollDegrees" << "30" << "poseTargets" << true;
        QTest::newRow("pose, no such angle") << "pose-target" << "spinDegrees" << "30" << "poseTargets" << false;
    }

    void pageEditsReachTheSelectedTarget()
    {
        QFETCH(QString, evaluationTarget);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, modelProperty);
        QFETCH(bool, applied);
        const auto controller = quenwick::test::makeController();
        // Has to come before the edit: the setting call takes only a key and a value, so the
        // evaluation target chosen here decides which kind receives them.
        controller->setEvaluationTargetId(evaluationTarget);
        auto* model = controller->property(modelProperty.toLatin1().constData()).value<QObject*>();
        QVERIFY(model != nullptr);
        // Reads the property anew at each call, so "before" stays a snapshot while a later call
        // sees the record after the edit.
        const auto selected = [model] { return model->property("selectedTarget").toMap(); };
        const QVariantMap before = selected();
        controller->setEvaluationTargetSetting(key, value);
        if (applied) {
            QCOMPARE(selected().value(key).toString(), value);
        } else {
            // Compares the whole record, so a refused key may neither be added to it nor alter
            // another field.
            QCOMPARE(selected(), before);
        }
    }
};

// The class is declared in a .cpp, so the .moc included below has to supply its meta-object code;
// without that include Q_OBJECT would not link.
QUENWICK_APP_TEST(TargetKindsTest)

}  // namespace target_kinds_test

#include "TargetKindsTest.moc"
