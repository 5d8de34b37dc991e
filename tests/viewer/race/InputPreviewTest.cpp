// Input previews and stored-run rebuilds: a build simulates like the library,
// a later build restarts from the last saved state before its first change,
// and the viewer shows, replaces and removes the preview and rebuilds runs.
#include "harness/AppSearchGame.h"
#include "harness/AppTestCase.h"

#include "LoadedMapFixtures.h"
#include "RunFixtures.h"
#include "viewer/controller/RaceViewerController.h"
#include "viewer/preview/InputPreviewBuild.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <map>
#include <set>

namespace input_preview_test {

using namespace quenwick::viewer;
using quenwick::test::AppSearchGame;
using quenwick::test::FindRun;
using quenwick::test::FrameDifference;
using quenwick::test::LibraryFrames;
using quenwick::test::TurningDriveScript;
using quenwick::test::ViewerUnderTest;

// A runtime from an earlier result lets the build reuse the states saved in it. Left null, the
// build simulates from scratch, which is what the tests compare a reused build against.
RaceViewerInputPreviewResult Build(const QString& script, std::uint32_t horizonMs,
                                   std::shared_ptr<ManualDriveRuntime> runtime = nullptr)
{
    const AppSearchGame& game = AppSearchGame::get();
    return BuildInputPreview(game.packsDirectory(), game.replayPath(), PhysicsBackend::Reference, horizonMs, script,
                             0.05f, std::move(runtime));
}

// Each saved state by its time, as the address of the state it holds: a
// reused state keeps its address.
std::map<std::int64_t, const void*> SavedStates(const ManualDriveRuntime& runtime)
{
    // The addresses are only compared and not read through, so a map taken before a rebuild can
    // still be used after the rebuild has dropped some of those states.
    std::map<std::int64_t, const void*> states;
    for (const ManualDriveCheckpoint& checkpoint : runtime.checkpoints) {
        states[checkpoint.timeMs] = &checkpoint.state.View();
    }
    return states;
}

// Some tests call the build directly and get its result at once. Others go through a viewer, where
// loads and builds finish later, so they wait with the event loop running until the run they
// expect appears.
class InputPreviewTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void aPreviewSimulatesTheScriptLikeTheLibrary()
    {
        const RaceViewerInputPreviewResult result = Build(TurningDriveScript(), 6000);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QVERIFY(!result.interrupted);
        // One frame per 10 ms tick: 6000 ms is 600 ticks, and the frame at the race start makes
        // 601.
        QCOMPARE(result.frames.size(), std::size_t{601});
        QVERIFY(!result.path.filledVertices.isEmpty());
        // The library gets the inputs the build parsed, not the script, so this checks the
        // simulation and not the parsing.
        const QString difference =
            FrameDifference(result.frames, LibraryFrames(result.inputs, 6000, PhysicsBackend::Reference));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(result.runtime != nullptr);
        // One state is saved per 1000 ms, at 0 and then up to and including 6000, which makes
        // seven.
        QCOMPARE(SavedStates(*result.runtime).size(), std::size_t{7});
    }

    // A script that does not parse is not reported as an error: the error text stays empty, so a
    // caller must tell this case by the missing frames and the null runtime.
    void aScriptThatDoesNotParseGivesNothing()
    {
        const RaceViewerInputPreviewResult result = Build(QStringLiteral("0.00 jump"), 6000);
        QVERIFY(result.error.isEmpty());
        QVERIFY(result.frames.empty());
        QVERIFY(result.runtime == nullptr);
        QVERIFY(!result.interrupted);
    }

