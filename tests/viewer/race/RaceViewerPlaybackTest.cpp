// Seeking, selection, playback across a run's end and the poses of every run.
#include "harness/AppTestCase.h"

#include "RunFixtures.h"
#include "viewer/controller/RaceViewerController.h"

#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace race_viewer_playback_test {

using namespace quenwick::viewer;
using quenwick::test::FrameAt;
using quenwick::test::StraightRun;

// Drives a RaceViewerController through its public calls on small hand-made runs and checks the
// time, play state, poses and signals that result. The tests build their own viewer, and most fill
// it through ShowRun, which applies a map and then adds one selected run. Frames of a straight run
// lie 10 ms apart from time zero, so n frames last (n - 1) * 10 ms, and most expected times follow
// from that. Playback moves on only while the event loop turns, so those tests wait with QTRY
// macros. The last tests cover settings that need no run, of which the camera preset also goes
// through QSettings.
RaceViewerLoadedMap SomeMap()
{
    return {QStringLiteral("/packs"), QStringLiteral("/map.Replay.Gbx"), PhysicsBackend::OptimizedCpu,
            QVector3D(-10, 0, -10), QVector3D(10, 5, 10), nullptr, nullptr};
}

// A loaded map with one selected run of the given length.
void ShowRun(RaceViewerController& viewer, int frameCount)
{
    // The map has to come first: applying one drops the runs already there, so the reverse order
    // would leave the viewer with nothing to play.
    viewer.applyLoadedMap(SomeMap());
    viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(frameCount), {}, true, {});
}

