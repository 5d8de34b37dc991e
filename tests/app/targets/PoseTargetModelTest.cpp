/*
 * Drives the pose model through its edit methods and compares what selectedTarget and the stored
 * JSON then say. A pose is a position and three angles, stored in the order yaw, pitch, roll;
 * angles are wrapped into -180 up to but not including 180. Values may come in as text, as deltas
 * or as quaternions, and a refused or ineffective edit returns false, or -1 when adding. A stored
 * pose has to be written before the model is constructed. Drags are saved after a delay or when
 * the model is destroyed.
 */
#include "app/targets/pose/PoseOrientation.h"
#include "app/targets/pose/PoseTargetModel.h"
#include "harness/AppTestCase.h"
#include "harness/TargetModelAccess.h"

#include <QtCore/QJsonArray>
#include <QtGui/QVector3D>
#include <QtTest/QTest>

#include <cmath>

namespace pose_target_model_test {

using quenwick::app::PoseTargetModel;
using namespace quenwick::test;

const QString kKey = QStringLiteral("targets/poses");

// Writes a document with one selected pose. The arrays are taken as they are, so tests can pass
// too few entries or text.
void storePose(const QJsonArray& position, const QJsonArray& rotation)
{
    storeDocument(kKey, QJsonObject{{"version", 1},
                                    {"selectedId", "A"},
                                    {"targets", QJsonArray{QJsonObject{{"id", "A"},
                                                                       {"name", "A"},
                                                                       {"position", position},
                                                                       {"rotation", rotation}}}}});
}

QJsonObject storedPose()
{
    // An empty object means that nothing has been saved, which tests use as proof of a refused
    // edit or a delayed save.
    return storedDocument(kKey).value("targets").toArray().at(0).toObject();
}

QString selectedText(const PoseTargetModel& model, const char* key)
{
    return model.selectedTarget().value(key).toString();
}

QVector3D positionOf(const PoseTargetModel& model)
{
    return model.selectedTarget().value("position").value<QVector3D>();
}

QQuaternion turned(float yaw, float pitch, float roll)
{
    // Angles are in degrees and go through the application's own conversion, so the tests do not
    // repeat its order of turns.
    return quenwick::app::rotationOf({yaw, pitch, roll});
}

class PoseTargetModelTest : public AppTestCase {
    Q_OBJECT

private slots:
    void wrapsAnglesIntoHalfOpenTurns_data()
    {
        QTest::addColumn<QString>("axis");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        // 190 - 360 = -170.
        QTest::newRow("190") << "yaw" << "190" << true << "-170";
        // The range is open at the top, so 180 becomes -180 and the same direction has only one
        // form.
        QTest::newRow("180") << "yaw" << "180" << true << "-180";
        QTest::newRow("-180") << "pitch" << "-180" << true << "-180";
        // Wrapping takes more than one step if needed: 540 - 360 is 180, which again becomes -180.
        QTest::newRow("540") << "roll" << "540" << true << "-180";
        QTest::newRow("-190") << "yaw" << "-190" << true << "170";
        // A whole turn wraps to 0, the angle the pose already has, and so counts as no change.
        QTest::newRow("a whole turn") << "yaw" << "360" << false << "0";
        // The bound applies before wrapping; 2e7 would otherwise end up at -160.
        QTest::newRow("beyond 1e7") << "yaw" << "2e7" << false << "0";
        QTest::newRow("capital axis") << "Yaw" << "10" << false << "0";
        QTest::newRow("not a number") << "yaw" << "ten" << false << "0";
    }

    void wrapsAnglesIntoHalfOpenTurns()
    {
        QFETCH(QString, axis);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        PoseTargetModel model(QVariantMap{});
        QCOMPARE(model.setRotationComponent(0, axis, value), accepted);
        // The key is built from the lowercase axis, so the row with the capital letter still reads
        // the real yaw and finds it unchanged. The temporary byte array lives until the end of the
        // call.
        QCOMPARE(selectedText(model, (axis.toLower() + "Degrees").toLatin1().constData()), stored);
        // Picks index 1 for pitch, 2 for roll and 0 for anything else. After a refusal nothing is
        // stored, and the missing number reads as 0, which is what those rows expect.
        QCOMPARE(storedPose().value("rotation").toArray().at(axis == "pitch" ? 1 : axis == "roll" ? 2 : 0).toDouble(),
                 stored.toDouble());
    }

    void setsPositionComponents_data()
    {
        QTest::addColumn<QString>("axis");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("x") << "x" << "1.5" << true;
        // The bound of 1e7 is included.
        QTest::newRow("at the bound") << "z" << "-10000000" << true;
        QTest::newRow("beyond the bound") << "y" << "20000000" << false;
        QTest::newRow("capital axis") << "X" << "1.5" << false;
        QTest::newRow("unchanged") << "x" << "0" << false;
        QTest::newRow("not finite") << "x" << "nan" << false;
    }

