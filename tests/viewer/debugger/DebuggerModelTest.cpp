// The debugger model over a small source tree: the tree, selection and
// theme, live edits, breakpoints and their persistence, start requests, and
// the LLDB dialogue against a stand-in bridge that answers as LLDB does.

#include "DebuggerTestMain.h"
#include "SourceTreeFixture.h"
#include "viewer/debugger/SourceHighlighter.h"

#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>

using namespace quenwick::viewer;
using namespace debuggertest;

namespace {

// Checks what SimulationDebuggerModel tells its callers: return values, status and error texts,
// row maps and signals. The tests of the tree, the edits and the breakpoints do without a bridge,
// while the session tests launch a fake one whose answers depend on the QUENWICK_FAKE_LLDB_MODE
// environment variable. Sources are prepared after the constructor returns, so WaitUntilPrepared()
// comes before whatever needs them. Calls take the number of a displayed row, counted from 1, but
// breakpoints are saved with the native line number, and the two differ as soon as rows are
// inserted or deleted.
const QString kFakeBridge = QStringLiteral(QUENWICK_FAKE_LLDB_BRIDGE);

// Takes a row number counted from 1. QList::value() gives an invalid QVariant for an index out of
// range, so a wrong number yields an empty map whose entries read as empty, false or 0, and not a
// crash.
QVariantMap LineOf(const SimulationDebuggerModel& model, int number)
{
    return model.lines().value(number - 1).toMap();
}

QStringList StoredBreakpoints()
{
    // Each entry has the form path:line, with the native line number and not the displayed row.
    return QSettings().value(QStringLiteral("simulationDebugger/breakpointsV1")).toStringList();
}

}  // namespace

class DebuggerModelTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void withoutToolsTheTreeIsUsableButNotAvailable();
    void selectsTheFirstFileWithoutTheRuntimeFile();
    void anEmptyTreeSelectsNothing();
    void selectsFilesAndTogglesFolders();
    void darkModePicksTheOtherHighlight();
    void editsAreQueuedAndRestored();
    void refusesMultiLineAndControlCharacterEdits();
    void insertsAndDeletesRows();
    void resetRestoresEveryFile();
    void togglesAndPersistsBreakpoints();
    void restoresBreakpointsOnlyForExistingLines();
    void refusesStartsItCannotServe();
    void startDuringPreparationLaunchesWhenReady();
    void stepsOneTickAgainstTheBridge();
    void aRejectedSetupFailsTheSession();
    void aWorkerErrorEndsTheSession();
    void stopEndsTheSession();
    void theBackendNameIsTrimmed();

private:
    void startWithBridge(SimulationDebuggerModel& model);
};

void DebuggerModelTest::init()
{
    // Settings and environment are shared by the whole process, so a breakpoint or a fake mode
    // left by one test would reach the next if they were not cleared here.
    QSettings().clear();
    qunsetenv("QUENWICK_FAKE_LLDB_MODE");
}

void DebuggerModelTest::withoutToolsTheTreeIsUsableButNotAvailable()
{
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, QString()), nullptr);
    // Preparation outlasts the constructor, so this state and its text can be seen before the wait
    // below.
    QVERIFY(model.preparing());
    QCOMPARE(model.statusText(), QStringLiteral("Preparing the real reference engine source..."));
    QVERIFY(WaitUntilPrepared(model));
    QVERIFY(!model.available());
    QCOMPARE(model.statusText(),
             QStringLiteral("Native source debugging requires the reference worker, LLDB, and a terminal bridge."));
    // The runtime file is chosen without a call to selectFile(), although Physics.cpp stands
    // before it in the tree.
    QCOMPARE(model.selectedFilePath(), kRuntimePath);
    QCOMPARE(model.lines().size(), 9);
    const QVariantMap code = LineOf(model, 5);
    QCOMPARE(code.value("text").toString(), QStringLiteral("    int speed = count;"));
    QCOMPARE(code.value("original").toString(), QStringLiteral("    int speed = count;"));
    QCOMPARE(code.value("editable").toBool(), true);
    // Row 7 holds a comment, which cannot be edited. It can still be deleted, as
    // insertsAndDeletesRows() shows.
    QCOMPARE(LineOf(model, 7).value("editable").toBool(), false);
    QCOMPARE(code.value("active").toBool(), false);

    QStringList paths;
    for (const QVariant& entry : model.fileEntries()) {
        paths.push_back(entry.toMap().value("path").toString());
    }
    // Two files give seven rows, because their five folders have rows too and are open from the
    // start.
    QCOMPARE(paths, (QStringList{"src", "src/engine", "src/engine/physics", "src/engine/physics/Physics.cpp",
                                 "src/simulation", "src/simulation/runtime", kRuntimePath}));
}

