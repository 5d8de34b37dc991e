// Whole searches through the controller on the synthetic installed game, the
// way the window runs them: start, reports, improvements, stop, and the
// outcomes of a run.

#include "harness/AppSearchGame.h"
#include "harness/AppTestCase.h"
#include "harness/ControllerFixture.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace search_controller_run_test {

using namespace quenwick;
using namespace quenwick::app;
using namespace quenwick::test;

// Drives whole searches on a SearchController and checks what a listener sees: the order of the
// change signals, the status texts, the improvement reports and the final state. The searches are
// set up by readyController(), whose settings pass validation, and a test that stops one calls
// waitUntilIdle() before it reads the outcome. Signal spies collect the reports while the Qt Test
// waits turn the event loop, so a report can be read only after a wait. The last test uses no
// controller and works directly on the atomic phase that settles whether a start-up can still be
// aborted.
constexpr int kRunTimeoutMs = 120000;

// Random steering over the bad instant only, against the velocity target.
std::unique_ptr<SearchController> readyController()
{
    const AppSearchGame& game = AppSearchGame::get();
    auto controller = makeController();
    controller->setPacksDirectory(game.packsDirectory());
    controller->setReplayPath(game.replayPath());
    controller->setBaseInputScript(badlySteeredDrive());
    // The same value at both ends narrows pass 0 to a single instant, kBadSteeringMs. Settings
    // travel as text, hence the conversion from the number.
    controller->setModifierPassSetting(0, "minTimeMs", QString::number(kBadSteeringMs));
    controller->setModifierPassSetting(0, "maxTimeMs", QString::number(kBadSteeringMs));
    return controller;
}

// Returns true at once for an idle controller: the spy sees only later signals, so waiting then
// would run into the timeout. Running is read again after the signal, so a runningChanged that
// does not mean the end gives false.
bool waitUntilIdle(SearchController& controller)
{
    if (!controller.running()) {
        return true;
    }
    QSignalSpy running(&controller, &SearchController::runningChanged);
    return running.wait(kRunTimeoutMs) && !controller.running();
}

// The baseline's sampled run comes first, during the start-up; the search's
// own improvements follow once it iterates.
bool waitForSearchImprovement(SearchController& controller, QSignalSpy& improvements)
{
    // The second wait starts only once the status has been seen, and each has its own limit, so a
    // call can take up to 240 s. The count covers everything the spy holds: a caller that reuses a
    // spy for another search must clear it first, or the old reports satisfy the wait. The status
    // text is the one the reference backend shows; the multi-threaded backend has another.
    return QTest::qWaitFor([&] { return controller.statusText() == QLatin1String("Searching..."); },
                           kRunTimeoutMs) &&
           QTest::qWaitFor([&] { return improvements.count() >= 2; }, kRunTimeoutMs);
}

// True takes all three target models, so one locked model is enough to make it false.
bool editingEnabled(SearchController& controller)
{
    return controller.cuboidTargets()->editingEnabled() && controller.customVolumeTargets()->editingEnabled() &&
           controller.poseTargets()->editingEnabled();
}