    void setsPositionComponents()
    {
        QFETCH(QString, axis);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        PoseTargetModel model(QVariantMap{});
        QCOMPARE(model.setPositionComponent(0, axis, value), accepted);
        // A refused value leaves the file untouched.
        QCOMPARE(!storedPose().isEmpty(), accepted);
    }

    void turnsTheSelectedPose()
    {
        PoseTargetModel model(QVariantMap{});
        // Wrapped, this leads back to the same yaw and is refused like any edit without effect.
        QVERIFY(!model.rotateSelected("yaw", 360));
        QVERIFY(!model.rotateSelected("yaw", qQNaN()));
        QVERIFY(!model.rotateSelected("heading", 10));
        QVERIFY(model.setRotationComponent(0, "yaw", "100"));
        QVERIFY(model.rotateSelected("yaw", 90));
        // 100 + 90 = 190, which wraps to -170; turns are wrapped just like typed angles.
        QCOMPARE(selectedText(model, "yawDegrees"), QStringLiteral("-170"));
    }

    void movesWithinTheBound()
    {
        PoseTargetModel model(QVariantMap{});
        // Starting near the lower bound lets the next calls tell a delta that is too large from a
        // result that is out of range.
        QVERIFY(model.setPositionComponent(0, "x", "-9000000"));
        // The delta itself is bounded, wherever it would lead.
        QVERIFY(!model.translateSelected(15000000, 0, 0));
        // The delta is small enough, but the result of -10000001 lies outside the bound.
        QVERIFY(!model.translateSelected(-1000001, 0, 0));
        QVERIFY(model.translateSelected(9000000, 1, 0));
        QCOMPARE(positionOf(model), QVector3D(0, 1, 0));
        QVERIFY(!model.moveSelectedTo(2e7, 0, 0, QQuaternion()));
    }

    void takesOrientationsFromQuaternions()
    {
        PoseTargetModel model(QVariantMap{});
        // A quaternion of length 0 describes no rotation and cannot be normalised.
        QCOMPARE(model.addTarget(0, 0, 0, QQuaternion(0, 0, 0, 0)), -1);
        QCOMPARE(model.addTarget(0, 0, 0, QQuaternion(qQNaN(), 0, 0, 1)), -1);
        QCOMPARE(model.addTarget(1e8, 0, 0, QQuaternion()), -1);
        // The scalar comes first, so this is the identity with length 2. It is accepted, and the
        // angles below are 0, so the length has no influence. The result is the new row, which is
        // also selected.
        QCOMPARE(model.addTarget(1, 2, 3, QQuaternion(2, 0, 0, 0)), 1);
        QCOMPARE(selectedText(model, "yawDegrees"), QStringLiteral("0"));
        QCOMPARE(selectedText(model, "pitchDegrees"), QStringLiteral("0"));
        QCOMPARE(selectedText(model, "rollDegrees"), QStringLiteral("0"));

        // Yaw turns about the vertical world axis of Qt's roll, z.
        QVERIFY(model.setRotationComponent(1, "yaw", "90"));
        const QQuaternion rotation = model.selectedTarget().value("rotation").value<QQuaternion>();
        // The comparison goes component by component. The negated quaternion is the same rotation
        // but would fail, so the sign has to match too.
        QVERIFY(qFuzzyCompare(rotation, QQuaternion::fromAxisAndAngle(0, 0, 1, 90)));
    }

    void refusesToMoveToWhereItStands()
    {
        PoseTargetModel model(QVariantMap{});
        QVERIFY(model.setRotationComponent(0, "yaw", "30"));
        QVERIFY(model.setRotationComponent(0, "pitch", "20"));
        QVERIFY(model.setRotationComponent(0, "roll", "10"));
        QVERIFY(model.setPositionComponent(0, "y", "4"));
        // The same pose, given as a quaternion and not as angles, must be recognised as no move in
        // spite of rounding.
        QVERIFY(!model.moveSelectedTo(0, 4, 0, turned(30, 20, 10)));
        // One degree of yaw is enough to count as a move, even though the position is the same.
        QVERIFY(model.moveSelectedTo(0, 4, 0, turned(31, 20, 10)));
        // Angles pass through a quaternion, in single precision.
        QVERIFY(std::fabs(selectedText(model, "yawDegrees").toDouble() - 31.0) < 1e-4);
        // The reverse case: the rotation stays and only y changes.
        QVERIFY(model.moveSelectedTo(0, 5, 0, turned(31, 20, 10)));
    }