void DebuggerModelTest::selectsTheFirstFileWithoutTheRuntimeFile()
{
    // The files are given with src/b first, so the check below shows that the order of the tree
    // decides and not the order in which they were supplied.
    SourceTreeFixture tree({{"src/b/B.cpp", "b\n"}, {"src/a/A.cpp", "a\n"}});
    SimulationDebuggerModel model(ToolsFor(tree, QString()), nullptr);
    QVERIFY(WaitUntilPrepared(model));
    QCOMPARE(model.selectedFilePath(), QStringLiteral("src/a/A.cpp"));
}

void DebuggerModelTest::anEmptyTreeSelectsNothing()
{
    QTemporaryDir empty;
    // The three program paths are filled in, so available() is false for want of sources and not
    // of tools.
    SimulationDebuggerModel model({empty.path(), "/worker-root", kFakeBridge, kFakeBridge, kFakeBridge}, nullptr);
    QVERIFY(WaitUntilPrepared(model));
    QVERIFY(!model.available());
    QVERIFY(model.selectedFilePath().isEmpty());
    QVERIFY(model.lines().isEmpty());
}

void DebuggerModelTest::selectsFilesAndTogglesFolders()
{
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, QString()), nullptr);
    QVERIFY(WaitUntilPrepared(model));
    QSignalSpy selection(&model, &SimulationDebuggerModel::selectionChanged);
    QVERIFY(!model.selectFile(QStringLiteral("src/missing.cpp")));
    // The runtime file is already selected after preparation. Selecting it again succeeds but must
    // not emit selectionChanged, so the count stays 0.
    QVERIFY(model.selectFile(kRuntimePath));
    QCOMPARE(selection.count(), 0);
    QVERIFY(model.selectFile(QStringLiteral("src/engine/physics/Physics.cpp")));
    QCOMPARE(selection.count(), 1);
    QCOMPARE(model.lines().size(), 3);

    model.toggleFolder(QStringLiteral("src"));
    // Closing src hides everything below it and leaves its own row. Opening it brings back all
    // seven rows, so the folders inside keep their open state meanwhile.
    QCOMPARE(model.fileEntries().size(), 1);
    model.toggleFolder(QStringLiteral("src"));
    QCOMPARE(model.fileEntries().size(), 7);
}

void DebuggerModelTest::darkModePicksTheOtherHighlight()
{
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, QString()), nullptr);
    QVERIFY(WaitUntilPrepared(model));
    // Row 8 is a return statement, so it has a keyword whose colour differs between the themes.
    const QString light = LineOf(model, 8).value("highlighted").toString();
    QSignalSpy theme(&model, &SimulationDebuggerModel::themeChanged);
    model.setDarkMode(true);
    // Setting the mode it already has must not emit themeChanged a second time.
    model.setDarkMode(true);
    QCOMPARE(theme.count(), 1);
    const QString dark = LineOf(model, 8).value("highlighted").toString();
    QVERIFY(dark != light);
    QVERIFY(dark.contains(QStringLiteral("#80b9ef")));
}

