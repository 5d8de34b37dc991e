// A replay's recorded inputs become the base script on a thread of its own;
// a result for a selection that changed meanwhile is dropped, and each failed
// step names itself.

#include "app/extraction/ReplayInputExtraction.h"
#include "harness/AppSearchGame.h"
#include "harness/AppTestCase.h"
#include "harness/ControllerFixture.h"
#include "inputs/script/DebuggerInputScript.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <stdexcept>
#include <tuple>
#include <vector>

namespace replay_input_extraction_test {

using namespace quenwick;
using namespace quenwick::app;
using namespace quenwick::test;

constexpr int kExtractionTimeoutMs = 60000;

using ScriptLine = std::tuple<std::uint64_t, int, bool, std::int32_t>;

// Reduces a script to its events, so two scripts compare equal when they give the same inputs at
// the same times, whatever their spacing or number format.
std::vector<ScriptLine> linesOf(const std::string& script)
{
    const DebuggerInputScriptParseResult parsed = ParseDebuggerInputScript(script);
    std::vector<ScriptLine> lines;
    for (const DebuggerInputScriptEvent& event : parsed.events) {
        lines.emplace_back(event.timeMs, static_cast<int>(event.action), event.pressed, event.analog);
    }
    return lines;
}

bool waitForExtraction(SearchController& controller)
{
    // qWaitFor keeps processing events while it waits, which lets the result from the extraction
    // thread reach the controller. It gives false if the extraction is still under way after the
    // time limit.
    return QTest::qWaitFor([&] { return !controller.extractingReplayInputs(); }, kExtractionTimeoutMs);
}

bool startExtraction(SearchController& controller)
{
    // A request made while the last thread is still ending is ignored, so the request is repeated
    // on each poll. The state turns true within the call that succeeds, which ends the polling
    // before a second extraction could be asked for.
    return QTest::qWaitFor(
        [&] {
            controller.extractReplayInputs();
            return controller.extractingReplayInputs();
        },
        kExtractionTimeoutMs);
}

QString writeFile(const QTemporaryDir& folder, const char* name, const QByteArray& bytes)
{
    QFile file(folder.filePath(QLatin1String(name)));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    // The file is flushed and closed as the function returns, so the caller can read it at once.
    return file.fileName();
}

// Calls the extraction directly on the test's thread, without a controller, to see the bare
// message. An empty string means that it succeeded; an exception not derived from
// std::runtime_error passes through.
std::string extractionError(const QString& packs, const QString& replay)
{
    try {
        ExtractReplayInputScript(packs.toStdString(), replay.toStdString());
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

class ReplayInputExtractionTest : public AppTestCase {
    Q_OBJECT

private slots:
    void theRecordedDriveBecomesTheBaseScript()
    {
        const AppSearchGame& game = AppSearchGame::get();
        const auto controller = makeController();
        controller->setPacksDirectory(game.packsDirectory());
        controller->setReplayPath(game.replayPath());
        controller->setBaseInputScript("0.00 press up");
        QVERIFY(controller->canStart());
        QVERIFY(controller->canExtractReplayInputs());

        // Attached after the setup, so the list holds only what the extraction itself announces.
        SignalRecorder recorder(*controller);
        controller->extractReplayInputs();
        QVERIFY(controller->extractingReplayInputs());
        QCOMPARE(controller->replayInputStatusText(), QStringLiteral("Extracting replay inputs..."));
        QVERIFY(!controller->canStart());
        // These three arrive within the call, before any events are processed: a user of the
        // signals sees the busy state and the blocked start at once.
        QCOMPARE(recorder.names,
                 (QStringList{"replayInputStateChanged", "canStartChanged", "replayInputStateChanged"}));
        // Neither a second extraction nor a search starts meanwhile.
        recorder.names.clear();
        controller->extractReplayInputs();
        controller->startSearch();
        // An empty list shows that both calls were refused without a change of state.
        QCOMPARE(recorder.names, QStringList());

        QVERIFY(waitForExtraction(*controller));
        QCOMPARE(controller->replayInputStatusText(), QStringLiteral("Replay inputs extracted"));
        QVERIFY(controller->canStart());
        // The replay was written from the same turning drive, so the extracted events must equal
        // those of its script. They are compared as events, not as text.
        QCOMPARE(linesOf(controller->baseInputScript().toStdString()),
                 linesOf(gametest::DriveScript(gametest::TurningDriveCommands())));
        QCOMPARE(controller->baseInputScriptError(), QString());
        // The extraction replaced the script as one undo step, so a single undo brings back the
        // text set by hand.
        QVERIFY(controller->undoBaseInputScript());
        QCOMPARE(controller->baseInputScript(), QStringLiteral("0.00 press up"));

        // The same text again leaves the history as it is. A new extraction
        // starts once the last one's thread has ended.
        QVERIFY(startExtraction(*controller));
        QVERIFY(waitForExtraction(*controller));
        const QString extracted = controller->baseInputScript();
        QVERIFY(startExtraction(*controller));
        QVERIFY(waitForExtraction(*controller));
        QCOMPARE(controller->baseInputScript(), extracted);
        // Two extractions gave the same text but one step of history. Had the second added a step,
        // this undo would stop at the extracted script instead of the one set by hand.
        QVERIFY(controller->undoBaseInputScript());
        QCOMPARE(controller->baseInputScript(), QStringLiteral("0.00 press up"));
    }

    void aResultForAnotherSelectionIsDropped()
    {
        const AppSearchGame& game = AppSearchGame::get();
        const auto controller = makeController();
        controller->setPacksDirectory(game.packsDirectory());
        controller->setReplayPath(game.replayPath());
        controller->setBaseInputScript("0.00 press up");
        controller->extractReplayInputs();
        QVERIFY(controller->extractingReplayInputs());
        // The new path need not name a file: it is enough that it differs from the one the
        // extraction began with. The running thread is left to finish and its result is then
        // thrown away.
        controller->setReplayPath(game.replayPath() + ".moved");
        QVERIFY(waitForExtraction(*controller));
        QCOMPARE(controller->replayInputStatusText(),
                 QStringLiteral("Replay selection changed; extracted inputs were discarded."));
        QCOMPARE(controller->baseInputScript(), QStringLiteral("0.00 press up"));
    }

    void anUnchangedRelativeSelectionIsKept()
    {
        const AppSearchGame& game = AppSearchGame::get();
        const QString working = QDir::currentPath();
        // The working directory belongs to the whole process, the extraction thread included, so
        // it must stay here until the extraction has ended.
        QVERIFY(QDir::setCurrent(game.root()));
        const auto controller = makeController();
        controller->setPacksDirectory(QDir(game.root()).relativeFilePath(game.packsDirectory()));
        controller->setReplayPath(QFileInfo(game.replayPath()).fileName());
        controller->extractReplayInputs();
        // The outcome is kept and checked only after the working directory is restored, since a
        // failing QVERIFY returns from the test at once.
        const bool finished = waitForExtraction(*controller);
        QDir::setCurrent(working);
        QVERIFY(finished);
        QCOMPARE(controller->replayInputStatusText(), QStringLiteral("Replay inputs extracted"));
    }

    void aFailureLeavesTheScriptAlone()
    {
        QTemporaryDir folder;
        const QString broken = writeFile(folder, "Broken.Replay.Gbx", "no replay at all");
        const auto controller = makeController();
        controller->setPacksDirectory(AppSearchGame::get().packsDirectory());
        controller->setReplayPath(broken);
        controller->setBaseInputScript("0.00 press up");
        controller->extractReplayInputs();
        QVERIFY(waitForExtraction(*controller));
        QVERIFY2(controller->replayInputStatusText().startsWith("Input extraction failed: loading replay failed"),
                 qPrintable(controller->replayInputStatusText()));
        QCOMPARE(controller->baseInputScript(), QStringLiteral("0.00 press up"));
        // The only step to undo is the script set by hand; with that gone nothing is left, so the
        // failed extraction added none.
        QVERIFY(controller->undoBaseInputScript());
        QVERIFY(!controller->canUndoBaseInputScript());
    }

    void eachFailedStepNamesItself()
    {
        const AppSearchGame& game = AppSearchGame::get();
        QTemporaryDir folder;
        // Each case spoils one step and leaves the earlier ones in order, so the prefix of the
        // message tells which step failed.
        QCOMPARE(extractionError(folder.filePath("missing"), game.replayPath()),
                 std::string("opening Packs directory failed: installed pack directory could not be resolved safely"));
        QCOMPARE(extractionError(game.packsDirectory(), folder.filePath("missing.Replay.Gbx")),
                 std::string("reading replay failed: could not open replay file"));
        QCOMPARE(extractionError(game.packsDirectory(), writeFile(folder, "Empty.Replay.Gbx", QByteArray())),
                 std::string("reading replay failed: invalid replay file length"));
        // The lambda returns an empty array if the replay cannot be opened, and the check below
        // catches that. QVERIFY cannot stand inside it, because it returns without a value.
        const QByteArray truncated = [&] {
            QFile replay(game.replayPath());
            return replay.open(QIODevice::ReadOnly) ? replay.read(replay.size() / 2) : QByteArray();
        }();
        QVERIFY(!truncated.isEmpty());
        const std::string error = extractionError(game.packsDirectory(), writeFile(folder, "Half.Replay.Gbx", truncated));
        // Only the start is compared, since the rest of the message depends on where the decoder
        // gives up in the half file.
        QVERIFY2(error.rfind("loading replay failed", 0) == 0, error.c_str());
    }

    void nothingStartsWithoutAReplay()
    {
        const auto controller = makeController();
        controller->setPacksDirectory(AppSearchGame::get().packsDirectory());
        // The test's fresh settings hold no replay path, and the packs directory is set before
        // recording starts, so a recorded name could only come from the refused request.
        SignalRecorder recorder(*controller);
        controller->extractReplayInputs();
        QCOMPARE(recorder.names, QStringList());
        QCOMPARE(controller->replayInputStatusText(), QString());
    }
};

QUENWICK_APP_TEST(ReplayInputExtractionTest)

}  // namespace replay_input_extraction_test

#include "ReplayInputExtractionTest.moc"