    void duplicatesBesideTheOriginal()
    {
        PoseTargetModel model(QVariantMap{});
        QVERIFY(model.moveSelectedTo(10000000, 2, -3, turned(45, 0, 0)));
        QCOMPARE(model.duplicateSelected(), 1);
        // At the upper bound the copy goes 1 back along x rather than out of range, while z still
        // moves by +1.
        QCOMPARE(positionOf(model), QVector3D(9999999, 2, -2));
        // The selection is now on the copy in row 1, so this moves the copy, and the next
        // duplicate becomes row 2 at x = 5 + 1.
        QVERIFY(model.moveSelectedTo(5, 2, -3, turned(45, 0, 0)));
        QCOMPARE(model.duplicateSelected(), 2);
        QCOMPARE(positionOf(model), QVector3D(6, 2, -2));
        QVERIFY(std::fabs(selectedText(model, "yawDegrees").toDouble() - 45.0) < 1e-4);
    }

    void normalisesStoredAngles()
    {
        // Both outer angles lie outside the range but within 1e7, so they are wrapped and the pose
        // is kept: 540 becomes -180 and -190 becomes 170.
        storePose({1, 2, 3}, {540, 0, -190});
        PoseTargetModel model(QVariantMap{});
        QCOMPARE(selectedText(model, "yawDegrees"), QStringLiteral("-180"));
        QCOMPARE(selectedText(model, "rollDegrees"), QStringLiteral("170"));
        // Stored as read until the first edit writes the normalised form.
        QCOMPARE(storedPose().value("rotation").toArray(), (QJsonArray{540, 0, -190}));
        // Any edit saves the whole pose, so a new name also writes the wrapped angles.
        QVERIFY(model.setName(0, QStringLiteral("Edited")));
        // The extra parentheses keep the macro from splitting the braces at their commas.
        QCOMPARE(storedPose().value("rotation").toArray(), (QJsonArray{-180, 0, 170}));
    }

    void dropsStoredPosesOutOfBounds_data()
    {
        QTest::addColumn<QJsonArray>("position");
        QTest::addColumn<QJsonArray>("rotation");
        QTest::newRow("position beyond 1e7") << QJsonArray{2e7, 0, 0} << QJsonArray{0, 0, 0};
        QTest::newRow("angle beyond 1e7") << QJsonArray{0, 0, 0} << QJsonArray{0, 2e7, 0};
        QTest::newRow("two angles") << QJsonArray{0, 0, 0} << QJsonArray{0, 0};
        // Text is not converted, even when it spells a number.
        QTest::newRow("text") << QJsonArray{0, "0", 0} << QJsonArray{0, 0, 0};
    }

    void dropsStoredPosesOutOfBounds()
    {
        QFETCH(QJsonArray, position);
        QFETCH(QJsonArray, rotation);
        storePose(position, rotation);
        const PoseTargetModel model(QVariantMap{});
        QVERIFY(selectedText(model, "id") != QStringLiteral("A"));
        // With its only pose dropped, the model falls back to a default one instead of staying
        // empty.
        QCOMPARE(selectedText(model, "name"), QStringLiteral("Car pose 1"));
    }

    void buildsTheDefaultPoseFromItsSeed()
    {
        // The fields are judged separately: x is out of range and rollDegrees is no number, so
        // both become 0, while y is kept and the yaw of 270 wraps to -90.
        const PoseTargetModel model(QVariantMap{{"x", "2e7"}, {"y", "3.5"}, {"yawDegrees", "270"}, {"rollDegrees", "x"}});
        QCOMPARE(positionOf(model), QVector3D(0, 3.5f, 0));
        QCOMPARE(selectedText(model, "yawDegrees"), QStringLiteral("-90"));
        QCOMPARE(selectedText(model, "rollDegrees"), QStringLiteral("0"));
        QCOMPARE(model.selectedTarget().value("kind").toString(), QStringLiteral("pose"));
    }

    void savesADragOnceItPauses()
    {
        PoseTargetModel model(QVariantMap{});
        for (int step = 0; step < 6; ++step) {
            QVERIFY(model.rotateSelected("pitch", 5));
        }
        // Six turns without a pause have not reached the stored document yet.
        QVERIFY(storedPose().isEmpty());
        // Runs the event loop until the save arrives: 6 * 5 = 30 at index 1, the pitch.
        QVERIFY(QTest::qWaitFor([] { return storedPose().value("rotation").toArray() == QJsonArray{0, 30, 0}; }));
    }

    void closingRightAfterADragKeepsIt()
    {
        {
            PoseTargetModel model(QVariantMap{});
            // The model is destroyed at the closing brace, before any delay could pass, and the
            // move still has to be stored.
            QVERIFY(model.translateSelected(0, 0, 7));
        }
        QCOMPARE(storedPose().value("position").toArray(), (QJsonArray{0, 0, 7}));
    }
};

QUENWICK_APP_TEST(PoseTargetModelTest)

}  // namespace pose_target_model_test

#include "PoseTargetModelTest.moc"
