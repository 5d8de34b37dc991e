// The reference debugger's session as the run "debug": states turned into
// frames and checkpoint splits, refused states, starting and stopping, and
// playback following the session against the stand-in LLDB bridge.
#include "harness/AppTestCase.h"

#include "LoadedMapFixtures.h"
#include "RunFixtures.h"
#include "SourceTreeFixture.h"
#include "support/sandbox/SandboxWithInputs.h"
#include "viewer/controller/RaceViewerController.h"
#include "viewer/runs/DebuggerStateFrame.h"
#include "viewer/runs/ManualDriveRuntime.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace race_viewer_debugger_test {

using namespace quenwick::viewer;
using quenwick::test::StraightRun;
using quenwick::test::ViewerUnderTest;

// The three tests that run a session pass this path to ToolsFor. The others hand states to the
// viewer directly or only check what happens without a session.
const QString kFakeBridge = QStringLiteral(QUENWICK_FAKE_LLDB_BRIDGE);

// A complete, valid state. Tests change or remove single keys from it, so a refusal or a fallback
// can be traced to that key. It has no finishTimeMs, even when completed is true; a test that
// wants a finish time adds it.
QVariantMap State(qint64 timeMs, quint32 checkpoints = 0, bool completed = false)
{
    return {{"timeMs", timeMs},
            {"position", QVariantList{1.0, 2.0, 3.0}},
            {"rotation", QVariantList{0.0, 0.0, 0.0, 1.0}},
            {"linearSpeed", QVariantList{4.0, 5.0, 6.0}},
            {"accelerate", 1.0},
            {"brake", 0.0},
            {"steering", -0.5},
            {"checkpointsCollected", checkpoints},
            {"checkpointsTotal", 3},
            {"completedLaps", 0},
            {"totalLaps", 1},
            {"raceCompleted", completed},
            {"horizonMs", 6000}};
}

// Builds the loaded map by hand, so a test can apply it at once instead of waiting for a load. A
// null runtime gives a map with no simulation behind it, which is enough where the states are
// reported by the test.
RaceViewerLoadedMap MapWithRuntime(std::shared_ptr<ManualDriveRuntime> runtime)
{
    return {QStringLiteral("/packs"), QStringLiteral("/map.Replay.Gbx"), PhysicsBackend::Reference,
            QVector3D(-10, 0, -10), QVector3D(10, 5, 10), nullptr, std::move(runtime)};
}

// A runtime standing at the race start, its car somewhere the session's
// first state is not.
std::shared_ptr<ManualDriveRuntime> RuntimeAtStart()
{
    vantorel::experimental::PhysicsSandboxStateView view;
    // The session's first state puts the car at (1, 2, 3), so a viewer still showing (7, 0, 7) has
    // not taken that frame.
    view.car.position = {7.0f, 0.0f, 7.0f};
    return std::make_shared<ManualDriveRuntime>(sandboxtest::SandboxWithInputs({}, 6000),
                                                vantorel::experimental::PhysicsSandboxState{},
                                                vantorel::experimental::PhysicsSandboxInputEvents{}, view, 6000);
}

// Gives null until a debug run exists. The pointer leads into the viewer's own list, so look it up
// again after anything that may add or remove runs. Tests dereference it unchecked where the run
// must already be there.
const RaceViewerRun* DebugRun(const RaceViewerController& viewer)
{
    for (const RaceViewerRun& run : viewer.runs()) {
        if (run.id == QLatin1String("debug")) {
            return &run;
        }
    }
    return nullptr;
}

// Qt signals are public member functions, so the test can emit the debugger's own signal without a
// session. The checks that follow each call rely on the viewer having handled the state by the
// time emit returns.
void Report(RaceViewerController& viewer, const QVariantMap& state)
{
    emit viewer.simulationDebugger()->frameProduced(state);
}

class RaceViewerDebuggerTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void theDebuggerIsAChildConstantProperty()
    {
        RaceViewerController viewer;
        // As a QObject child the debugger is deleted with the viewer, so nobody else may delete
        // it.
        QCOMPARE(viewer.simulationDebugger()->parent(), &viewer);
        const QVariant property = viewer.property("simulationDebugger");
        QCOMPARE(property.value<SimulationDebuggerModel*>(), viewer.simulationDebugger());
    }

    void aStateBecomesAFrame()
    {
        QVariantMap state = State(120, 2, true);
        // The order is x, y, z, w. Sine and cosine of 45 degrees are both about 0.7071, so this is
        // a turn of 90 degrees about z, as compared below.
        state["rotation"] = QVariantList{0.0, 0.0, 0.7071, 0.7071};
        // Two numbers where three belong. Unlike a bad position or rotation this does not refuse
        // the state: the speed falls back to zero.
        state["linearSpeed"] = QVariantList{4.0, 5.0};
        state["finishTimeMs"] = 4530;
        // Text that is no number is read as 0, again without refusing the state.
        state["checkpointsTotal"] = QStringLiteral("many");
        const std::optional<DebuggerStateFrame> converted = FrameFromDebuggerState(state);
        QVERIFY(converted);
        const RaceViewerFrame& frame = converted->frame;
        QCOMPARE(frame.timeMs, 120);
        QCOMPARE(frame.position, QVector3D(1, 2, 3));
        QVERIFY(qFuzzyCompare(frame.rotation, QQuaternion::fromAxisAndAngle(0, 0, 1, 90)));
        QCOMPARE(frame.rotation.length(), 1.0f);
        QCOMPARE(frame.linearSpeed, QVector3D());
        QCOMPARE(frame.steering, -0.5f);
        QCOMPARE(frame.checkpointsCollected, 2u);
        QCOMPARE(frame.checkpointsTotal, 0u);
        QVERIFY(frame.raceCompleted);
        QCOMPARE(frame.finishTimeMs, std::optional<std::uint32_t>(4530));
        // The state has no key for this direction, so the frame holds plain up.
        QCOMPARE(frame.cameraSupportUp, QVector3D(0, 1, 0));
        QCOMPARE(converted->horizonMs, 6000);

        // Both keys are optional. Without them the finish time is empty rather than 0, and the
        // horizon is 0, which the viewer treats as having no horizon.
        state.remove("finishTimeMs");
        state.remove("horizonMs");
        const std::optional<DebuggerStateFrame> bare = FrameFromDebuggerState(state);
        QVERIFY(bare && !bare->frame.finishTimeMs);
        QCOMPARE(bare->horizonMs, 0);
    }

    void invalidPosesAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("three rotation values") << "rotation" << QVariant(QVariantList{0.0, 0.0, 1.0});
        QTest::newRow("two position values") << "position" << QVariant(QVariantList{1.0, 2.0});
        // The key stays in the map but holds an invalid variant, which must be refused like a list
        // of the wrong length.
        QTest::newRow("no position") << "position" << QVariant();
        QTest::newRow("text rotation") << "rotation" << QVariant(QStringLiteral("0 0 0 1"));
    }

    void invalidPosesAreRefused()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        ViewerUnderTest viewer;
        // A good frame at 0 comes first, so the checks below can tell that the refused state at 10
        // added no frame and did not move the time.
        Report(viewer, State(0));
        QVariantMap state = State(10);
        state[key] = value;
        QVERIFY(!FrameFromDebuggerState(state));
        Report(viewer, state);
        QCOMPARE(viewer.statusText(), QStringLiteral("Native debugger returned an invalid car pose."));
        QCOMPARE(DebugRun(viewer)->frames.size(), 1u);
        QCOMPARE(viewer.timeMs(), 0);
    }

    void theFirstStateMakesTheRunAndSelectsIt()
    {
        ViewerUnderTest viewer;
        viewer.applyLoadedMap(MapWithRuntime(nullptr));
        // Playback needs a run with frames before the first state arrives; this one supplies it.
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(20), {}, true, {});
        viewer.play();
        QVERIFY(viewer.playing());
        // The spies and the order list are connected after the setup, so they record only what the
        // one report causes.
        QSignalSpy runs(&viewer, &RaceViewerController::runsChanged);
        QSignalSpy selected(&viewer, &RaceViewerController::selectedRunChanged);
        QStringList order;
        connect(&viewer, &RaceViewerController::timelineChanged, this, [&order] { order << "timeline"; });
        connect(&viewer, &RaceViewerController::timeChanged, this, [&order] { order << "time"; });

        Report(viewer, State(0));
        const RaceViewerRun* run = DebugRun(viewer);
        QVERIFY(run);
        QCOMPARE(run->label, QStringLiteral("Reference source"));
        QCOMPARE(run->frames.size(), 1u);
        QVERIFY(run->inputs.empty() && !run->runtime);
        QCOMPARE(runs.count(), 1);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("debug"));
        QCOMPARE(viewer.durationMs(), 6000);
        QCOMPARE(viewer.timeMs(), 0);
        QCOMPARE(viewer.carPosition(), QVector3D(1, 2, 3));
        // The timeline must come first: a listener then has the new range of 6000 before it is
        // told the time within it.
        QCOMPARE(order, (QStringList{"timeline", "time"}));
        // The selection moved without halting playback.
        QVERIFY(viewer.playing());
    }

    void statesExtendReplaceOrAreRefused()
    {
        ViewerUnderTest viewer;
        Report(viewer, State(50));
        Report(viewer, State(60, 1));
        QCOMPARE(viewer.timeMs(), 60);

        // The same time replaces the newest frame and derives the splits anew.
        Report(viewer, State(60, 0));
        // The pointer is kept over the refused report below, so it also shows that the refusal
        // left this very run alone.
        const RaceViewerRun* run = DebugRun(viewer);
        QCOMPARE(run->frames.size(), 2u);
        QCOMPARE(run->frames.back().checkpointsCollected, 0u);
        // The replaced frame at 60 had collected checkpoint 1. Its split must go with it, or the
        // run would show a checkpoint that no frame has.
        QVERIFY(run->checkpointSplits.empty());

        // 50 lies before the newest frame at 60, so it is refused although an older frame has that
        // same time. Only the newest frame can be replaced.
        Report(viewer, State(50));
        QCOMPARE(viewer.statusText(), QStringLiteral("Native debugger returned a non-monotonic simulation frame."));
        QCOMPARE(run->frames.size(), 2u);
        QCOMPARE(viewer.timeMs(), 60);

        // Without a horizon the timeline ends at the newest frame.
        QVariantMap unbounded = State(70);
        unbounded.remove("horizonMs");
        Report(viewer, unbounded);
        QCOMPARE(viewer.durationMs(), 70);
        QCOMPARE(viewer.timeMs(), 70);
    }

    void checkpointsAndTheFinishBecomeSplits()
    {
        ViewerUnderTest viewer;
        // The first frame already counts one checkpoint, which gives a split at 0 with no earlier
        // frame to compare with.
        Report(viewer, State(0, 1));
        Report(viewer, State(10, 3));
        QVariantMap finished = State(20, 3, true);
        finished["finishTimeMs"] = 4530;
        Report(viewer, finished);
        // Still completed, but not newly so: this state must not add a second finish.
        Report(viewer, State(30, 3, true));
        // The count jumps from 1 to 3 at 10, so checkpoints 2 and 3 both get that time. The finish
        // has number 0, takes its time 4530 from finishTimeMs, and keeps 20, the time of its
        // frame, as the last value.
        const RaceViewerCheckpointSplits expected{
            {1, 0, false, 0}, {2, 10, false, 10}, {3, 10, false, 10}, {0, 4530, true, 20}};
        QCOMPARE(DebugRun(viewer)->checkpointSplits, expected);
    }

    void startNeedsALoadedMapWithItsSimulation()
    {
        ViewerUnderTest viewer;
        QVERIFY(!viewer.startSimulationDebugger());
        QCOMPARE(viewer.statusText(), QStringLiteral("Load a map before starting native source debugging."));
        // This map has its simulation, so the next refusal comes from the debugger and not from
        // the check for a map.
        viewer.applyLoadedMap(MapWithRuntime(RuntimeAtStart()));
        // The debugger of this viewer is never available.
        QVERIFY(!viewer.startSimulationDebugger());
        QCOMPARE(viewer.runCount(), 0);
        // A marker text: stopping with no session running must not overwrite the status.
        viewer.setStatusText(QStringLiteral("kept"));
        viewer.stopSimulationDebugger();
        QCOMPARE(viewer.statusText(), QStringLiteral("kept"));
    }

    void aLoadedMapsSimulationStartsASession()
    {
        debuggertest::SourceTreeFixture tree;
        RaceViewerController viewer(debuggertest::ToolsFor(tree, kFakeBridge), nullptr);
        SimulationDebuggerModel& debugger = *viewer.simulationDebugger();
        // The debugger prepares itself in the background, and the tests start a session only once
        // that is done.
        QVERIFY(debuggertest::WaitUntilPrepared(debugger));
        QVERIFY(quenwick::test::LoadGameMap(viewer));
        QVERIFY(viewer.startSimulationDebugger());
        QVERIFY(debugger.active());
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("debug"));
        viewer.stopSimulationDebugger();
        QVERIFY(!debugger.active());
    }

    void aSessionGrowsTheRunAndPlaybackFollowsIt()
    {
        debuggertest::SourceTreeFixture tree;
        RaceViewerController viewer(debuggertest::ToolsFor(tree, kFakeBridge), nullptr);
        SimulationDebuggerModel& debugger = *viewer.simulationDebugger();
        QVERIFY(debuggertest::WaitUntilPrepared(debugger));
        viewer.applyLoadedMap(MapWithRuntime(RuntimeAtStart()));
        viewer.addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), StraightRun(20), {}, true, {});

        QVERIFY(viewer.startSimulationDebugger());
        QVERIFY(debugger.active());
        QCOMPARE(viewer.statusText(), debugger.statusText());
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("debug"));
        // The run is created and selected at the start, before any state. Until the first frame
        // arrives it is empty and the duration is 0.
        QVERIFY(DebugRun(viewer)->frames.empty());
        QCOMPARE(viewer.durationMs(), 0);

        // Frames arrive through the event loop, which qWaitFor keeps running; it returns as soon
        // as the condition holds.
        QVERIFY(QTest::qWaitFor([&] { return DebugRun(viewer)->frames.size() == 1; }, 10000));
        QCOMPARE(viewer.durationMs(), 6000);
        QCOMPARE(viewer.carPosition(), QVector3D(1, 2, 3));

        // With the debug run selected, play and pause also drive the debugger. Pausing stops it
        // from running but keeps the session active.
        viewer.play();
        QVERIFY(debugger.running());
        QVERIFY(viewer.playing());
        QVERIFY(QTest::qWaitFor([&] { return DebugRun(viewer)->frames.size() >= 3; }, 10000));
        // No events run between the wait and this line, so no further frame can slip in between
        // the two values compared.
        QCOMPARE(viewer.timeMs(), DebugRun(viewer)->frames.back().timeMs);
        viewer.pause();
        QVERIFY(!viewer.playing());
        QVERIFY(!debugger.running());
        QVERIFY(debugger.active());

        // Choosing another run ends the session; its run stays.
        QSignalSpy finished(&debugger, &SimulationDebuggerModel::sessionFinished);
        viewer.setSelectedRunId(QStringLiteral("best"));
        QCOMPARE(finished.count(), 1);
        QVERIFY(!debugger.active());
        // This text has no full stop, while the one after debugger.stop() in the next test has
        // one; both are compared exactly.
        QCOMPARE(viewer.statusText(), QStringLiteral("Native source debugging stopped"));
        QVERIFY(DebugRun(viewer));
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("best"));
    }

    void theSessionsEndStopsPlaybackOnce()
    {
        debuggertest::SourceTreeFixture tree;
        RaceViewerController viewer(debuggertest::ToolsFor(tree, kFakeBridge), nullptr);
        SimulationDebuggerModel& debugger = *viewer.simulationDebugger();
        QVERIFY(debuggertest::WaitUntilPrepared(debugger));
        viewer.applyLoadedMap(MapWithRuntime(RuntimeAtStart()));
        QVERIFY(viewer.startSimulationDebugger());
        QVERIFY(QTest::qWaitFor([&] { return DebugRun(viewer)->frames.size() == 1; }, 10000));
        viewer.play();
        QVERIFY(viewer.playing());

        // Created after play(), so the one signal counted is the stop and not the start.
        QSignalSpy playback(&viewer, &RaceViewerController::playbackChanged);
        debugger.stop();
        QVERIFY(!viewer.playing());
        QCOMPARE(playback.count(), 1);
        QCOMPARE(viewer.statusText(), QStringLiteral("Native source debugging stopped."));

        // A new map ends a session too, through the debugger's backend name.
        QVERIFY(viewer.startSimulationDebugger());
        // The restart waits for the old LLDB to quit.
        QVERIFY(QTest::qWaitFor([&] { return debugger.active(); }, 10000));
        viewer.applyLoadedMap(MapWithRuntime(RuntimeAtStart()));
        QVERIFY(!debugger.active());
        // The name comes from the backend in MapWithRuntime.
        QCOMPARE(debugger.backendName(), QStringLiteral("Reference"));
    }
};

QUENWICK_APP_TEST(RaceViewerDebuggerTest)

}  // namespace race_viewer_debugger_test

#include "RaceViewerDebuggerTest.moc"