    // Each row adds a line to the script or changes the horizon, and lists the times in ms of the
    // first build's states that the second build must keep.
    void aLaterBuildRestartsFromTheLastStateBeforeItsChange_data()
    {
        QTest::addColumn<QString>("addedLine");
        QTest::addColumn<int>("horizonMs");
        QTest::addColumn<QList<int>>("reusedTimes");
        // 4.50 s is the input time 4510 ms. The state at 4000 lies before it and stays; those at
        // 5000 and 6000 already contain the old inputs' effect and must be made again.
        QTest::newRow("edit at 4.5 s") << QStringLiteral("4.50 steer 30000") << 6000
                                       << QList<int>{0, 1000, 2000, 3000, 4000};
        // Script times count from one tick after the race start: 2.99 s is the
        // input time of 3000 ms, the time of a saved state.
        QTest::newRow("event at exactly 3 s") << QStringLiteral("2.99 steer 30000") << 6000
                                             << QList<int>{0, 1000, 2000};
        // 0.00 s is the input time 10 ms, so even the earliest script line leaves the state at 0
        // usable.
        QTest::newRow("edit at the start") << QStringLiteral("0.00 steer 30000") << 6000 << QList<int>{0};
        // A longer horizon changes no input, so the seven states stay valid and only the time from
        // 6000 to 8000 ms is new.
        QTest::newRow("longer horizon") << QString() << 8000
                                        << QList<int>{0, 1000, 2000, 3000, 4000, 5000, 6000};
        // The states at 5000 and 6000 lie past the new end of 4500 ms and go, while 4000 is still
        // inside it.
        QTest::newRow("shorter horizon") << QString() << 4500 << QList<int>{0, 1000, 2000, 3000, 4000};
        QTest::newRow("nothing changed") << QString() << 6000
                                         << QList<int>{0, 1000, 2000, 3000, 4000, 5000, 6000};
    }

    void aLaterBuildRestartsFromTheLastStateBeforeItsChange()
    {
        QFETCH(QString, addedLine);
        QFETCH(int, horizonMs);
        QFETCH(QList<int>, reusedTimes);
        const RaceViewerInputPreviewResult first = Build(TurningDriveScript(), 6000);
        QVERIFY(first.runtime != nullptr);
        // Taken before the second build, because that build works on the same runtime object and
        // replaces its checkpoints in place.
        const std::map<std::int64_t, const void*> before = SavedStates(*first.runtime);
        const QString script = addedLine.isEmpty() ? TurningDriveScript() : TurningDriveScript() + "\n" + addedLine;

        const RaceViewerInputPreviewResult second = Build(script, static_cast<std::uint32_t>(horizonMs), first.runtime);
        QVERIFY2(second.error.isEmpty(), qPrintable(second.error));
        // The build hands back the runtime it was given, so from here on the first result's
        // runtime shows the second build's states.
        QCOMPARE(second.runtime, first.runtime);
        // A set keeps the times in ascending order, which the comparison with the row's list
        // needs.
        std::set<int> reused;
        for (const auto& [timeMs, state] : SavedStates(*second.runtime)) {
            const auto earlier = before.find(timeMs);
            // An equal time is not enough: a state simulated again at 5000 ms has the same time as
            // the old one but is another object.
            if (earlier != before.end() && earlier->second == state) {
                reused.insert(static_cast<int>(timeMs));
            }
        }
        QCOMPARE(QList<int>(reused.begin(), reused.end()), reusedTimes);
        // What was kept and what was simulated again make the same run as a
        // build from scratch.
        const RaceViewerInputPreviewResult fresh = Build(script, static_cast<std::uint32_t>(horizonMs));
        // Compared on its own first, so that a wrong horizon shows up as a plain count.
        QCOMPARE(second.frames.size(), fresh.frames.size());
        const QString difference = FrameDifference(second.frames, fresh.frames);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void theViewerShowsThePreviewOfItsScript()
    {
        ViewerUnderTest viewer;
        // The script is set before there is a map, so the preview can only be built once the load
        // has ended.
        viewer.setPreviewInputScript(TurningDriveScript());
        QVERIFY(quenwick::test::LoadGameMap(viewer));
        QVERIFY(QTest::qWaitFor([&] { return FindRun(viewer, "preview") != nullptr; }, quenwick::test::kLoadTimeoutMs));
        // The pointer leads into the viewer's own runs, so it is looked up again after each wait
        // instead of being kept.
        const RaceViewerRun* preview = FindRun(viewer, "preview");
        QCOMPARE(preview->label, QStringLiteral("Inputs"));
        QCOMPARE(preview->frames.size(), std::size_t{601});
        QVERIFY(preview->runtime != nullptr);
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("preview"));
        const QVariantMap entry = viewer.trajectoryPaths().front().toMap();
        QCOMPARE(entry.value("kind").toString(), QStringLiteral("preview"));
        QCOMPARE(entry.value("color").toString(), QStringLiteral("#41c979"));

        // A script that does not parse removes it and says nothing.
        const QString status = viewer.statusText();
        // The preview is the only run here, so its removal must leave no trajectory at all, and
        // the status text must stay as it was before the edit.
        viewer.setPreviewInputScript(QStringLiteral("0.00 jump"));
        QVERIFY(QTest::qWaitFor([&] { return FindRun(viewer, "preview") == nullptr; }, quenwick::test::kLoadTimeoutMs));
        QCOMPARE(viewer.trajectoryCount(), 0);
        QCOMPARE(viewer.statusText(), status);
    }

