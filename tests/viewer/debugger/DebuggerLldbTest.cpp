// The debugger with the real LLDB and the real worker on the demo game: the
// set-up to the first frame, a tick step, a breakpoint in a physics source
// file, a printing live edit that replaces a statement, stop and restart,
// and a worker error.

#include "DebuggerTestMain.h"
#include "SourceTreeFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>

#include <memory>

using namespace quenwick::viewer;

namespace {

// Runs whole debugging sessions through SimulationDebuggerModel, with the demo folder and the tool
// paths fixed by compile definitions. For each test function init() makes a new model and waits
// for its sources, startDemo() brings a session to the point where a tick can be stepped, and the
// test then steps, plays or edits. The model works while the event loop runs, so results are
// waited for with QTest::qWaitFor() and then read from the status text, the frameProduced signal
// and the row maps. Row numbers passed to the model count from 1, while indexes into lines() count
// from 0.
const QString kDemo = QStringLiteral(QUENWICK_DEMO_DIRECTORY);
const QString kWorkerRun = QStringLiteral("src/debug_worker/worker/DebugWorkerRun.cpp");
const QString kPhysicsStep = QStringLiteral("src/engine/physics/world/CHmsZoneDynamicStepBody.h");
constexpr int kWaitMs = 20000;

// Replaces just the three program paths, so whatever else the default tools hold stays as it is.
SimulationDebuggerTools RealTools()
{
    SimulationDebuggerTools tools = DefaultSimulationDebuggerTools();
    tools.workerProgramPath = QStringLiteral(QUENWICK_DEBUG_WORKER);
    tools.lldbPath = QStringLiteral(QUENWICK_LLDB);
    tools.terminalBridgePath = QStringLiteral(QUENWICK_TERMINAL_BRIDGE);
    return tools;
}

// The first display line of the selected file that holds `text` after line
// `after`.
int LineHolding(const SimulationDebuggerModel& model, const QString& text, int after = 0)
{
    // A row number counted from 1 is also the index of the row below it, so the search starts just
    // past `after`, and the default 0 takes in the first row. With after = 12 the first row looked
    // at has index 12, and a match there returns 13.
    const QVariantList lines = model.lines();
    for (int index = after; index < lines.size(); ++index) {
        if (lines[index].toMap().value("text").toString().contains(text)) {
            return index + 1;
        }
    }
    // Rows start at 1, so callers can test the result with line > 0.
    return -1;
}

}  // namespace

class DebuggerLldbTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void setUpReachesTheFirstFrameAndStepsOneTick();
    void pausesAtABreakpointInThePhysics();
    void aPrintingEditReplacesTheStatement();
    void stopsAndRestarts();
    void reportsAWorkerError();

private:
    bool startDemo(const QString& replay = QStringLiteral("SmallCircuit.Replay.Gbx"));
    bool waitForTickStep();

    // Made anew in init() and destroyed in cleanup(), so each test function works on a model of
    // its own.
    std::unique_ptr<SimulationDebuggerModel> model_;
    // Started before the model is made, so the time cleanup() prints includes the source
    // preparation.
    QElapsedTimer clock_;
};

void DebuggerLldbTest::initTestCase()
{
    // When a check in initTestCase() fails, QtTest runs none of the test functions, so a missing
    // tool gives one clear message instead of a failure in each test.
    QVERIFY2(QFileInfo::exists(QStringLiteral(QUENWICK_LLDB)), "LLDB is not installed");
    QVERIFY2(QFileInfo::exists(kDemo + QStringLiteral("/Packs")), "the demo game was not written");
}

void DebuggerLldbTest::init()
{
    // Breakpoints are saved in QSettings and restored by a new model, so the settings must be
    // cleared before the model is constructed. Otherwise the breakpoint set in the physics test
    // could stop a later run.
    QSettings().clear();
    clock_.start();
    model_ = std::make_unique<SimulationDebuggerModel>(RealTools(), nullptr);
    QVERIFY(debuggertest::WaitUntilPrepared(*model_));
    qInfo("sources prepared after %lld ms", clock_.elapsed());
    QVERIFY2(model_->available(), qPrintable(model_->statusText()));
}