void DebuggerModelTest::editsAreQueuedAndRestored()
{
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, QString()), nullptr);
    QVERIFY(WaitUntilPrepared(model));
    QSignalSpy lines(&model, &SimulationDebuggerModel::linesChanged);

    // Row 6 holds `speed += 1;` in the source. No session has run, so the status text names tick
    // 0.
    QVERIFY(model.updateLine(6, QStringLiteral("    speed += 2;")));
    QCOMPARE(model.statusText(), QStringLiteral("Native edit queued for tick 0."));
    QVERIFY(model.hasEdits());
    QCOMPARE(LineOf(model, 6).value("modified").toBool(), true);
    // The native text stays readable next to the edit, which is what lets the row be compared and
    // restored later.
    QCOMPARE(LineOf(model, 6).value("original").toString(), QStringLiteral("    speed += 1;"));
    // The row shows the edited text in colour, in either theme.
    QCOMPARE(LineOf(model, 6).value("highlighted").toString(), HighlightSourceLine(QStringLiteral("    speed += 2;"), false));
    model.setDarkMode(true);
    QCOMPARE(LineOf(model, 6).value("highlighted").toString(), HighlightSourceLine(QStringLiteral("    speed += 2;"), true));
    model.setDarkMode(false);

    // Counted from here, because the edit and the theme switches above may have emitted too.
    // Giving the same text again returns true but must not emit linesChanged.
    const int signalsBefore = lines.count();
    QVERIFY(model.updateLine(6, QStringLiteral("    speed += 2;")));
    QCOMPARE(lines.count(), signalsBefore);

    // Typing the native text back removes the edit instead of storing one that equals the source,
    // so hasEdits() turns false.
    QVERIFY(model.updateLine(6, QStringLiteral("    speed += 1;")));
    QCOMPARE(model.statusText(), QStringLiteral("Source line restored."));
    QVERIFY(!model.hasEdits());
    // The file has rows 1 to 9, so 0 and 10 lie just outside on either side.
    QVERIFY(!model.updateLine(0, QStringLiteral("x")));
    QVERIFY(!model.updateLine(10, QStringLiteral("x")));
}

void DebuggerModelTest::refusesMultiLineAndControlCharacterEdits()
{
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, QString()), nullptr);
    QVERIFY(WaitUntilPrepared(model));
    // A line feed is a control character as well, but the rule of one line per edit is the one
    // reported for it.
    QVERIFY(!model.updateLine(6, QStringLiteral("a;\nb;")));
    QCOMPARE(model.editError(), QStringLiteral("A live edit must contain exactly one source line."));
    // 0x03 is the interrupt character of a terminal. Tab, used in the accepted edit below, is the
    // one control character let through.
    QVERIFY(!model.updateLine(6, QStringLiteral("x = 1;") + QChar(0x03)));
    QCOMPARE(model.editError(), QStringLiteral("A live edit must not contain control characters other than tab."));
    QVERIFY(!model.hasEdits());
    QVERIFY(model.updateLine(6, QStringLiteral("\tspeed += 3;")));
    // An accepted edit clears the message left by the refused ones.
    QVERIFY(model.editError().isEmpty());
}