    void twoQuickEditsShowOnlyTheSecond()
    {
        ViewerUnderTest viewer;
        QVERIFY(quenwick::test::LoadGameMap(viewer));
        // No wait stands between the two edits, so the second arrives before the event loop has
        // run again.
        viewer.setPreviewInputScript(TurningDriveScript());
        const QString second = TurningDriveScript() + "\n4.50 steer 30000";
        viewer.setPreviewInputScript(second);
        // Waiting for just a preview could stop at the first script's. The analog value 30000
        // comes from the added line and marks the second one, so the turning drive's own script
        // must not use that value.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const RaceViewerRun* preview = FindRun(viewer, "preview");
                return preview && preview->inputs.size() > 0
                       && std::any_of(preview->inputs.begin(), preview->inputs.end(),
                                      [](const auto& event) { return event.value.analog == 30000; });
            },
            quenwick::test::kLoadTimeoutMs));
        const RaceViewerRun* preview = FindRun(viewer, "preview");
        // The direct build uses 6000 ms, so the viewer's horizon, which this test leaves alone,
        // must be 6000 as well for the frames to agree.
        const QString difference = FrameDifference(preview->frames, Build(second, 6000).frames);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void theBestRunIsRebuiltOnTheReferenceBackend()
    {
        ViewerUnderTest viewer;
        // The map is loaded on one backend and the best run is added under another, so a rebuild
        // on the reference backend shows that neither of them decides it.
        QVERIFY(quenwick::test::LoadGameMap(viewer, QStringLiteral("optimized-cpu")));
        // Only the inputs of this 4000 ms build are used. The library run below goes on to 6000
        // ms, so the rebuild must follow the viewer's horizon and not the one the inputs were made
        // with.
        const RaceViewerInputPreviewResult built = Build(TurningDriveScript(), 4000);
        const AppSearchGame& game = AppSearchGame::get();
        // Frames that are not the inputs' own: the rebuild replaces them.
        viewer.addSearchBestRun(game.packsDirectory(), game.replayPath(), quenwick::test::StraightTimeline(3),
                                built.inputs, QStringLiteral("cuda"));
        // The run is there as soon as it has been added, with its three given frames, so more than
        // three means that the rebuild has replaced them.
        QVERIFY(QTest::qWaitFor([&] { return FindRun(viewer, "best")->frames.size() > 3; },
                                quenwick::test::kLoadTimeoutMs));
        const RaceViewerRun* best = FindRun(viewer, "best");
        QVERIFY(best->runtime != nullptr);
        QCOMPARE(best->runtime->sandbox.Backend(), vantorel::SimulationBackend::Reference);
        const QString difference =
            FrameDifference(best->frames, LibraryFrames(built.inputs, 6000, PhysicsBackend::Reference));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void aRunThatCannotBeRebuiltKeepsItsFrames()
    {
        ViewerUnderTest viewer;
        QVERIFY(quenwick::test::LoadGameMap(viewer));
        const AppSearchGame& game = AppSearchGame::get();
        // Only the inputs are needed here, so a horizon of a single tick keeps the build short.
        vantorel::experimental::PhysicsSandboxInputEvents inputs = Build(TurningDriveScript(), 10).inputs;
        // Later than any race time the timeline holds.
        vantorel::experimental::PhysicsSandboxInputEvent late = inputs.back();
        // Still below 2147483647, the largest signed 32-bit value, so the time itself does not
        // overflow. Appended last, it also keeps the events in time order.
        late.timeMs = 2147400000;
        inputs.push_back(late);
        viewer.addSearchBestRun(game.packsDirectory(), game.replayPath(), quenwick::test::StraightTimeline(3), inputs,
                                QStringLiteral("reference"));
        // Only the start of the message is checked, because the reason that follows it is the
        // rebuild's own.
        QVERIFY(QTest::qWaitFor([&] { return viewer.statusText().startsWith(QStringLiteral("Rebuilding Best failed: ")); },
                                quenwick::test::kLoadTimeoutMs));
        // The failed rebuild must leave the three given frames in place, not an empty or half-made
        // list.
        QCOMPARE(FindRun(viewer, "best")->frames.size(), std::size_t{3});
    }

    void aPreviewOfTheOldMapNeverServesTheNewOne()
    {
        const AppSearchGame& game = AppSearchGame::get();
        QTemporaryDir directory;
        const QString other = directory.filePath("Other.Replay.Gbx");
        // The copy has the same content under another path, so frames could not tell the two maps
        // apart. The test tells them apart by path and by runtime instead.
        QVERIFY(QFile::copy(game.replayPath(), other));
        ViewerUnderTest viewer;
        // Long enough that a full preview outlasts a load.
        viewer.setSimulationHorizonMs(60000);
        viewer.setPreviewInputScript(TurningDriveScript());
        QVERIFY(quenwick::test::LoadGameMap(viewer));
        QVERIFY(QTest::qWaitFor([&] { return FindRun(viewer, "preview") != nullptr; }, quenwick::test::kLoadTimeoutMs));
        // Holding this pointer keeps the old runtime alive, so a new runtime cannot be given the
        // same address and the inequality checks below mean what they say.
        const std::shared_ptr<ManualDriveRuntime> oldMapCache = FindRun(viewer, "preview")->runtime;

        // An improvement of another map starts its load during a drive; the
        // drive's end then previews the old map while the new one loads.
        viewer.startManualDrive();
        viewer.setPreviewInputScript(TurningDriveScript() + "\n0.00 steer 30000");
        viewer.addSearchImprovementTrajectory(game.packsDirectory(), other, quenwick::test::StraightTimeline(5),
                                              QStringLiteral("reference"), 1, 1);
        // The new map's load must already be under way when the drive stops, or the old map's
        // preview would not overlap it.
        QVERIFY(viewer.loading());
        viewer.stopManualDrive();
        QVERIFY(QTest::qWaitFor([&] { return viewer.loadedReplayPath() == other; }, quenwick::test::kLoadTimeoutMs));
        // The preview may be missing or still without a runtime while it is being replaced, so
        // both are checked before the runtimes are compared.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const RaceViewerRun* preview = FindRun(viewer, "preview");
                return preview && preview->runtime && preview->runtime != oldMapCache;
            },
            quenwick::test::kLoadTimeoutMs));
        // Nothing later hands the new map the old map's simulation.
        QTest::qWait(1500);
        // Looked up again after the wait, since a late result of the old map could have replaced
        // the preview in the meantime.
        QVERIFY(FindRun(viewer, "preview")->runtime != oldMapCache);
    }

    void trajectoryKinds()
    {
        QVERIFY(IsPreviewTrajectory(QVariantMap{{"kind", "preview"}}));
        QVERIFY(!IsPreviewTrajectory(QVariantMap{{"kind", "improvement"}}));
        // A map without a kind is not a preview.
        QVERIFY(!IsPreviewTrajectory(QVariantMap{}));
        QVERIFY(IsImprovementTrajectory(QVariantMap{{"kind", "improvement"}}));
        // An invalid variant holds no map at all and must simply give false.
        QVERIFY(!IsImprovementTrajectory(QVariant()));
    }
};

QUENWICK_APP_TEST(InputPreviewTest)

}  // namespace input_preview_test

#include "InputPreviewTest.moc"
