// Manual drive and takeover on the synthetic game's map: the keys become
// inputs one tick ahead, the drive's frames are the library's for those
// inputs, and a takeover continues the selected run from the current tick.
#include "harness/AppTestCase.h"

#include "LoadedMapFixtures.h"
#include "RunFixtures.h"
#include "viewer/controller/RaceViewerController.h"
#include "viewer/manual/ManualDriveInputs.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace manual_drive_test {

using namespace quenwick::viewer;
using quenwick::test::FindRun;
using quenwick::test::FrameDifference;
using quenwick::test::LibraryFrames;
using quenwick::test::ViewerUnderTest;
using vantorel::experimental::PhysicsSandboxInputAction;
using vantorel::experimental::PhysicsSandboxInputEvent;
using vantorel::experimental::PhysicsSandboxInputEvents;

// Gives 0 while there is no manual run, so the waits below can call it at any time.
std::size_t ManualFrames(const RaceViewerController& viewer)
{
    const RaceViewerRun* run = FindRun(viewer, "manual");
    return run ? run->frames.size() : 0;
}

// The wait also stops when the drive ends, so a drive that finishes early fails at once instead of
// using up the timeout. The count is then checked again, because the wait succeeds in both cases.
bool DriveUntil(const RaceViewerController& viewer, std::size_t frameCount)
{
    return QTest::qWaitFor([&] { return ManualFrames(viewer) >= frameCount || !viewer.manualDriving(); },
                           quenwick::test::kLoadTimeoutMs)
           && ManualFrames(viewer) >= frameCount;
}

// Gives the first event of the action in list order, which for inputs in time order is the
// earliest press and not a later release.
std::optional<std::int32_t> TimeOf(const PhysicsSandboxInputEvents& events, PhysicsSandboxInputAction action)
{
    for (const PhysicsSandboxInputEvent& event : events) {
        if (event.action == action) {
            return event.timeMs;
        }
    }
    return std::nullopt;
}

// Compares both the switch and the analog member whatever the kind is, so two events with the same
// effect but a different unused member are not the same. The size check comes first because
// std::equal reads b to the length of a.
bool SameEvents(const PhysicsSandboxInputEvents& a, const PhysicsSandboxInputEvents& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.timeMs == y.timeMs && x.action == y.action && x.value.kind == y.value.kind
                      && x.value.switchState == y.value.switchState && x.value.analog == y.value.analog;
           });
}

// A drive moves on while the event loop runs, so how many frames it has after a wait varies from
// run to run. The tests therefore read the viewer's time right beside each key press and derive
// the expected input times from it.
class ManualDriveTest : public quenwick::test::AppTestCase {
    Q_OBJECT

private slots:
    void aDriveNeedsALoadedMap()
    {
        ViewerUnderTest viewer;
        viewer.startManualDrive();
        QCOMPARE(viewer.statusText(), QStringLiteral("Load a map before starting manual drive."));
        QVERIFY(!viewer.manualDriving());
        // Giving up and respawning report false when there is no drive to act on.
        QVERIFY(!viewer.giveUpManualDrive());
        QVERIFY(!viewer.respawnManualDrive());
    }

    void aDriveGivesTheLibrarysStatesForItsKeys()
    {
        ViewerUnderTest viewer;
        QVERIFY(quenwick::test::LoadGameMap(viewer));
        viewer.startManualDrive();
        QVERIFY(viewer.manualDriving());
        QCOMPARE(viewer.statusText(), QStringLiteral("Manual drive"));
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("manual"));

        // Lets the drive leave the race start, so that the time of the key press is clearly not
        // zero.
        QVERIFY(DriveUntil(viewer, 20));
        // Read directly before the press with no wait between, so the drive cannot move on and the
        // recorded time can be checked exactly.
        const qlonglong pressedAt = viewer.timeMs();
        viewer.setManualInput(QStringLiteral("accelerate"), true);
        QVERIFY(viewer.manualAccelerate());
        // Connected after the first press, so it counts just the two calls below. A repeated key
        // and an unknown one are announced too: the signal does not promise that a key's state has
        // changed.
        QSignalSpy inputChanged(&viewer, &RaceViewerController::manualInputChanged);
        viewer.setManualInput(QStringLiteral("accelerate"), true);
        viewer.setManualInput(QStringLiteral("jump"), true);
        QCOMPARE(inputChanged.count(), 2);