void DebuggerModelTest::insertsAndDeletesRows()
{
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, QString()), nullptr);
    QVERIFY(WaitUntilPrepared(model));

    // Row 0 stands for the place before the first row. The return value is the number of the new
    // row, and the old row 1 becomes row 2.
    QCOMPARE(model.insertLineAfter(0), 1);
    QCOMPARE(model.statusText(), QStringLiteral("Inserted source line queued for tick 0."));
    QVariantMap inserted = LineOf(model, 1);
    QCOMPARE(inserted.value("inserted").toBool(), true);
    QCOMPARE(inserted.value("editable").toBool(), true);
    // No native line stands behind an inserted row, so its original text is null and not merely
    // empty.
    QVERIFY(inserted.value("original").toString().isNull());
    QCOMPARE(LineOf(model, 2).value("text").toString(), QStringLiteral("#include \"x.h\""));

    // Nine native rows and one inserted row make ten, so nothing follows row 10 that a new row
    // could be placed before.
    QCOMPARE(model.insertLineAfter(10), -1);
    QCOMPARE(model.editError(), QStringLiteral("A line can only be inserted before another source boundary."));

    // Deleting an inserted row leaves no edit behind, whereas the deletion of a native row further
    // down counts as an edit itself.
    QVERIFY(model.deleteLine(1));
    QCOMPARE(model.statusText(), QStringLiteral("Inserted source line removed."));
    QVERIFY(!model.hasEdits());

    QVERIFY(model.deleteLine(7));  // the comment: recorded, but needs no stop
    QCOMPARE(model.statusText(), QStringLiteral("Deleted source line queued for tick 0."));
    QVERIFY(model.hasEdits());
    QCOMPARE(model.lines().size(), 8);
    // With the comment gone, eight rows are left and the return statement moves up from row 8 to
    // row 7.
    QCOMPARE(LineOf(model, 7).value("text").toString(), QStringLiteral("    return speed;"));

    // Only inserted rows after the line: no boundary to tie a new row to.
    QCOMPARE(model.insertLineAfter(7), 8);
    // Row 7 is the return statement, row 8 the inserted row and row 9 the last native one.
    // Deleting row 9 leaves just the inserted row below row 7.
    QVERIFY(model.deleteLine(9));
    QCOMPARE(model.insertLineAfter(7), -1);
    // The message differs from the one for row 10 above, since a row does follow here, only not a
    // native one.
    QCOMPARE(model.editError(), QStringLiteral("The end of this file has no following executable boundary."));
}

void DebuggerModelTest::resetRestoresEveryFile()
{
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, QString()), nullptr);
    QVERIFY(WaitUntilPrepared(model));
    QVERIFY(model.toggleBreakpoint(kRuntimePath, 8));
    QCOMPARE(model.insertLineAfter(4), 5);
    QVERIFY(model.updateLine(7, QStringLiteral("    speed = 0;")));
    model.resetEdits();
    QCOMPARE(model.statusText(), QStringLiteral("All in-memory source edits were reset."));
    QVERIFY(!model.hasEdits());
    QCOMPARE(model.lines().size(), 9);
    QCOMPARE(LineOf(model, 6).value("text").toString(), QStringLiteral("    speed += 1;"));
    // A reset drops the edits but keeps the breakpoint, which is back on row 8 now that the
    // inserted row is gone.
    QCOMPARE(LineOf(model, 8).value("breakpoint").toBool(), true);
}

void DebuggerModelTest::togglesAndPersistsBreakpoints()
{
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, QString()), nullptr);
    QVERIFY(WaitUntilPrepared(model));
    // Refused for a path that is not in the tree, and in the next call for a row past the ninth
    // and last.
    QVERIFY(!model.toggleBreakpoint(QStringLiteral("src/missing.cpp"), 1));
    QVERIFY(!model.toggleBreakpoint(kRuntimePath, 10));

    QVERIFY(model.toggleBreakpoint(kRuntimePath, 6));
    QCOMPARE(model.statusText(), QStringLiteral("Breakpoint requested at ReplaySimulationRuntime.cpp:6."));
    QCOMPARE(StoredBreakpoints(), QStringList{kRuntimePath + ":6"});
    QCOMPARE(LineOf(model, 6).value("breakpoint").toBool(), true);

    // A breakpoint stays on its row below an inserted one, with its native line.
    QCOMPARE(model.insertLineAfter(2), 3);
    QCOMPARE(LineOf(model, 7).value("breakpoint").toBool(), true);
    QVERIFY(model.toggleBreakpoint(kRuntimePath, 9));
    QCOMPARE(StoredBreakpoints(), (QStringList{kRuntimePath + ":6", kRuntimePath + ":8"}));

    QVERIFY(model.toggleBreakpoint(kRuntimePath, 7));
    QCOMPARE(model.statusText(), QStringLiteral("Breakpoint removed from ReplaySimulationRuntime.cpp:7."));
    QCOMPARE(StoredBreakpoints(), QStringList{kRuntimePath + ":8"});
}