class SearchControllerRunTest : public AppTestCase {
    Q_OBJECT

private slots:
    // Follows one search from start to stop and then begins a second on the same controller, so it
    // also shows what a start resets and what carries over, such as the running search id.
    void aSearchImprovesAndAStopKeepsTheBest()
    {
        const auto controller = readyController();
        QVERIFY2(controller->canStart(), qPrintable(controller->validationMessage()));
        // Seeds are randomised on start by default, so the passes must differ from this copy once
        // the search has started.
        const QVariantList seedsBefore = controller->modifierPasses();
        QSignalSpy improvements(controller.get(), &SearchController::searchImprovement);
        QSignalSpy completions(controller.get(), &SearchController::searchCompleted);
        // Attached after the setup, so that the signals of readyController()'s setters stay out of
        // the recorded list.
        SignalRecorder recorder(*controller);

        controller->startSearch();
        // The whole list is compared, so both order and number count. No event loop has turned
        // since the start, which leaves only what startSearch() emits before it returns.
        QCOMPARE(recorder.names, (QStringList{"modifierPassesChanged", "progressChanged", "statusChanged",
                                              "runningChanged", "replayInputStateChanged", "canStartChanged"}));
        QVERIFY(controller->modifierPasses() != seedsBefore);
        QVERIFY(controller->running());
        QVERIFY(!controller->canStart());
        QVERIFY(!controller->canExtractReplayInputs());
        QVERIFY(!editingEnabled(*controller));
        QCOMPARE(controller->statusText(), QStringLiteral("Starting search..."));
        QVERIFY(controller->progressIndeterminate());
        // A second start while running is ignored.
        recorder.names.clear();
        controller->startSearch();
        QCOMPARE(recorder.names, QStringList());

        QVERIFY(waitForSearchImprovement(*controller, improvements));
        // The first index picks the emission, the second its argument. Improvement numbers count
        // the baseline, so the search's own first find is number 2.
        const auto baseline = improvements.at(0).at(0).value<SearchImprovementPtr>();
        const auto improvement = improvements.at(1).at(0).value<SearchImprovementPtr>();
        QCOMPARE(baseline->searchId, std::uint64_t{1});
        QCOMPARE(baseline->improvementNumber, std::uint64_t{1});
        QCOMPARE(improvement->searchId, std::uint64_t{1});
        QCOMPARE(improvement->improvementNumber, std::uint64_t{2});
        QCOMPARE(improvement->backendId, QStringLiteral("reference"));
        QCOMPARE(improvement->replayPath, QFileInfo(AppSearchGame::get().replayPath()).absoluteFilePath());
        QVERIFY(!improvement->frames.empty());
        // Live metrics need not be there when the second improvement arrives, so this polls
        // instead of checking once.
        QTRY_VERIFY_WITH_TIMEOUT(controller->liveMetricsVisible(), kRunTimeoutMs);
        QVERIFY(!controller->iterationCountText().isEmpty());
        QVERIFY(controller->resultText().startsWith("Current best: "));

        // A stop lets the current iteration finish: the controller reports stopping at once but
        // goes idle later. Asking again in between must emit nothing.
        controller->stopSearch();
        QVERIFY(controller->stopping());
        QCOMPARE(controller->statusText(), QStringLiteral("Stopping after current iteration..."));
        recorder.names.clear();
        controller->stopSearch();
        QCOMPARE(recorder.names, QStringList());

        QVERIFY(waitUntilIdle(*controller));
        QVERIFY(!controller->stopping());
        QVERIFY(editingEnabled(*controller));
        QVERIFY(controller->canStart());
        QCOMPARE(controller->statusText(), QStringLiteral("Search complete"));
        QVERIFY(!controller->progressIndeterminate());
        // Progress is indeterminate while the search runs and ends as a full, determinate bar,
        // even though the search was stopped by hand.
        QCOMPARE(controller->progressValue(), 1.0);
        QCOMPARE(completions.count(), 1);
        const SearchCompletionPtr completion = controller->lastCompletion();
        QVERIFY(completion);
        QCOMPARE(completions.at(0).at(0).value<SearchCompletionPtr>(), completion);
        // The stopped search's best is kept and shown.
        QVERIFY2(completion->resultText.startsWith("Best: Iteration #"), qPrintable(completion->resultText));
        QCOMPARE(controller->resultText(), completion->resultText);
        QCOMPARE(controller->bestInputsText(), completion->bestInputsText);
        QVERIFY(!completion->bestInputs.empty());
        QVERIFY(!completion->frames.empty());
        QVERIFY(completion->bestInputsText.contains("steer"));
        QCOMPARE(completion->backendId, QStringLiteral("reference"));

        // The next search is the second; its start clears the last result.
        controller->setRandomizeSeedsOnStart(false);
        // With randomising off, the start must leave the passes exactly as they are here, the
        // reverse of the first start above.
        const QVariantList seeds = controller->modifierPasses();
        // Without this the reports of the first search would satisfy the wait at once, and the
        // entry read below would carry id 1.
        improvements.clear();
        controller->startSearch();
        QCOMPARE(controller->modifierPasses(), seeds);
        QVERIFY(!controller->lastCompletion());
        QCOMPARE(controller->resultText(), QString());
        QVERIFY(waitForSearchImprovement(*controller, improvements));
        QCOMPARE(improvements.at(1).at(0).value<SearchImprovementPtr>()->searchId, std::uint64_t{2});
        controller->stopSearch();
        QVERIFY(waitUntilIdle(*controller));
    }