// QtTest runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name. Since the class lives in a source file, its moc output has to be
// included at the end.
class RaceViewerPlaybackTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    // Five frames sit at 0, 10, 20, 30 and 40 ms, so both ways of seeking must stay within 0 to
    // 40.
    void seekingIsClamped()
    {
        quenwick::test::ViewerUnderTest viewer;
        ShowRun(viewer, 5);
        QCOMPARE(viewer.durationMs(), 40);
        viewer.setTimeMs(25);
        QCOMPARE(viewer.timeMs(), 25);
        viewer.setTimeMs(-5);
        QCOMPARE(viewer.timeMs(), 0);
        viewer.setTimeMs(41);
        QCOMPARE(viewer.timeMs(), 40);
        // The spy starts when the time is already 40, so seeking to 40 again shows that an
        // unchanged time sends no signal.
        QSignalSpy changed(&viewer, &RaceViewerController::timeChanged);
        viewer.setTimeMs(40);
        QCOMPARE(changed.count(), 0);

        // Ticks are turned into time before the same limits apply: tick 7 means 70 ms and ends at
        // 40, tick -3 ends at 0, and tick 2 is kept as 20 ms.
        viewer.setCurrentTick(7);
        QCOMPARE(viewer.timeMs(), 40);
        viewer.setCurrentTick(-3);
        QCOMPARE(viewer.timeMs(), 0);
        viewer.setCurrentTick(2);
        QCOMPARE(viewer.timeMs(), 20);
        QCOMPARE(viewer.currentTick(), 2);
    }

    // With no run the duration is zero, so the allowed range shrinks to the single time 0,
    // whichever setter is used.
    void seekingWithoutARunGoesToZero()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.setCurrentTick(12);
        QCOMPARE(viewer.timeMs(), 0);
        QCOMPARE(viewer.currentTick(), 0);
        viewer.setTimeMs(500);
        QCOMPARE(viewer.timeMs(), 0);
    }

    void currentTickTruncatesTheTime()
    {
        quenwick::test::ViewerUnderTest viewer;
        ShowRun(viewer, 200);
        // Seeking keeps the odd milliseconds: 1234 stays the time and shows in the text, while the
        // tick is 1234 / 10 = 123. The 200 frames end at 1990 ms, the second half of the text.
        viewer.setTimeMs(1234);
        QCOMPARE(viewer.currentTick(), 123);
        QCOMPARE(viewer.timeText(), QStringLiteral("00:00:01.234 / 00:00:01.990"));
        // Playing snaps to the tick.
        viewer.play();
        QVERIFY(viewer.playing());
        // Read straight after play(), before the event loop can turn, so 1230 (tick 123 times 10)
        // comes from the snap and not from a playback step.
        QCOMPARE(viewer.timeMs(), 1230);
        viewer.pause();
        QVERIFY(!viewer.playing());
    }

    void playbackRunsToTheEndAndStops()
    {
        quenwick::test::ViewerUnderTest viewer;
        ShowRun(viewer, 6);
        QSignalSpy playback(&viewer, &RaceViewerController::playbackChanged);
        viewer.play();
        QVERIFY(viewer.playing());
        // The macro keeps processing events while it waits; a plain check here would see playback
        // still running. Five seconds is only the upper limit for a 50 ms run.
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.playing(), 5000);
        QCOMPARE(viewer.timeMs(), 50);
        // One signal for the start and one for the stop at the end; the steps in between must not
        // add any.
        QCOMPARE(playback.count(), 2);
        QCOMPARE(viewer.carPosition(), QVector3D(5, 0, 0));

        // At the end, play starts again from the first tick.
        viewer.play();
        QVERIFY(viewer.playing());
        QCOMPARE(viewer.timeMs(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.playing(), 5000);
        QCOMPARE(viewer.timeMs(), 50);
    }

    // A single frame gives a duration of zero, so the start is also the end. Play must still
    // start, and then stop without moving the time.
    void oneFrameRunEndsAtTheFirstStep()
    {
        quenwick::test::ViewerUnderTest viewer;
        ShowRun(viewer, 1);
        viewer.play();
        QVERIFY(viewer.playing());
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.playing(), 5000);
        QCOMPARE(viewer.timeMs(), 0);
    }

    // Each viewer lacks one of the two conditions: the first has frames but no map, the second a
    // map but no run. In both, play() does nothing.
    void playNeedsALoadedMapAndFrames()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(5), {}, true, {});
        viewer.play();
        QVERIFY(!viewer.playing());
        quenwick::test::ViewerUnderTest empty;
        empty.applyLoadedMap(SomeMap());
        empty.play();
        QVERIFY(!empty.playing());
    }

    // Pausing or jumping while stopped must not report a playback change, or listeners would react
    // to a stop that never happened. The two toggles afterwards account for both signals counted.
    void haltingWhenStoppedSaysNothing()
    {
        quenwick::test::ViewerUnderTest viewer;
        ShowRun(viewer, 5);
        QSignalSpy playback(&viewer, &RaceViewerController::playbackChanged);
        viewer.pause();
        viewer.jumpToStart();
        QCOMPARE(playback.count(), 0);
        viewer.togglePlayback();
        QVERIFY(viewer.playing());
        viewer.togglePlayback();
        QVERIFY(!viewer.playing());
        QCOMPARE(playback.count(), 2);
        viewer.jumpToEnd();
        QCOMPARE(viewer.timeMs(), 40);
        viewer.jumpToStart();
        QCOMPARE(viewer.timeMs(), 0);
    }

    void selectingAnotherRunStopsPlaybackAndClampsTheTime()
    {
        quenwick::test::ViewerUnderTest viewer;
        ShowRun(viewer, 20);
        // Added without selecting, so the 190 ms run stays selected and 150 is a valid time until
        // the selection changes.
        viewer.addOrReplaceRun(QStringLiteral("preview"), QStringLiteral("Inputs"), StraightRun(5, 2.0f), {}, false,
                               {});
        viewer.setTimeMs(150);
        viewer.play();
        QSignalSpy selected(&viewer, &RaceViewerController::selectedRunChanged);
        QSignalSpy timeline(&viewer, &RaceViewerController::timelineChanged);
        // One call has to stop playback, shorten the duration to 40, pull the time from 150 back
        // to 40 and move the car. The last of the five frames, 2 units apart, puts it at 4 * 2 =
        // 8.
        viewer.setSelectedRunId(QStringLiteral("preview"));
        QVERIFY(!viewer.playing());
        QCOMPARE(viewer.durationMs(), 40);
        QCOMPARE(viewer.timeMs(), 40);
        QCOMPARE(viewer.carPosition(), QVector3D(8, 0, 0));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(timeline.count(), 1);

        // Selecting the current run again, or an id that no run has, leaves the selection alone
        // and sends nothing.
        viewer.setSelectedRunId(QStringLiteral("preview"));
        viewer.setSelectedRunId(QStringLiteral("nothing"));
        QCOMPARE(selected.count(), 1);
    }

    void posesOfEveryRunFollowTheTime()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(SomeMap());
        RaceViewerFrames turning{FrameAt(100, 0), FrameAt(110, 10)};
        turning[1].rotation = QQuaternion::fromAxisAndAngle(0, 1, 0, 90);
        // The frame put in front moves the rotated one from index 1 to 2. It also leaves a gap
        // from 0 to 100 ms, so frames have to be found by their time and not by tick number.
        turning.insert(turning.begin(), FrameAt(0, 0));
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), turning, {}, true, {});
        viewer.addOrReplaceRun(QStringLiteral("preview"), QStringLiteral("Inputs"), {FrameAt(0, 1, 2, 3)}, {}, false,
                               {});
        // 104 lies 4 ms into the 10 ms between the last two frames, a share of 0.4. That gives x =
        // 0.4 * 10 = 4 and 36 of the 90 degrees.
        viewer.setTimeMs(104);
        QCOMPARE(viewer.carPosition(), QVector3D(4, 0, 0));
        QCOMPARE(viewer.carRotation(), QQuaternion::slerp(QQuaternion(), turning[2].rotation, 0.4f));
        const QVariantList poses = viewer.runPoses();
        QCOMPARE(poses.size(), 2);
        const QVariantMap best = poses[0].toMap();
        const QVariantMap preview = poses[1].toMap();
        QCOMPARE(best.value(QStringLiteral("selected")).toBool(), true);
        QCOMPARE(best.value(QStringLiteral("position")).value<QVector3D>(), QVector3D(4, 0, 0));
        QCOMPARE(preview.value(QStringLiteral("index")).toLongLong(), 1);
        QCOMPARE(preview.value(QStringLiteral("selected")).toBool(), false);
        // A run shorter than the time stays at its last frame.
        QCOMPARE(preview.value(QStringLiteral("position")).value<QVector3D>(), QVector3D(1, 2, 3));
    }

    void horizonAcceptsWholeTicksWithinTheLimit_data()
    {
        QTest::addColumn<qlonglong>("horizon");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("not a tick") << 15ll << false;
        QTest::newRow("below a tick") << 5ll << false;
        QTest::newRow("zero") << 0ll << false;
        // This is a whole tick too, one above the highest accepted value, so only the limit can
        // refuse it.
        QTest::newRow("past the limit") << 2147481040ll << false;
        // A valid horizon, but already set; false here means that no change is signalled.
        QTest::newRow("the current value") << 6000ll << false;
        QTest::newRow("one tick") << 10ll << true;
        QTest::newRow("the limit") << 2147481030ll << true;
    }
    void horizonAcceptsWholeTicksWithinTheLimit()
    {
        QFETCH(qlonglong, horizon);
        QFETCH(bool, accepted);
        quenwick::test::ViewerUnderTest viewer;
        QSignalSpy changed(&viewer, &RaceViewerController::simulationHorizonMsChanged);
        viewer.setSimulationHorizonMs(horizon);
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        QCOMPARE(viewer.simulationHorizonMs(), accepted ? horizon : 6000);
    }

    void cameraPresetIsClampedAndStored()
    {
        quenwick::test::ViewerUnderTest viewer;
        QSignalSpy changed(&viewer, &RaceViewerController::cameraPresetChanged);
        // Presets are held within 1 to 3, so 9 becomes 3 and 0 becomes 1, and it is the clamped
        // number that gets stored.
        viewer.setCameraPreset(9);
        QCOMPARE(viewer.cameraPreset(), 3);
        QCOMPARE(QSettings().value(QStringLiteral("viewer/cameraPreset")).toInt(), 3);
        viewer.setCameraPreset(0);
        QCOMPARE(viewer.cameraPreset(), 1);
        QCOMPARE(changed.count(), 2);
        // With the key gone, setting the preset it already has shows that an unchanged value is
        // neither signalled nor written again.
        QSettings().remove(QStringLiteral("viewer/cameraPreset"));
        viewer.setCameraPreset(1);
        QCOMPARE(changed.count(), 2);
        QVERIFY(!QSettings().contains(QStringLiteral("viewer/cameraPreset")));
    }

    void previewScriptAndTakeoverSwitch()
    {
        quenwick::test::ViewerUnderTest viewer;
        QSignalSpy script(&viewer, &RaceViewerController::previewInputScriptChanged);
        QSignalSpy takeover(&viewer, &RaceViewerController::takeOverOnInputChanged);
        // Both setters are called twice with the same value, and only the first call of each may
        // signal.
        viewer.setPreviewInputScript(QStringLiteral("steer 65536"));
        viewer.setPreviewInputScript(QStringLiteral("steer 65536"));
        viewer.setTakeOverOnInput(true);
        viewer.setTakeOverOnInput(true);
        QCOMPARE(script.count(), 1);
        QCOMPARE(takeover.count(), 1);
        QCOMPARE(viewer.previewInputScript(), QStringLiteral("steer 65536"));
        QVERIFY(viewer.takeOverOnInput());
    }
};

QUENWICK_APP_TEST(RaceViewerPlaybackTest)

}  // namespace race_viewer_playback_test

#include "RaceViewerPlaybackTest.moc"