void DebuggerModelTest::restoresBreakpointsOnlyForExistingLines()
{
    QSettings().setValue(QStringLiteral("simulationDebugger/breakpointsV1"),
                         QStringList{kRuntimePath + ":5", kRuntimePath + ":0", kRuntimePath + ":x", ":3",
                                     "src/missing.cpp:2", kRuntimePath + ":40"});
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, QString()), nullptr);
    QVERIFY(WaitUntilPrepared(model));
    int breakpoints = 0;
    for (const QVariant& line : model.lines()) {
        breakpoints += line.toMap().value("breakpoint").toBool() ? 1 : 0;
    }
    QCOMPARE(breakpoints, 1);
    QCOMPARE(LineOf(model, 5).value("breakpoint").toBool(), true);
}

void DebuggerModelTest::refusesStartsItCannotServe()
{
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, QString()), nullptr);
    QVERIFY(WaitUntilPrepared(model));
    // The paths are checked before the tools. This model has no bridge, yet the first two calls
    // report the path, and only the call with usable paths gets the text about availability. A
    // path of nothing but blanks counts as missing.
    QVERIFY(!model.start(QStringLiteral("   "), QStringLiteral("/r.Replay.Gbx"), 6000, QString()));
    QCOMPARE(model.statusText(), QStringLiteral("Load a map and Packs directory before starting native source debugging."));
    QVERIFY(!model.start(QStringLiteral("/packs\nquit"), QStringLiteral("/r.Replay.Gbx"), 6000, QString()));
    QCOMPARE(model.statusText(), QStringLiteral("The Packs directory and the replay path must not hold control characters."));
    QVERIFY(!model.start(QStringLiteral("/packs"), QStringLiteral("/r.Replay.Gbx"), 6000, QString()));
    QCOMPARE(model.statusText(), QStringLiteral("Native source debugging is not available."));
    QVERIFY(!model.active());
}

// start() returns true once the request is accepted, so callers still wait for canStepTick() or
// for active() to fall. A failed QVERIFY returns from this helper only, and the calling test
// carries on after it.
void DebuggerModelTest::startWithBridge(SimulationDebuggerModel& model)
{
    QVERIFY(model.start(QStringLiteral("/packs"), QStringLiteral("/replay.Replay.Gbx"), 6000,
                        QStringLiteral("0.00 press up\n")));
}

void DebuggerModelTest::startDuringPreparationLaunchesWhenReady()
{
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, kFakeBridge), nullptr);
    QVERIFY(model.preparing());
    // Preparation is still going on here. The request is kept and launched when the sources are
    // ready, without a second call to start().
    startWithBridge(model);
    QCOMPARE(model.statusText(), QStringLiteral("Waiting for reference source preparation..."));
    QVERIFY(QTest::qWaitFor([&model] { return model.canStepTick(); }, 10000));
    model.stop();
}

void DebuggerModelTest::stepsOneTickAgainstTheBridge()
{
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, kFakeBridge), nullptr);
    QVERIFY(WaitUntilPrepared(model));
    QVERIFY(model.available());
    QSignalSpy frames(&model, &SimulationDebuggerModel::frameProduced);
    // Available tools are not enough for a step, there must also be a session.
    QVERIFY(!model.stepTick());
    startWithBridge(model);
    QVERIFY(model.active());
    QCOMPARE(model.statusText(), QStringLiteral("Starting the real reference physics engine..."));
    QVERIFY(QTest::qWaitFor([&model] { return model.canStepTick(); }, 10000));
    // The frame for tick 0 has to arrive before canStepTick() turns true, because it is counted
    // here without a further wait.
    QCOMPARE(frames.count(), 1);
    QCOMPARE(model.executionTick(), 0);
    // The two kinds of step are allowed separately: after the set-up a tick can be stepped, but a
    // source line cannot.
    QVERIFY(!model.canStepSource());
    QVERIFY(!model.stepSourceLine());

    QVERIFY(model.stepTick());
    // stepTick() must raise stepping() before it returns, as the wait below would otherwise end
    // before the step is done.
    QVERIFY(model.stepping());
    QVERIFY(QTest::qWaitFor([&model] { return !model.stepping(); }, 10000));
    QCOMPARE(model.statusText(), QStringLiteral("Advanced exactly one physics tick."));
    QCOMPARE(frames.count(), 2);
    const QVariantMap frame = frames.back().front().toMap();
    QCOMPARE(frame.value("tick").toLongLong(), 1);
    QCOMPARE(frame.value("timeMs").toLongLong(), 10);
    QCOMPARE(frame.value("rotation").toList().size(), 4);
    QCOMPARE(model.executionTick(), 1);
    model.stop();
}

