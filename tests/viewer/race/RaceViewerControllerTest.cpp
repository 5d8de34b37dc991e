// The viewer controller as QML first sees it, its stored settings, the
// status rule and the accessors over the selected run.
#include "harness/AppTestCase.h"

#include "RunFixtures.h"
#include "viewer/controller/RaceViewerController.h"

#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace race_viewer_controller_test {

using namespace quenwick::viewer;
using quenwick::test::StraightRun;

// Each test builds its own viewer, and tests that depend on a stored setting write it before doing
// so.
class RaceViewerControllerTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void freshState()
    {
        quenwick::test::ViewerUnderTest viewer;
        QCOMPARE(viewer.statusText(), QStringLiteral("No map loaded"));
        QCOMPARE(viewer.simulationHorizonMs(), 6000);
        QCOMPARE(viewer.sceneRadius(), 1.0);
        QCOMPARE(viewer.carCameraFieldOfView(), 75.0);
        QCOMPARE(viewer.tickDurationMs(), 10);
        QCOMPARE(viewer.shadowCount(), 0);
        QCOMPARE(viewer.runCount(), 0);
        QCOMPARE(viewer.selectedRunIndex(), -1);
        // With no run selected the index is -1, and the geometry falls back to the first colour
        // instead of being null.
        QCOMPARE(viewer.selectedEllipsoidFilledGeometry(), viewer.ellipsoidFilledGeometry());
        QCOMPARE(viewer.loadedBackend(), PhysicsBackend::OptimizedCpu);
        QCOMPARE(viewer.cameraPreset(), 1);
        QCOMPARE(viewer.telemetryScript(), viewer.defaultTelemetryScript());
        QCOMPARE(viewer.timeText(), QStringLiteral("00:00:00.000 / 00:00:00.000"));
        QVERIFY(!viewer.loaded());
        QVERIFY(!viewer.playing());
        QVERIFY(!viewer.carCameraAvailable());
        QVERIFY(!viewer.hideSelectedCar());
        QVERIFY(!viewer.canCopyCurrentInputs());
        QVERIFY(viewer.trajectoryPaths().isEmpty());
        QCOMPARE(viewer.ellipsoidFilledGeometries().size(), 6);
        // The plain accessor and the first list entry are the same object, so the first colour is
        // not built twice.
        QCOMPARE(viewer.ellipsoidFilledGeometries().front().value<QQuick3DGeometry*>(),
                 viewer.ellipsoidFilledGeometry());
        // The sphere: 440 triangles of three 28-byte vertices, its wire six
        // 12-byte vertices a triangle.
        QCOMPARE(viewer.ellipsoidFilledGeometry()->vertexData().size(), 440 * 84);
        QCOMPARE(viewer.ellipsoidWireGeometry()->vertexData().size(), 440 * 72);
        QCOMPARE(viewer.ellipsoidWireGeometry()->primitiveType(), QQuick3DGeometry::PrimitiveType::Lines);
        QVERIFY(viewer.trackFilledGeometry()->vertexData().isEmpty());
    }

    void storedCameraPresetIsClamped_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("preset");
        // Presets run from 1 to 3: 0 is raised to 1 and 7 lowered to 3. Text that is no number
        // also ends at 1, so a damaged setting still gives a usable camera.
        QTest::newRow("zero") << QVariant(0) << 1;
        QTest::newRow("seven") << QVariant(7) << 3;
        QTest::newRow("two") << QVariant(2) << 2;
        QTest::newRow("not a number") << QVariant(QStringLiteral("near")) << 1;
    }
    void storedCameraPresetIsClamped()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, preset);
        // Written before the viewer is built, since the preset is read from the settings without
        // any further call.
        QSettings().setValue(QStringLiteral("viewer/cameraPreset"), stored);
        quenwick::test::ViewerUnderTest viewer;
        QCOMPARE(viewer.cameraPreset(), preset);
    }

    void storedTelemetryTemplateIsRead()
    {
        QSettings().setValue(QStringLiteral("viewer/telemetryScript"), QStringLiteral("{tick}"));
        quenwick::test::ViewerUnderTest viewer;
        QCOMPARE(viewer.telemetryScript(), QStringLiteral("{tick}"));
    }

    void telemetryTemplateIsStoredOnChange()
    {
        quenwick::test::ViewerUnderTest viewer;
        QSignalSpy changed(&viewer, &RaceViewerController::telemetryScriptChanged);
        viewer.setTelemetryScript(viewer.defaultTelemetryScript());
        // Setting the text already in use neither signals nor writes. The missing key shows that
        // the default is not stored merely because it was set.
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QSettings().contains(QStringLiteral("viewer/telemetryScript")));
        // A bad template is stored as it is and renders as its message.
        viewer.setTelemetryScript(QStringLiteral("{foo}"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QSettings().value(QStringLiteral("viewer/telemetryScript")).toString(), QStringLiteral("{foo}"));
        // Rendering puts the error into the shown text with a prefix, while telemetryScriptError()
        // returns the bare message. For an empty template both are empty, so it counts as valid.
        QCOMPARE(viewer.renderTelemetry(viewer.telemetryScript(), {}),
                 QStringLiteral("Telemetry: Unknown telemetry field {foo}"));
        QCOMPARE(viewer.telemetryScriptError(viewer.telemetryScript()), QStringLiteral("Unknown telemetry field {foo}"));
        QCOMPARE(viewer.renderTelemetry(QString(), {}), QString());
        QCOMPARE(viewer.telemetryScriptError(QString()), QString());
    }

    void telemetryShowsTheSelectedRunAtTheViewerTime()
    {
        quenwick::test::ViewerUnderTest viewer;
        const QVector3D camera(1, 2, 3);
        // Without a run: the resting car.
        QCOMPARE(viewer.renderTelemetry(QStringLiteral("{race.laps:0}/{race.totalLaps:0} {race.finished} [{run.name}] "
                                                       "{tick:0} {car.speed}"),
                                        camera),
                 QStringLiteral("0/1 false [] 0 0.00"));

        // 200 frames reach to 1990 ms, so the later time of 1234 ms still lies inside the run.
        // Frames 10 and 11 get values far enough apart to tell blending from picking one of them.
        RaceViewerFrames frames = StraightRun(200);
        frames[10].steering = 0.0f;
        frames[11].steering = 1.0f;
        frames[11].checkpointsCollected = 1;
        frames[10].position = {0, 0, 0};
        frames[11].position = {10, 0, 0};
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), frames, {}, true, {});
        // 104 ms lies four tenths of the way from tick 10 to tick 11: steering is 0 + 0.4 * 1 =
        // 0.4 and x is 0 + 0.4 * 10 = 4.0. The checkpoint count stays at tick 10's 0, since a
        // fraction of a checkpoint has no meaning.
        viewer.setTimeMs(104);
        // Between two ticks the inputs and the position move, the counts do not.
        QCOMPARE(viewer.renderTelemetry(QStringLiteral("{input.steering:1} {car.x:1} {race.checkpoints:0} {time.ms:0} "
                                                       "{tick:0} {run.name} {camera.z:0}"),
                                        camera),
                 QStringLiteral("0.4 4.0 0 104 10 Best 3"));
        viewer.setTimeMs(1234);
        // The tick is rounded down, 1234 / 10 = 123, while the time keeps its milliseconds.
        QCOMPARE(viewer.renderTelemetry(QStringLiteral("{tick:0} {time.s:3}"), camera), QStringLiteral("123 1.234"));
        // On a recorded tick the frame is shown as it is.
        viewer.setTimeMs(110);
        QCOMPARE(viewer.renderTelemetry(QStringLiteral("{race.checkpoints:0} {input.steering:0}"), camera),
                 QStringLiteral("1 1"));
    }

    void statusChangesOnlyWhenTheTextDoes()
    {
        quenwick::test::ViewerUnderTest viewer;
        QSignalSpy changed(&viewer, &RaceViewerController::stateChanged);
        // The same text a new viewer starts with, so there is no change to report.
        viewer.setStatusText(QStringLiteral("No map loaded"));
        QCOMPARE(changed.count(), 0);
        viewer.setStatusText(QStringLiteral("Map loaded"));
        viewer.setStatusText(QStringLiteral("Map loaded"));
        // One signal for two equal calls, so bindings in QML are not evaluated again for nothing.
        QCOMPARE(changed.count(), 1);
    }

    void runsCycleThroughTheSixCarColours()
    {
        quenwick::test::ViewerUnderTest viewer;
        // Each run is added as the selected one, so the seventh ends up selected with index 6. Six
        // colours repeat by index: 6 % 6 = 0 gives the first again, and run2 gets the entry at 2.
        for (int index = 0; index < 7; ++index) {
            viewer.addOrReplaceRun(QStringLiteral("run%1").arg(index), QStringLiteral("Run %1").arg(index),
                                   StraightRun(3), {}, true, {});
        }
        QCOMPARE(viewer.selectedRunIndex(), 6);
        QCOMPARE(viewer.selectedEllipsoidFilledGeometry(), viewer.ellipsoidFilledGeometry());
        viewer.setSelectedRunId(QStringLiteral("run2"));
        QCOMPARE(viewer.selectedEllipsoidFilledGeometry(),
                 viewer.ellipsoidFilledGeometries().at(2).value<QQuick3DGeometry*>());
    }

    void withoutASelectedRunTheAccessorsAreEmpty()
    {
        quenwick::test::ViewerUnderTest viewer;
        // Added without asking for selection, yet the accessors answer from it: as the one run
        // present it stands in for a missing selection.
        viewer.addOrReplaceRun(QStringLiteral("preview"), QStringLiteral("Inputs"), StraightRun(5), {}, false, {});
        QCOMPARE(viewer.selectedRunIndex(), 0);
        QCOMPARE(viewer.tickCount(), 5);
        // The limit is the time of the last tick, (5 - 1) * 10 = 40 ms, and not the run's 50 ms
        // length.
        QCOMPARE(viewer.seekLimitMs(), 40);
        // The run steers from -1 at its first tick to 1 at its last. Ticks outside 0 to 4 give
        // neutral inputs, so a caller may ask beyond either end without checking first.
        QCOMPARE(viewer.inputsAtTick(0).steering, -1.0f);
        QCOMPARE(viewer.inputsAtTick(4).steering, 1.0f);
        QCOMPARE(viewer.inputsAtTick(5).steering, 0.0f);
        QCOMPARE(viewer.inputsAtTick(-1).accelerate, 0.0f);

        // A selection that names no run is ignored.
        viewer.setSelectedRunId(QStringLiteral("missing"));
        // The id of an unknown run is not stored, so the selection keeps naming a run that exists.
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("preview"));

        quenwick::test::ViewerUnderTest empty;
        QCOMPARE(empty.tickCount(), 0);
        // Without frames the limit is 0 and not the -10 that the last tick's formula would give.
        QCOMPARE(empty.seekLimitMs(), 0);
        QCOMPARE(empty.inputsAtTick(0).accelerate, 0.0f);
        QVERIFY(!empty.canCopyCurrentInputs());
    }

    void copyingInputsNeedsInputsOrTheLiveSimulation()
    {
        quenwick::test::ViewerUnderTest viewer;
        const vantorel::experimental::PhysicsSandboxInputEvents inputs(1);
        viewer.addOrReplaceRun(QStringLiteral("manual"), QStringLiteral("Manual"), StraightRun(2), inputs, true, {});
        // The manual run copies from the live simulation, not from its inputs.
        QVERIFY(!viewer.canCopyCurrentInputs());
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(2), inputs, true, {});
        QVERIFY(viewer.canCopyCurrentInputs());
        viewer.addOrReplaceRun(QStringLiteral("preview"), QStringLiteral("Inputs"), StraightRun(2), {}, true, {});
        // Selected as well, but added with empty inputs, so there is nothing to copy.
        QVERIFY(!viewer.canCopyCurrentInputs());
    }

    void debuggerAnswersWithoutAMap()
    {
        quenwick::test::ViewerUnderTest viewer;
        QSignalSpy changed(&viewer, &RaceViewerController::stateChanged);
        viewer.stopSimulationDebugger();
        // Stopping a debugger that is not running changes nothing and so signals nothing.
        QCOMPARE(changed.count(), 0);
        // The refusal comes as a return value for the caller and as a status text for the user.
        QVERIFY(!viewer.startSimulationDebugger());
        QCOMPARE(viewer.statusText(), QStringLiteral("Load a map before starting native source debugging."));
    }

    void clipPlanes_data()
    {
        QTest::addColumn<QVector3D>("camera");
        QTest::addColumn<double>("distance");
        QTest::addColumn<float>("nearPlane");
        QTest::addColumn<float>("farPlane");
        // R = |(50, 5, 50)| from the centre to a corner.
        const float inside = QVector3D(50, 5, 50).length();
        // The far plane is 2 plus the distance to the farthest corner of the box. From the centre
        // of a 100 by 10 by 100 box that is about 70.9, so the plane lies at about 72.9.
        QTest::newRow("inside the box") << QVector3D(50, 5, 50) << 10.0 << 0.1f << 2.0f + inside;
        const float justOutside = QVector3D(101, 10, 100).length();
        // From x = -1 the farthest corner is (100, 10, 100), an offset of (101, 10, 100). The near
        // plane stays at 0.1, since the box is a whole unit away.
        QTest::newRow("one unit outside") << QVector3D(-1, 0, 0) << 4.0 << 0.1f << 2.0f + justOutside;
        const float close = QVector3D(100.05f, 10, 100).length();
        // The box is 0.05 away here, less than the usual 0.1, and the near plane moves in to 0.05
        // so that the nearest face is not cut off.
        QTest::newRow("a little outside") << QVector3D(-0.05f, 0, 0) << 0.0 << 0.05f << 2.0f + close;
    }
    void clipPlanes()
    {
        QFETCH(QVector3D, camera);
        QFETCH(double, distance);
        QFETCH(float, nearPlane);
        QFETCH(float, farPlane);
        quenwick::test::ViewerUnderTest viewer;
        // The two vectors are opposite corners of the map's box, which the clip planes are worked
        // out from.
        viewer.applyLoadedMap({QStringLiteral("/packs"), QStringLiteral("/map"), PhysicsBackend::Reference,
                               QVector3D(0, 0, 0), QVector3D(100, 10, 100), nullptr, nullptr});
        const QVector2D planes = viewer.cameraClipPlanes(camera, distance);
        QCOMPARE(planes.x(), nearPlane);
        QCOMPARE(planes.y(), farPlane);
    }

    void clipPlanesFarFromASmallBox()
    {
        quenwick::test::ViewerUnderTest viewer;
        const QVector2D planes = viewer.cameraClipPlanes({10000, 0, 0}, 10.0);
        // No map is loaded, so the scene counts as a point at the origin, and the far plane is its
        // distance plus 2.
        QCOMPARE(planes.y(), 2.0f + 10000.0f);
        // The near plane may move out with the distance but stays within a quarter of the far one,
        // here at most 2500.5.
        QVERIFY(planes.x() <= 0.25f * planes.y());
        // A camera at the origin has distance 0, and 0 + 2 would leave a very short view, so the
        // far plane does not go below 25.
        QCOMPARE(viewer.cameraClipPlanes({}, 0.0), QVector2D(0.1f, 25.0f));
    }
};

QUENWICK_APP_TEST(RaceViewerControllerTest)

}  // namespace race_viewer_controller_test

#include "RaceViewerControllerTest.moc"