void DebuggerLldbTest::cleanup()
{
    // The model is destroyed before the clock is read, so the printed time covers its teardown
    // too.
    model_.reset();
    qInfo("%s took %lld ms", QTest::currentTestFunction(), clock_.elapsed());
}

// Asks for a run of 6000 ms whose one input presses up at 0.00, and returns true once a tick can
// be stepped. The second wait also ends when the session dies, so a worker error is noticed at
// once and not after kWaitMs. The last canStepTick() tells the two outcomes apart.
bool DebuggerLldbTest::startDemo(const QString& replay)
{
    if (!model_->start(QDir(kDemo).filePath(QStringLiteral("Packs")), QDir(kDemo).filePath(replay), 6000,
                       QStringLiteral("0.00 press up\n"))) {
        return false;
    }
    // A restart first waits for the old LLDB to quit.
    return QTest::qWaitFor([this] { return model_->active(); }, kWaitMs) &&
           QTest::qWaitFor([this] { return model_->canStepTick() || !model_->active(); }, kWaitMs) &&
           model_->canStepTick();
}

bool DebuggerLldbTest::waitForTickStep()
{
    // Serves tick steps and source-line steps alike. False means that the step timed out or that
    // the session ended during it.
    return QTest::qWaitFor([this] { return !model_->stepping() || !model_->active(); }, kWaitMs) && model_->active();
}

void DebuggerLldbTest::setUpReachesTheFirstFrameAndStepsOneTick()
{
    // The spy must be connected before the start, because the frame for time 0 is produced during
    // the set-up.
    QSignalSpy frames(model_.get(), &SimulationDebuggerModel::frameProduced);
    QVERIFY2(startDemo(), qPrintable(model_->statusText()));
    QCOMPARE(frames.count(), 1);
    QCOMPARE(frames.front().front().toMap().value("timeMs").toLongLong(), 0);
    QCOMPARE(frames.front().front().toMap().value("horizonMs").toLongLong(), 6000);

    QVERIFY(model_->stepTick());
    QVERIFY(waitForTickStep());
    QCOMPARE(model_->statusText(), QStringLiteral("Advanced exactly one physics tick."));
    QCOMPARE(frames.count(), 2);
    const QVariantMap frame = frames.back().front().toMap();
    QCOMPARE(frame.value("tick").toLongLong(), 1);
    // One tick is 10 ms, so tick 1 ends at time 10.
    QCOMPARE(frame.value("timeMs").toLongLong(), 10);
    QCOMPARE(frame.value("position").toList().size(), 3);
    // The input script presses up at 0.00, so the very first tick already runs with full
    // accelerate.
    QCOMPARE(frame.value("accelerate").toDouble(), 1.0);
}

void DebuggerLldbTest::pausesAtABreakpointInThePhysics()
{
    QVERIFY2(startDemo(), qPrintable(model_->statusText()));
    QVERIFY(model_->selectFile(kPhysicsStep));
    // Looking the row up by its text keeps the test working when lines are added above it. If the
    // statement itself changes, the result is -1 and the next check fails.
    const int line = LineHolding(*model_, QStringLiteral("const float dt = hms_step_body_detail::TickSeconds();"));
    QVERIFY(line > 0);
    QVERIFY(model_->toggleBreakpoint(kPhysicsStep, line));
    model_->play();
    // play() has to raise running() before it returns, or this wait would end at once. If the
    // session dies the wait ends as well, and the status check below fails.
    QVERIFY(QTest::qWaitFor([this] { return !model_->running() || !model_->active(); }, kWaitMs));
    QCOMPARE(model_->statusText(), QStringLiteral("Paused at breakpoint CHmsZoneDynamicStepBody.h:%1.").arg(line));
    QCOMPARE(model_->activeFilePath(), kPhysicsStep);
    QCOMPARE(model_->activeLine(), line);
    QCOMPARE(model_->selectedFilePath(), kPhysicsStep);
    QVERIFY(model_->canStepSource());
    QVERIFY(model_->lines().value(line - 1).toMap().value("active").toBool());

    // The source-line step moves on within the function and reads its variables.
    QVERIFY(model_->stepSourceLine());
    QVERIFY(waitForTickStep());
    QVERIFY2(model_->statusText().startsWith(QStringLiteral("Source-line step completed at CHmsZoneDynamicStepBody.h:")),
             qPrintable(model_->statusText()));
    QVERIFY(model_->activeLine() > line);
    // Index `line` is the row after the breakpoint. The test does not count on the variables being
    // there when the step completes, so it waits for the inline value.
    QVERIFY(QTest::qWaitFor(
        [this, line] { return !model_->lines().value(line).toMap().value("inlineValue").toString().isEmpty(); },
        kWaitMs));
}

