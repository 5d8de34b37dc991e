// The worker's protocol, run on the test's own thread: the first report is
// "Preparing search...", and a run ends with exactly one of succeeded,
// cancelled or failed, then finished.

#include "app/configuration/SearchConfigurationStore.h"
#include "app/validation/SearchRequestValidation.h"
#include "app/worker/SearchWorker.h"
#include "harness/AppSearchGame.h"
#include "harness/AppTestCase.h"

#include <QtCore/QStringList>
#include <QtTest/QTest>

namespace search_worker_test {

using namespace quenwick;
using namespace quenwick::app;
using namespace quenwick::test;

SearchRequest gameRequest(const QString& replayPath = AppSearchGame::get().replayPath())
{
    SearchRequestSettings settings;
    settings.packsDirectory = AppSearchGame::get().packsDirectory();
    settings.replayPath = replayPath;
    settings.simulationHorizonMs = QStringLiteral("6000");
    settings.baseInputScript = badlySteeredDrive();
    SearchConfigurationStore store;
    store.setModifierPassSetting(0, "minTimeMs", QString::number(kBadSteeringMs));
    store.setModifierPassSetting(0, "maxTimeMs", QString::number(kBadSteeringMs));
    SearchRequestValidation validation = ValidateSearchRequest(settings, store);
    return validation.request ? *validation.request : SearchRequest({}, {});
}

struct WorkerRun {
    QStringList reports;
    QString firstStage;
    QString failure;
    SearchCompletionPtr completion;
    std::uint64_t improvements = 0;
};

// Runs the worker to its end on this thread, the stop flag and the phase as given.
WorkerRun runWorker(SearchRequest request, bool stop, SearchIterationPhase phase)
{
    auto stopRequested = std::make_shared<std::atomic<bool>>(stop);
    auto startupAbort = std::make_shared<std::atomic<bool>>(phase == SearchIterationPhase::StartupAborted);
    auto iterationPhase = std::make_shared<std::atomic<SearchIterationPhase>>(phase);
    SearchWorker worker(std::move(request), 7, stopRequested, startupAbort, iterationPhase);
    WorkerRun run;
    QObject::connect(&worker, &SearchWorker::stageChanged, [&](const QString& status, bool) {
        if (run.firstStage.isEmpty()) {
            run.firstStage = status;
        }
    });
    QObject::connect(&worker, &SearchWorker::improvementFound, [&](const SearchImprovementPtr& improvement) {
        ++run.improvements;
        QCOMPARE(improvement->searchId, std::uint64_t{7});
        QCOMPARE(improvement->improvementNumber, run.improvements);
    });
    QObject::connect(&worker, &SearchWorker::succeeded, [&](const SearchCompletionPtr& completion) {
        run.reports.append("succeeded");
        run.completion = completion;
    });
    QObject::connect(&worker, &SearchWorker::cancelled, [&] { run.reports.append("cancelled"); });
    QObject::connect(&worker, &SearchWorker::failed, [&](const QString& message) {
        run.reports.append("failed");
        run.failure = message;
    });
    QObject::connect(&worker, &SearchWorker::finished, [&] { run.reports.append("finished"); });
    worker.run();
    return run;
}

class SearchWorkerTest : public AppTestCase {
    Q_OBJECT

private slots:
    void aStoppedRunEndsWithItsBest()
    {
        const WorkerRun run = runWorker(gameRequest(), true, SearchIterationPhase::Startup);
        QCOMPARE(run.firstStage, QStringLiteral("Preparing search..."));
        QCOMPARE(run.reports, (QStringList{"succeeded", "finished"}));
        QVERIFY(run.completion);
        QVERIFY(run.completion->resultText.startsWith("Best: "));
        QVERIFY(!run.completion->frames.empty());
        QCOMPARE(run.completion->backendId, QStringLiteral("reference"));
        QVERIFY(run.improvements >= 1);
    }

    void aStoppingRunKeepsTheRateItRanAt()
    {
        // Threads of its own: its coordinator still reports while they end.
        SearchRequest request = gameRequest();
        request.backend = SearchBackend::MultiThreadedCpu;
        request.concurrency = 2;
        auto stopRequested = std::make_shared<std::atomic<bool>>(false);
        SearchWorker worker(std::move(request), 1, stopRequested, std::make_shared<std::atomic<bool>>(false),
                            std::make_shared<std::atomic<SearchIterationPhase>>(SearchIterationPhase::Startup));
        QStringList rates;
        qsizetype stoppedAfter = -1;
        QObject::connect(&worker, &SearchWorker::metricsChanged,
                         [&](const QString&, const QString& throughput, const QString&) {
                             rates.append(throughput);
                             if (stoppedAfter < 0 && throughput != QStringLiteral("0")) {
                                 stopRequested->store(true);
                                 stoppedAfter = rates.size();
                             }
                         });
        worker.run();
        QVERIFY(stoppedAfter > 0);
        for (qsizetype report = stoppedAfter; report < rates.size(); ++report) {
            QCOMPARE(rates[report], rates[stoppedAfter - 1]);
        }
    }

    void anAbortedStartUpIsCancelled()
    {
        const WorkerRun run = runWorker(gameRequest(), false, SearchIterationPhase::StartupAborted);
        QCOMPARE(run.reports, (QStringList{"cancelled", "finished"}));
        QVERIFY(!run.completion);
    }

    void aRunThatCannotLoadFails()
    {
        SearchRequest request = gameRequest();
        request.replayPath += ".missing";
        const WorkerRun run = runWorker(std::move(request), true, SearchIterationPhase::Startup);
        QCOMPARE(run.reports, (QStringList{"failed", "finished"}));
        QVERIFY2(run.failure.contains("failed"), qPrintable(run.failure));
    }
};

QUENWICK_APP_TEST(SearchWorkerTest)

}  // namespace search_worker_test

#include "SearchWorkerTest.moc"
