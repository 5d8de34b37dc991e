/*
 * Runs one search on the calling thread and turns the engine's callbacks into Qt signals. run
 * builds a SearchRunControl full of closures, hands it to RunSearch and reports how the call
 * ended. The stop flag, the start-up abort flag and the phase are atomics shared with the worker's
 * creator. TryAbortSearchStartup and enterIterationPhase both try to move the phase out of
 * Startup, and the compare-exchange lets only one of them win. The throughput window and the
 * cached inputs text are shared between callbacks under one mutex.
 */
#include "app/worker/SearchWorker.h"

#include "app/controller/SimulationBackendChoice.h"
#include "app/text/CompactNumber.h"
#include "app/worker/SearchReportTexts.h"
#include "app/worker/ThroughputWindow.h"
#include "inputs/script/DebuggerInputScript.h"
#include "search/driver/RunSearch.h"
#include "search/records/SearchCancelled.h"

#include <exception>
#include <mutex>
#include <optional>

namespace quenwick::app {

namespace search_worker_detail {

// Which best run a live update reports: the engine may report one run again
// once its timeline was sampled.
struct BestRunIdentity {
    bool fromIteration = false;
    std::optional<std::uint64_t> iterationIndex;

    // Both fields count: a baseline and an iteration without an index differ only in the flag.
    bool operator==(const BestRunIdentity&) const = default;
};

// The state of one run's reports. The engine's callbacks may come from
// several threads, so a lock keeps the window and the cache whole.
struct RunReports {
    std::mutex mutex;
    ThroughputWindow throughput;
    // The script of the newest best run, kept so that a repeated report of that run need not
    // format it again.
    QString bestInputsText;
    std::optional<BestRunIdentity> bestIdentity;
};

QString utf8Text(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A GPU search's completion and its re-simulated improvements are runs of
// the CPU reference.
QString completionBackendId(SearchBackend backend)
{
    return backend == SearchBackend::Cuda ? simulationBackendId(SearchBackend::Reference) : simulationBackendId(backend);
}

}  // namespace search_worker_detail

bool TryAbortSearchStartup(std::atomic<SearchIterationPhase>& phase)
{
    // The exchange overwrites this with the phase it found when it fails, hence a local. The
    // strong form is needed because a weak one may fail even while the phase is still Startup.
    SearchIterationPhase expected = SearchIterationPhase::Startup;
    return phase.compare_exchange_strong(expected, SearchIterationPhase::StartupAborted);
}

SearchWorker::SearchWorker(SearchRequest request, std::uint64_t searchId, SharedFlag stopRequested,
                           SharedFlag startupAbortRequested, SharedPhase iterationPhase)
    : request_(std::move(request)),
      searchId_(searchId),
      stopRequested_(std::move(stopRequested)),
      startupAbortRequested_(std::move(startupAbortRequested)),
      iterationPhase_(std::move(iterationPhase))
{
}

void SearchWorker::run()
{
    emit stageChanged(QStringLiteral("Preparing search..."), true);
    try {
        const auto improvementCounter = std::make_shared<std::atomic<std::uint64_t>>(0);
        const SearchRunControl control = makeRunControl(improvementCounter);
        SearchResult result = RunSearch(request_, &control);
        // The completion is built inside the try, so an exception while formatting the result also
        // ends in failed instead of leaving the thread's top.
        emit succeeded(makeCompletion(std::move(result)));
    } catch (const SearchCancelled&) {
        // This handler stands before the one for std::exception, so a cancellation is not told as
        // a failure even if its type derives from it.
        emit cancelled();
    } catch (const std::exception& error) {
        emit failed(QString::fromUtf8(error.what()));
    } catch (...) {
        // The worker thread's top: any other escape is told to the window as a failed run.
        emit failed(QStringLiteral("Unexpected search failure"));
    }
    emit finished();
}

// The closures that emit hold a plain `this`, so the worker must outlive the engine's use of the
// control. What they share among themselves is held by shared pointers and lives as long as the
// closures do.
SearchRunControl SearchWorker::makeRunControl(const std::shared_ptr<std::atomic<std::uint64_t>>& improvementCounter)
{
    const QString backendId = simulationBackendId(request_.backend);
    const bool cuda = request_.backend == SearchBackend::Cuda;
    const bool fastCuda = request_.cudaSessionSpecializationEnabled;
    const auto reports = std::make_shared<search_worker_detail::RunReports>();
    const QString packs = search_worker_detail::utf8Text(request_.packsDirectory);
    const QString replay = search_worker_detail::utf8Text(request_.replayPath);
    const std::uint64_t searchId = searchId_;

    const auto reportImprovement = [this, improvementCounter, packs, replay, searchId](const SearchLiveUpdate& update,
                                                                                     const QString& id) {
        // An update without frames makes no improvement record and uses up no number.
        if (update.timeline.empty()) {
            return;
        }
        auto improvement = std::make_shared<SearchImprovement>();
        improvement->searchId = searchId;
        // fetch_add returns the old value, so the first improvement is number 1. Being atomic, it
        // gives no number twice when several threads report.
        improvement->improvementNumber = improvementCounter->fetch_add(1) + 1;
        improvement->packsDirectory = packs;
        improvement->replayPath = replay;
        improvement->backendId = id;
        improvement->frames = update.timeline;
        emit improvementFound(std::move(improvement));
    };

    SearchRunControl control;
    // A prepared sandbox of the previous run on the same map saves its load.
    control.reuseCachedSandbox = true;
    control.stopRequested = [flag = stopRequested_] { return flag->load(); };
    control.cancelRequested = [flag = startupAbortRequested_] { return flag->load(); };
    control.progress = [this, backendId, cuda, fastCuda](const SearchProgress& progress) {
        if (progress.stage == SearchStage::SamplingBestRun) {
            // A total of 0 counts as done, which avoids the division by zero; 3 of 600 gives
            // 0.005.
            const double value = progress.total == 0 ? 1.0
                                                     : static_cast<double>(progress.completed) /
                                                           static_cast<double>(progress.total);
            emit progressChanged(value, SamplingProgressText(progress.completed, progress.total, cuda));
            return;
        }
        emit stageChanged(SearchStageText(progress.stage, backendId, fastCuda), true);
    };
    control.enterIterationPhase = [phase = iterationPhase_] {
        SearchIterationPhase expected = SearchIterationPhase::Startup;
        // After a failed exchange `expected` holds the phase that was found. A repeated call that
        // finds Iterating still gives true, while StartupAborted gives false.
        return phase->compare_exchange_strong(expected, SearchIterationPhase::Iterating) ||
               expected == SearchIterationPhase::Iterating;
    };
    control.statistics = [this, reports, stop = stopRequested_](const SearchStatisticsUpdate& statistics) {
        // The rate is copied out under the lock and the signal sent after it, so a directly
        // connected receiver does not run with the mutex held.
        double throughput = 0.0;
        {
            const std::lock_guard lock(reports->mutex);
            // A run asked to stop iterates no more while it winds down: the
            // rate it ran at stays on show instead of falling with the time.
            throughput = stop->load() ? reports->throughput.rate()
                                      : reports->throughput.update(statistics.iterationCount, statistics.elapsedNs);
        }
        emit metricsChanged(FormatCompactNumber(static_cast<double>(statistics.iterationCount)),
                            FormatCompactNumber(throughput), FormatElapsedSeconds(statistics.elapsedNs));
    };
    control.liveUpdate = [this, reports, reportImprovement, backendId](const SearchLiveUpdate& update) {
        QString inputsText;
        {
            const std::lock_guard lock(reports->mutex);
            const search_worker_detail::BestRunIdentity identity{update.fromIteration, update.iterationIndex};
            // Two reports of the same iteration format the script once; a new index, or a change
            // from baseline to iteration, formats it again. An empty cached text counts as not yet
            // filled.
            if (reports->bestInputsText.isEmpty() || reports->bestIdentity != identity) {
                reports->bestInputsText = QString::fromStdString(FormatDebuggerInputScript(update.inputs));
                reports->bestIdentity = identity;
            }
            inputsText = reports->bestInputsText;
        }
        reportImprovement(update, backendId);
        // The update is passed twice because it serves as both the best run and the run's counts.
        emit bestChanged(FormatSearchStatus(update, update, QStringLiteral("Current best")), inputsText);
    };
    if (cuda) {
        control.improvement = [reportImprovement](const SearchLiveUpdate& update) {
            // This shares the counter with the live updates, so the improvements of both callbacks
            // are numbered in one sequence.
            reportImprovement(update, simulationBackendId(SearchBackend::Reference));
        };
    }
    control.cudaBatchSizeChanged = [this](std::uint32_t batchSize) { emit cudaBatchSizeChanged(batchSize); };
    return control;
}

SearchCompletionPtr SearchWorker::makeCompletion(SearchResult&& result) const
{
    auto completion = std::make_shared<SearchCompletion>();
    completion->resultText = FormatSearchStatus(result, result, QStringLiteral("Best"));
    completion->bestInputsText = QString::fromStdString(FormatDebuggerInputScript(result.inputs));
    completion->packsDirectory = search_worker_detail::utf8Text(request_.packsDirectory);
    completion->replayPath = search_worker_detail::utf8Text(request_.replayPath);
    completion->backendId = search_worker_detail::completionBackendId(request_.backend);
    // The inputs and the timeline are moved out last, as the texts above are still made from the
    // result.
    completion->bestInputs = std::move(result.inputs);
    completion->frames = std::move(result.timeline);
    return completion;
}

}  // namespace quenwick::app