    // The window's own search path with its worker thread and eight search
    // workers: a start, a stop while it iterates, and a start again. Run
    // under the thread sanitizer by make test-tsan.
    void eightWorkersStartStopAndStartAgain()
    {
        const auto controller = readyController();
        controller->setSimulationBackendId(QStringLiteral("multi-threaded-cpu"));
        controller->setCpuWorkerCount(QStringLiteral("8"));
        QVERIFY2(controller->canStart(), qPrintable(controller->validationMessage()));
        QSignalSpy improvements(controller.get(), &SearchController::searchImprovement);
        // The loop counter doubles as the expected search id: the first start on a new controller
        // gets 1, the next one 2.
        for (std::uint64_t run = 1; run <= 2; ++run) {
            improvements.clear();
            controller->startSearch();
            QVERIFY(controller->running());
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return controller->statusText() == QLatin1String("Searching across optimized CPU workers...");
                },
                kRunTimeoutMs));
            QVERIFY(QTest::qWaitFor([&] { return improvements.count() >= 2; }, kRunTimeoutMs));
            // Reports keep arriving while the workers run, so the latest is checked; after the
            // clear above it must belong to this run.
            QCOMPARE(improvements.last().at(0).value<SearchImprovementPtr>()->searchId, run);
            QCOMPARE(improvements.last().at(0).value<SearchImprovementPtr>()->backendId,
                     QStringLiteral("multi-threaded-cpu"));
            controller->stopSearch();
            // The next pass of the loop needs an idle controller, because a start while one is
            // running is ignored.
            QVERIFY(waitUntilIdle(*controller));
            QCOMPARE(controller->statusText(), QStringLiteral("Search complete"));
            QVERIFY(controller->canStart());
        }
    }

    // An abort is not a completion: no searchCompleted, no result text and no last completion,
    // whereas a stop while iterating delivers all three.
    void aStopDuringStartUpAbortsIt()
    {
        const auto controller = readyController();
        QSignalSpy completions(controller.get(), &SearchController::searchCompleted);
        controller->startSearch();
        // Called straight after the start, while the search is still starting up, so the abort
        // path answers and not the one that finishes an iteration.
        controller->stopSearch();
        QCOMPARE(controller->statusText(), QStringLiteral("Aborting search startup..."));
        QVERIFY(waitUntilIdle(*controller));
        QCOMPARE(controller->statusText(), QStringLiteral("Search aborted"));
        QCOMPARE(controller->resultText(), QString());
        QCOMPARE(completions.count(), 0);
        QVERIFY(!controller->lastCompletion());
        QVERIFY(editingEnabled(*controller));
    }

    void anInvalidStartChangesNothingAndUsesNoId()
    {
        const auto controller = readyController();
        // A horizon of 6005 fails validation, 6000 passes. The refused start leaves the status at
        // Ready and emits nothing.
        controller->setSimulationHorizonMs("6005");
        SignalRecorder recorder(*controller);
        controller->startSearch();
        QCOMPARE(recorder.names, QStringList());
        QCOMPARE(controller->statusText(), QStringLiteral("Ready"));
        QVERIFY(!controller->running());

        controller->setSimulationHorizonMs("6000");
        QSignalSpy improvements(controller.get(), &SearchController::searchImprovement);
        controller->startSearch();
        QVERIFY(waitForSearchImprovement(*controller, improvements));
        // Had the refused start used up an id, this first real search would report 2.
        QCOMPARE(improvements.at(0).at(0).value<SearchImprovementPtr>()->searchId, std::uint64_t{1});
        controller->stopSearch();
        QVERIFY(waitUntilIdle(*controller));
    }

    void aFailedSearchShowsWhy()
    {
        QTemporaryDir folder;
        // The name has a replay's ending, which is enough for canStart(). The contents are only
        // found to be unreadable once the search runs, and that is the failure wanted here.
        QFile replay(folder.filePath("Broken.Replay.Gbx"));
        QVERIFY(replay.open(QIODevice::WriteOnly));
        replay.write("this is no replay");
        // Closing flushes QFile's buffer, so the text is on disk before the search opens the file.
        replay.close();
        const auto controller = readyController();
        controller->setReplayPath(replay.fileName());
        QVERIFY2(controller->canStart(), qPrintable(controller->validationMessage()));
        controller->startSearch();
        QVERIFY(waitUntilIdle(*controller));
        QCOMPARE(controller->statusText(), QStringLiteral("Search failed"));
        // A failure leaves its reason in the result text, where an abort leaves that text empty;
        // neither sets a last completion.
        QVERIFY2(controller->resultText().contains("failed"), qPrintable(controller->resultText()));
        QVERIFY(!controller->lastCompletion());
    }

    void closingDuringASearchWaitsForIt()
    {
        auto controller = readyController();
        QSignalSpy improvements(controller.get(), &SearchController::searchImprovement);
        controller->startSearch();
        QVERIFY(waitForSearchImprovement(*controller, improvements));
        // Destroys the controller in the middle of a search. Nothing is checked afterwards: the
        // test passes when the destructor returns and the process survives. The spy outlives its
        // sender, which Qt allows, as connections end with the sender.
        controller.reset();
    }

    // The abort succeeds only from Startup and moves the phase to StartupAborted, so a second try
    // fails. Once the phase is Iterating the call returns false and leaves it alone, which keeps
    // an abort from overriding a search already under way.
    void theStartUpAbortWinsOnlyBeforeTheFirstIteration()
    {
        std::atomic<SearchIterationPhase> phase{SearchIterationPhase::Startup};
        QVERIFY(TryAbortSearchStartup(phase));
        QCOMPARE(phase.load(), SearchIterationPhase::StartupAborted);
        QVERIFY(!TryAbortSearchStartup(phase));
        phase = SearchIterationPhase::Iterating;
        QVERIFY(!TryAbortSearchStartup(phase));
        QCOMPARE(phase.load(), SearchIterationPhase::Iterating);
    }
};

QUENWICK_APP_TEST(SearchControllerRunTest)

}  // namespace search_controller_run_test

#include "SearchControllerRunTest.moc"