void DebuggerLldbTest::aPrintingEditReplacesTheStatement()
{
    QSignalSpy frames(model_.get(), &SimulationDebuggerModel::frameProduced);
    QVERIFY2(startDemo(), qPrintable(model_->statusText()));
    QVERIFY(model_->selectFile(kWorkerRun));
    const int advance = LineHolding(*model_, QStringLiteral("sandbox.AdvanceTicks(1)"));
    // Searching from the row of the advance call skips any earlier write with the same text. The
    // check below needs the two statements on neighbouring rows.
    const int write = LineHolding(*model_, QStringLiteral("WriteLine(output, FormatStateLine"), advance);
    QVERIFY(advance > 0 && write == advance + 1);
    // The raw string keeps \n as a backslash and an n, so the edit is still one source line. A
    // real line feed would be refused.
    QVERIFY(model_->updateLine(write, QStringLiteral(R"(        printf("tick %llu\n", (unsigned long long)view.tick);)")));
    QCOMPARE(model_->statusText(), QStringLiteral("Native edit queued for tick 0."));

    // The edit prints instead of the state line: the jump skips the write.
    QVERIFY(model_->stepTick());
    QVERIFY(waitForTickStep());
    QCOMPARE(model_->statusText(), QStringLiteral("Advanced exactly one physics tick."));
    // The tick was made, but without a state line there is no new frame, so the count still holds
    // just the one from the set-up.
    QCOMPARE(frames.count(), 1);
    QCOMPARE(model_->debugOutput().size(), 1);
    const QVariantMap printed = model_->debugOutput().front().toMap();
    // The edited row comes after AdvanceTicks(1), so view.tick is already 1. The line feed that
    // printf wrote is not part of the message.
    QCOMPARE(printed.value("message").toString(), QStringLiteral("tick 1"));
    QCOMPARE(printed.value("location").toString(), QStringLiteral("DebugWorkerRun.cpp:%1").arg(write));
    QCOMPARE(printed.value("context").toString(), QStringLiteral("tick step"));

    // Back to the embedded text, the worker writes its state line again.
    model_->resetEdits();
    QVERIFY(model_->stepTick());
    QVERIFY(waitForTickStep());
    // Tick 1 gave no frame, so the second frame received is the one for tick 2.
    QCOMPARE(frames.count(), 2);
    QCOMPARE(frames.back().front().toMap().value("tick").toLongLong(), 2);
}

void DebuggerLldbTest::stopsAndRestarts()
{
    QVERIFY2(startDemo(), qPrintable(model_->statusText()));
    QVERIFY(model_->stepTick());
    QVERIFY(waitForTickStep());
    QCOMPARE(model_->executionTick(), 1);
    QSignalSpy finished(model_.get(), &SimulationDebuggerModel::sessionFinished);
    model_->stop();
    // stop() emits the signal before it returns, so no wait is needed here.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(model_->statusText(), QStringLiteral("Native source debugging stopped."));
    QVERIFY2(startDemo(QStringLiteral("TurningCircuit.Replay.Gbx")), qPrintable(model_->statusText()));
    // The same model had reached tick 1 in the first session, so this shows that a new start sets
    // the count back.
    QCOMPARE(model_->executionTick(), 0);
}

void DebuggerLldbTest::reportsAWorkerError()
{
    // The session ends instead of reaching its first frame, and the message must still be in the
    // status text afterwards.
    QVERIFY(!startDemo(QStringLiteral("Missing.Replay.Gbx")));
    QVERIFY2(model_->statusText().startsWith(QStringLiteral("reading replay failed")), qPrintable(model_->statusText()));
    QCOMPARE(model_->editError(), model_->statusText());
}

// The macro defines main(). The moc include after it is needed because the Q_OBJECT class is
// defined in a source file, and without it the meta-object code would be missing at link time.
QUENWICK_DEBUGGER_TEST_MAIN(DebuggerLldbTest)
#include "DebuggerLldbTest.moc"