void DebuggerModelTest::aRejectedSetupFailsTheSession()
{
    // Must be set before the session starts, because a child process takes over the environment as
    // it is at its launch. init() removes it again for the next test.
    qputenv("QUENWICK_FAKE_LLDB_MODE", "setup-error");
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, kFakeBridge), nullptr);
    QVERIFY(WaitUntilPrepared(model));
    QSignalSpy finished(&model, &SimulationDebuggerModel::sessionFinished);
    startWithBridge(model);
    QVERIFY(QTest::qWaitFor([&model] { return !model.active(); }, 10000));
    // The text joins the rejected command and LLDB's answer. The target in it is kFakeBridge, so
    // ToolsFor() has to use the program it is given as the worker path too.
    QCOMPARE(model.statusText(),
             QStringLiteral("LLDB rejected required debugger setup: target create \"%1\"\n"
                            "error: unable to find executable for 'worker'")
                 .arg(kFakeBridge));
    QCOMPARE(model.editError(), model.statusText());
    QCOMPARE(finished.count(), 1);
}

void DebuggerModelTest::aWorkerErrorEndsTheSession()
{
    qputenv("QUENWICK_FAKE_LLDB_MODE", "worker-error");
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, kFakeBridge), nullptr);
    QVERIFY(WaitUntilPrepared(model));
    QSignalSpy frames(&model, &SimulationDebuggerModel::frameProduced);
    startWithBridge(model);
    QVERIFY(QTest::qWaitFor([&model] { return !model.active(); }, 10000));
    QCOMPARE(model.statusText(), QStringLiteral("reading replay failed: could not open replay file"));
    // The error comes in place of the first state line, so not even the frame for tick 0 is
    // produced.
    QCOMPARE(frames.count(), 0);
}

void DebuggerModelTest::stopEndsTheSession()
{
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, kFakeBridge), nullptr);
    QVERIFY(WaitUntilPrepared(model));
    startWithBridge(model);
    QVERIFY(QTest::qWaitFor([&model] { return model.canStepTick(); }, 10000));
    QSignalSpy finished(&model, &SimulationDebuggerModel::sessionFinished);
    model.stop();
    // The signal and the new state must be there when stop() returns, as nothing here runs the
    // event loop in between.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(model.statusText(), QStringLiteral("Native source debugging stopped."));
    QVERIFY(!model.active());
    QVERIFY(!model.canStepTick());
    // With no session left to end, a second stop() must not emit sessionFinished again.
    model.stop();
    QCOMPARE(finished.count(), 1);
}

void DebuggerModelTest::theBackendNameIsTrimmed()
{
    SourceTreeFixture tree;
    SimulationDebuggerModel model(ToolsFor(tree, QString()), nullptr);
    // The name does not depend on the sources, so there is no wait for them. White space goes at
    // both ends, the line feed included, and a name with nothing left falls back to Reference.
    model.setBackendName(QStringLiteral("  Optimized CPU \n"));
    QCOMPARE(model.backendName(), QStringLiteral("Optimized CPU"));
    model.setBackendName(QStringLiteral("   "));
    QCOMPARE(model.backendName(), QStringLiteral("Reference"));
}

// The macro sets XDG_CONFIG_HOME and the application's names before the tests run. Together they
// decide which settings QSettings() opens in init() and StoredBreakpoints().
QUENWICK_DEBUGGER_TEST_MAIN(DebuggerModelTest)
#include "DebuggerModelTest.moc"
