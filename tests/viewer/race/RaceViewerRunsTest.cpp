// Adding and replacing runs, the best run of a finished search, and the best
// run that waits for its map.
#include "harness/AppTestCase.h"

#include "RunFixtures.h"
#include "viewer/controller/RaceViewerController.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cmath>
#include <memory>

namespace race_viewer_runs_test {

using namespace quenwick::viewer;
using quenwick::test::StraightRun;
using quenwick::test::StraightTimeline;

// Checks how the controller adds, replaces and selects runs, and what it signals while doing so.
// Plain runs go in through addOrReplaceRun; the result of a search goes through addSearchBestRun,
// which also takes the packs folder, replay and backend id it belongs to. If those paths name the
// loaded map the run is shown at once, otherwise it waits until applyLoadedMap brings its map.
// Applying a map clears the runs, so tests that need both apply the map first.
const QString Packs = QStringLiteral("/game/Packs");
const QString Replay = QStringLiteral("/game/Run.Replay.Gbx");

// Only the replay path varies, since that is what tells one map from another in these tests. The
// box measures 200 by 20 by 0, which the scene radius check at the end relies on.
RaceViewerLoadedMap MapOf(const QString& replayPath)
{
    return {Packs, replayPath, PhysicsBackend::OptimizedCpu, QVector3D(0, 0, 0), QVector3D(200, 20, 0), nullptr, nullptr};
}

class RaceViewerRunsTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    // The run is added with select set to false, yet it becomes the selected one because nothing
    // was selected before. The signal order matters too: the list changes first, so a handler of
    // the selection signal can already find the run.
    void firstRunIsSelectedEvenWithoutAsking()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapOf(Replay));
        QCOMPARE(viewer.selectedRunIndex(), -1);
        QStringList order;
        for (const auto& [signal, name] :
             {std::pair{&RaceViewerController::runsChanged, "runs"},
              std::pair{&RaceViewerController::selectedRunChanged, "selected"},
              std::pair{&RaceViewerController::timelineChanged, "timeline"},
              std::pair{&RaceViewerController::timeChanged, "time"}}) {
            // Made inside the loop and captured by value, because the handler runs long after this
            // iteration's name is gone.
            const QString text = QString::fromLatin1(name);
            connect(&viewer, signal, this, [&order, text] { order.append(text); });
        }
        viewer.addOrReplaceRun(QStringLiteral("preview"), QStringLiteral("Inputs"), StraightRun(4), {}, false, {});
        QCOMPARE(order, (QStringList{"runs", "selected", "timeline", "time"}));
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("preview"));
        QCOMPARE(viewer.durationMs(), 30);
    }

    void aRunWithoutFramesIsIgnored()
    {
        quenwick::test::ViewerUnderTest viewer;
        QSignalSpy runs(&viewer, &RaceViewerController::runsChanged);
        // Asking for selection makes no difference: without frames no run is added and no signal
        // is sent.
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), {}, {}, true, {});
        QCOMPARE(runs.count(), 0);
        QCOMPARE(viewer.runCount(), 0);
        QVERIFY(viewer.trajectoryPaths().isEmpty());
    }

    void addingWithoutSelectKeepsTheSelection()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(10), {}, true, {});
        QSignalSpy selected(&viewer, &RaceViewerController::selectedRunChanged);
        QSignalSpy timeline(&viewer, &RaceViewerController::timelineChanged);
        viewer.addOrReplaceRun(QStringLiteral("preview"), QStringLiteral("Inputs"), StraightRun(3), {}, false, {});
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("best"));
        QCOMPARE(viewer.durationMs(), 90);
        QCOMPARE(selected.count(), 0);
        // The timeline is signalled for an added run even though the selection and its 90 ms
        // duration stay the same.
        QCOMPARE(timeline.count(), 1);
        // With select set to true the new run takes over, and the duration follows it from 90 down
        // to 20.
        viewer.addOrReplaceRun(QStringLiteral("manual"), QStringLiteral("Manual"), StraightRun(3), {}, true, {});
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("manual"));
        QCOMPARE(viewer.durationMs(), 20);
        QCOMPARE(selected.count(), 1);
    }

    void replacingKeepsThePlaceAndShortensTheTime()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(50), {}, true, {});
        viewer.addOrReplaceRun(QStringLiteral("preview"), QStringLiteral("Inputs"), StraightRun(3), {}, false, {});
        viewer.setTimeMs(400);
        // The selected run shrinks from 490 to 200 ms while the time stands at 400, so the time
        // has to come down to 200 with it. Its place ahead of the preview is kept.
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Better"), StraightRun(21), {}, true, {});
        QCOMPARE(viewer.runCount(), 2);
        const QVariantList options = viewer.runOptions();
        QCOMPARE(options[0].toMap().value(QStringLiteral("id")).toString(), QStringLiteral("best"));
        QCOMPARE(options[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Better"));
        QCOMPARE(options[1].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Inputs"));
        QCOMPARE(viewer.durationMs(), 200);
        QCOMPARE(viewer.timeMs(), 200);
        // Ticks are counted as frames, so 21 ticks run from 0 to 20 and end at 200 ms.
        QCOMPARE(viewer.tickCount(), 21);
    }

    void replacingWithoutARuntimeKeepsTheOldOne()
    {
        quenwick::test::ViewerUnderTest viewer;
        // Any shared handle stands for a cached simulation here; it is never
        // looked into.
        const auto owner = std::make_shared<int>(7);
        // This shared_ptr constructor shares the int's reference count but hands out a pointer of
        // the other type. No ManualDriveRuntime is ever built or destroyed; only the int is freed.
        const std::shared_ptr<ManualDriveRuntime> runtime(owner, reinterpret_cast<ManualDriveRuntime*>(owner.get()));
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(3), {}, true, runtime);
        // The empty runtime must not wipe the stored one, while the frames are still replaced,
        // from 3 to 4.
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(4), {}, true, {});
        QCOMPARE(viewer.runs().front().runtime, runtime);
        QCOMPARE(viewer.runs().front().frames.size(), std::size_t{4});
    }

    void runsCarryTheirCheckpointSplits()
    {
        quenwick::test::ViewerUnderTest viewer;
        RaceViewerFrames frames = StraightRun(5);
        // Only a rise in the count makes a split. Frames 3 and 4 repeat the 1, so checkpoint 1
        // belongs to frame 2 at 20 ms alone.
        frames[2].checkpointsCollected = 1;
        frames[3].checkpointsCollected = 1;
        frames[4].checkpointsCollected = 1;
        frames[4].raceCompleted = true;
        // The precise finish lies after the last frame, as a car crossing the
        // line within its last tick makes it.
        frames[4].finishTimeMs = 42;
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), frames, {}, true, {});
        // A split shows from its own time onward: nothing at 19, checkpoint 1 at 20.
        viewer.setTimeMs(19);
        QVERIFY(viewer.checkpointSplits().isEmpty());
        viewer.setTimeMs(20);
        QVariantList splits = viewer.checkpointSplits();
        QCOMPARE(splits.size(), 1);
        QVariantMap first = splits[0].toMap();
        QCOMPARE(first.value(QStringLiteral("label")).toString(), QStringLiteral("CP 1"));
        QCOMPARE(first.value(QStringLiteral("time")).toString(), QStringLiteral("0.020"));
        QCOMPARE(first.value(QStringLiteral("timeMs")).toLongLong(), 20);
        QCOMPARE(first.value(QStringLiteral("index")).toULongLong(), 1ull);
        viewer.setTimeMs(39);
        QCOMPARE(viewer.checkpointSplits().size(), 1);
        // The time cannot pass 40, the last frame, so a finish held back until 42 would never
        // show. It appears with the last frame and still reads 0.042.
        viewer.setTimeMs(40);
        splits = viewer.checkpointSplits();
        QCOMPARE(splits.size(), 2);
        QCOMPARE(splits[1].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Finish"));
        QCOMPARE(splits[1].toMap().value(QStringLiteral("time")).toString(), QStringLiteral("0.042"));
        QVERIFY(splits[1].toMap().value(QStringLiteral("isFinish")).toBool());
    }

    void bestRunOfTheLoadedMapIsShownAndSelected()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapOf(Replay));
        viewer.addOrReplaceRun(QStringLiteral("preview"), QStringLiteral("Inputs"), StraightRun(3), {}, false, {});
        vantorel::experimental::PhysicsSandboxInputEvents inputs(2);
        // The backend named here differs from the one the map was loaded with, and that does not
        // keep the run from being shown.
        viewer.addSearchBestRun(Packs, Replay, StraightTimeline(6), inputs, QStringLiteral("cuda"));
        QCOMPARE(viewer.statusText(), QStringLiteral("Best run added"));
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("best"));
        // The best run was added after the preview, so it is the last in the list; its two input
        // events must have come along.
        QCOMPARE(viewer.runs().back().inputs.size(), std::size_t{2});
        QCOMPARE(viewer.durationMs(), 50);
        QVERIFY(viewer.canCopyCurrentInputs());
        QVERIFY(viewer.hasTrajectoryForRun(QStringLiteral("best")));
    }

    void bestRunsThatCannotBeShown_data()
    {
        QTest::addColumn<int>("frameCount");
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("status");
        // The backend is valid here, so only the missing frames can be the reason. The other rows
        // have 3 frames, which leaves the backend id as the cause.
        QTest::newRow("no frames") << 0 << "reference" << "Best run produced no viewable frames.";
        // The same word in lower case is accepted above, so ids are compared with regard to case.
        QTest::newRow("backend ids are exact") << 3 << "CUDA" << "Select a valid physics backend.";
        QTest::newRow("unknown backend") << 3 << "gpu" << "Select a valid physics backend.";
    }
    void bestRunsThatCannotBeShown()
    {
        QFETCH(int, frameCount);
        QFETCH(QString, backend);
        QFETCH(QString, status);
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapOf(Replay));
        viewer.addSearchBestRun(Packs, Replay, StraightTimeline(frameCount), {}, backend);
        QCOMPARE(viewer.statusText(), status);
        QCOMPARE(viewer.runCount(), 0);
        // A rejected result must not be kept waiting either, or it could turn up with a later map.
        QVERIFY(!viewer.hasPendingBestRun());
    }

    void bestRunWaitsForItsMap()
    {
        // Declared before the viewer, so it outlives the viewer, which is asked for these paths
        // while it exists.
        const quenwick::test::UnloadableMapFiles files;
        const QString packs = files.packsDirectory();
        const auto mapOf = [&](const QString& replay) {
            return RaceViewerLoadedMap{packs, replay, PhysicsBackend::OptimizedCpu, QVector3D(0, 0, 0),
                                       QVector3D(200, 20, 0), nullptr, nullptr};
        };
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(mapOf(files.replay(QStringLiteral("Run.Replay.Gbx"))));
        const QString other = files.replay(QStringLiteral("Other.Replay.Gbx"));
        // The replay is not the loaded one, so the run is set aside and the viewer starts loading.
        // The second result then replaces the first; only one can wait.
        viewer.addSearchBestRun(packs, other, StraightTimeline(4), {}, QStringLiteral("reference"));
        viewer.addSearchBestRun(packs, other, StraightTimeline(7), {}, QStringLiteral("reference"));
        QVERIFY(viewer.hasPendingBestRun());
        QVERIFY(viewer.loading());
        QCOMPARE(viewer.runCount(), 0);

        // Another map leaves it waiting.
        viewer.applyLoadedMap(mapOf(files.replay(QStringLiteral("Third.Replay.Gbx"))));
        QVERIFY(viewer.hasPendingBestRun());
        QCOMPARE(viewer.statusText(), QStringLiteral("Map loaded"));

        // Its own map shows the newest one.
        viewer.applyLoadedMap(mapOf(other));
        QVERIFY(!viewer.hasPendingBestRun());
        QCOMPARE(viewer.statusText(), QStringLiteral("Best run added"));
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("best"));
        QCOMPARE(viewer.tickCount(), 7);
    }

    void aLoadedMapStartsWithoutRuns()
    {
        quenwick::test::ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapOf(Replay));
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(9), {}, true, {});
        viewer.setTimeMs(50);
        // Applying the very same map again still clears everything: runs, selection, time and
        // trajectories.
        viewer.applyLoadedMap(MapOf(Replay));
        QCOMPARE(viewer.runCount(), 0);
        QCOMPARE(viewer.selectedRunIndex(), -1);
        // Stricter than being empty: a cleared selection gives back a null string.
        QVERIFY(viewer.selectedRunId().isNull());
        QCOMPARE(viewer.timeMs(), 0);
        QCOMPARE(viewer.durationMs(), 0);
        QVERIFY(viewer.trajectoryPaths().isEmpty());
        QVERIFY(viewer.loaded());
        // Half the diagonal of the scene box.
        QCOMPARE(viewer.sceneRadius(), 0.5 * static_cast<double>(std::hypot(200.0f, 20.0f, 0.0f)));
    }
};

QUENWICK_APP_TEST(RaceViewerRunsTest)

}  // namespace race_viewer_runs_test

#include "RaceViewerRunsTest.moc"