        QVERIFY(DriveUntil(viewer, 150));
        viewer.setManualInput(QStringLiteral("left"), true);
        QVERIFY(DriveUntil(viewer, 220));
        // Taken right before the respawn for the same reason as the time of the key press.
        const qlonglong respawnAt = viewer.timeMs();
        QVERIFY(viewer.respawnManualDrive());
        QCOMPARE(viewer.statusText(), QStringLiteral("Manual drive: respawn queued"));
        QVERIFY(DriveUntil(viewer, 300));
        viewer.stopManualDrive();
        QVERIFY(!viewer.manualDriving());
        QCOMPARE(viewer.statusText(), QStringLiteral("Manual drive stopped"));
        // Stopping also clears the held keys, so a later drive does not start with them pressed.
        QVERIFY(!viewer.manualAccelerate() && !viewer.manualLeft());

        const RaceViewerRun* run = FindRun(viewer, "manual");
        // Keys are recorded one tick after the time they were pressed at.
        QCOMPARE(TimeOf(run->inputs, PhysicsSandboxInputAction::Accelerate), pressedAt + 10);
        QCOMPARE(TimeOf(run->inputs, PhysicsSandboxInputAction::Respawn), respawnAt + 10);
        // The stop released the held keys one tick after the last frame.
        const std::int64_t lastMs = run->frames.back().timeMs;
        QCOMPARE(run->inputs.back().timeMs, lastMs + 10);
        // The library runs only to the drive's last frame. The releases at lastMs + 10 are among
        // the inputs but come too late to affect a compared frame.
        const RaceViewerFrames library = LibraryFrames(run->inputs, static_cast<std::uint32_t>(lastMs),
                                                       PhysicsBackend::Reference);
        const QString difference = FrameDifference(run->frames, library);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        // The drive's script reaches one tick past the current time: a key
        // pressed at the current time is in it, one pressed a tick later not.
        viewer.setTimeMs(pressedAt);
        QVERIFY(viewer.currentInputScript().contains(QStringLiteral("press up")));
        // For example, a key pressed at 200 is recorded at 210. At time 200 the script reaches 210
        // and has it; at 190 it reaches only 200 and does not.
        viewer.setTimeMs(pressedAt - 10);
        QVERIFY(!viewer.currentInputScript().contains(QStringLiteral("press up")));
        // At the end of the drive the script also holds the respawn, which it writes as a press of
        // enter.
        viewer.setTimeMs(lastMs);
        QVERIFY(viewer.currentInputScript().contains(QStringLiteral("press enter")));
    }

    void restartingAPlainDriveKeepsTheHeldKeys()
    {
        ViewerUnderTest viewer;
        QVERIFY(quenwick::test::LoadGameMap(viewer));
        viewer.startManualDrive();
        viewer.setManualInput(QStringLiteral("accelerate"), true);
        QVERIFY(DriveUntil(viewer, 30));
        // For a plain drive, giving up means starting over: the drive goes on from the race start
        // with the same keys held.
        QVERIFY(viewer.giveUpManualDrive());
        QCOMPARE(viewer.statusText(), QStringLiteral("Manual drive restarted"));
        QVERIFY(viewer.manualDriving());
        QVERIFY(viewer.manualAccelerate());
        // The old drive had at least 30 frames, so a smaller count shows that the frames were
        // started anew and not added to.
        QVERIFY(ManualFrames(viewer) < 30);
        viewer.stopManualDrive();
        const RaceViewerRun* run = FindRun(viewer, "manual");
        // Pressed again at the restart, at the race start.
        QCOMPARE(TimeOf(run->inputs, PhysicsSandboxInputAction::Accelerate), 0);
    }

    void aDriveEndsAtTheHorizon()
    {
        ViewerUnderTest viewer;
        // Set before the map is loaded, so the horizon already holds when the drive starts.
        viewer.setSimulationHorizonMs(300);
        QVERIFY(quenwick::test::LoadGameMap(viewer));
        viewer.startManualDrive();
        // Nothing here stops the drive, so it has to end by itself on reaching the horizon.
        QVERIFY(QTest::qWaitFor([&] { return !viewer.manualDriving(); }, quenwick::test::kLoadTimeoutMs));
        QCOMPARE(viewer.statusText(), QStringLiteral("Manual drive complete"));
        const RaceViewerRun* run = FindRun(viewer, "manual");
        QCOMPARE(run->frames.back().timeMs, 300);
        // 300 ms is 30 ticks of 10 ms, and the start frame makes 31.
        QCOMPARE(run->frames.size(), std::size_t{31});
        QCOMPARE(viewer.durationMs(), 300);
    }

    void aTakeoverContinuesTheSelectedRun()
    {
        ViewerUnderTest viewer;
        viewer.setPreviewInputScript(quenwick::test::TurningDriveScript());
        QVERIFY(quenwick::test::LoadGameMap(viewer));
        QVERIFY(QTest::qWaitFor([&] { return FindRun(viewer, "preview") != nullptr; }, quenwick::test::kLoadTimeoutMs));
        // Copies, not pointers: the takeover adds a run to the viewer, and the source is still
        // needed for comparison afterwards.
        const RaceViewerFrames source = FindRun(viewer, "preview")->frames;
        const PhysicsSandboxInputEvents sourceInputs = FindRun(viewer, "preview")->inputs;
        // With this set, a key pressed during playback starts the drive by itself, so the test
        // does not call startManualDrive.
        viewer.setTakeOverOnInput(true);
        viewer.play();
        QVERIFY(QTest::qWaitFor([&] { return viewer.currentTick() >= 40; }, quenwick::test::kLoadTimeoutMs));

        // Brake belongs to the gas and brake channel, so only that channel passes to the keys and
        // the steering stays with the source run.
        viewer.setManualInput(QStringLiteral("brake"), true);
        QVERIFY(viewer.manualDriving());
        QVERIFY(!viewer.playing());
        QCOMPARE(viewer.statusText(), QStringLiteral("Manual takeover"));
        QVERIFY(viewer.manualLongitudinalTakenOver());
        QVERIFY(!viewer.manualSteeringTakenOver());
        const RaceViewerRun* manual = FindRun(viewer, "manual");
        // Counted before the event loop runs again, so these are just the frames copied from the
        // source.
        const std::size_t taken = manual->frames.size();
        // Frames count from tick 0, so playback at tick 40 or later means at least 41 copied
        // frames.
        QVERIFY(taken >= 41);
        // Up to the takeover the drive is the source run itself.
        const QString copied = FrameDifference(
            manual->frames, RaceViewerFrames(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(taken)));
        QVERIFY2(copied.isEmpty(), qPrintable(copied));

        QVERIFY(DriveUntil(viewer, taken + 100));
        viewer.stopManualDrive();
        // Looked up again, since the drive has grown and stopped since the first lookup.
        manual = FindRun(viewer, "manual");
        // The steering still follows the source; gas and brake the keys from
        // the takeover on.
        const std::int64_t takeoverMs = source[taken - 1].timeMs + 10;
        // The whole source is searched, so steering events later than the drive's last frame must
        // have been kept as well.
        for (const PhysicsSandboxInputEvent& event : sourceInputs) {
            if (IsChannelAction(event.action, ManualDriveChannel::Steering)) {
                // Wraps each event in a list of one, so that the list comparison serves for single
                // events too.
                QVERIFY(std::any_of(manual->inputs.begin(), manual->inputs.end(),
                                    [&](const auto& kept) { return SameEvents({kept}, {event}); }));
            }
        }
        QCOMPARE(TimeOf(manual->inputs, PhysicsSandboxInputAction::Brake).value_or(-1) <= takeoverMs, true);
        // Simulated from the race start, the combined inputs must give both the copied frames and
        // the driven ones. This would fail if the drive had continued from a state that did not
        // match its recorded inputs.
        const QString difference = FrameDifference(
            manual->frames,
            LibraryFrames(manual->inputs, static_cast<std::uint32_t>(manual->frames.back().timeMs),
                          PhysicsBackend::Reference));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void givingUpATakeoverPlaysItsSourceAgain()
    {
        ViewerUnderTest viewer;
        viewer.setPreviewInputScript(quenwick::test::TurningDriveScript());
        QVERIFY(quenwick::test::LoadGameMap(viewer));
        QVERIFY(QTest::qWaitFor([&] { return FindRun(viewer, "preview") != nullptr; }, quenwick::test::kLoadTimeoutMs));
        viewer.setTakeOverOnInput(true);
        viewer.play();
        // Pressed right after play with no wait, so the takeover happens at the beginning of the
        // run.
        viewer.setManualInput(QStringLiteral("left"), true);
        QVERIFY(viewer.manualDriving());
        QVERIFY(viewer.manualSteeringTakenOver());
        // Unlike a plain drive, a takeover does not start over as a drive: the call succeeds, but
        // the drive ends and its source run is selected and played.
        QVERIFY(viewer.giveUpManualDrive());
        QVERIFY(!viewer.manualDriving());
        QCOMPARE(viewer.selectedRunId(), QStringLiteral("preview"));
        QVERIFY(viewer.playing());
        // The text begins with the label of the source run, which for a preview is "Inputs".
        QCOMPARE(viewer.statusText(), QStringLiteral("Inputs restarted"));
        QVERIFY(!viewer.manualSteeringTakenOver());
    }

    void composingATakeoversInputs()
    {
        // Gas and steering events alternate around 500 ms, so each channel has events both up to
        // the takeover and after it.
        const PhysicsSandboxInputEvents base = {
            SwitchEvent(0, PhysicsSandboxInputAction::RaceRunning, true),
            SwitchEvent(0, PhysicsSandboxInputAction::Accelerate, true),
            AnalogEvent(500, PhysicsSandboxInputAction::Steer, -20000),
            SwitchEvent(1000, PhysicsSandboxInputAction::Accelerate, false),
            AnalogEvent(1500, PhysicsSandboxInputAction::Steer, 0),
        };
        const PhysicsSandboxInputEvents keys = {SwitchEvent(500, PhysicsSandboxInputAction::Brake, true)};
        // Gas and brake taken over at 500 ms: the later accelerate release
        // goes, the steering stays; an event at exactly the takeover stays.
        const PhysicsSandboxInputEvents composed = ComposeManualDriveInputs(base, true, std::nullopt, 500, keys);
        // base[2] and the key share the time 500, and the run's own event comes first. base[3] at
        // 1000 is missing because the keys own that channel by then, while the steering at 1500
        // follows the key.
        QVERIFY(SameEvents(composed, {base[0], base[1], base[2], keys[0], base[4]}));
        // Not a takeover: the times mean nothing.
        QVERIFY(SameEvents(ComposeManualDriveInputs(base, false, 0, 0, {}), base));
    }

    void inputsFromARunsFrames()
    {
        // The three frames are 10 ms apart, so changes found in them get the times 0, 10 and 20.
        RaceViewerFrames frames = quenwick::test::StraightRun(3);
        // The analog pedal becomes a switch: 0.6 counts as pressed and 0.4 as released, so the
        // border lies between them.
        frames[0].accelerate = 0.6f;
        frames[0].brake = 0.0f;
        frames[0].steering = 0.0f;
        frames[1].accelerate = 0.4f;
        frames[1].brake = 0.0f;
        // Steering is scaled by 65536, so -0.5 gives -32768.
        frames[1].steering = -0.5f;
        // The same 0.4 as in the frame before, so no second release is written; events mark
        // changes only.
        frames[2].accelerate = 0.4f;
        frames[2].brake = 0.0f;
        // Beyond full steering: 2.0 is limited to 1.0 and gives 65536, not 131072.
        frames[2].steering = 2.0f;
        const PhysicsSandboxInputEvents expected = {
            SwitchEvent(0, PhysicsSandboxInputAction::Accelerate, true),
            SwitchEvent(10, PhysicsSandboxInputAction::Accelerate, false),
            AnalogEvent(10, PhysicsSandboxInputAction::Steer, -32768),
            AnalogEvent(20, PhysicsSandboxInputAction::Steer, 65536),
        };
        // Zero brake and zero steering in the first frame give no events, so the accelerate press
        // is the only one at time 0.
        QVERIFY(SameEvents(InputsFromFrames(frames), expected));
    }
};

QUENWICK_APP_TEST(ManualDriveTest)

}  // namespace manual_drive_test

#include "ManualDriveTest.moc"
