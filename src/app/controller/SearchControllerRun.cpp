// Starting and stopping a search, and what the controller makes of the
// worker's reports.

#include "app/controller/SearchController.h"

#include "app/settings/ApplicationSettings.h"

#include <QtCore/QRandomGenerator>

#include <algorithm>

namespace quenwick::app {

void SearchController::startSearch()
{
    if (running_ || extractingReplayInputs_) {
        return;
    }
    SearchRequestValidation validation = validateSearchRequest();
    if (!validation.request) {
        refreshValidation();
        return;
    }
    if (randomizeSeedsOnStart_ && store_.randomizeModifierSeeds(QRandomGenerator::system()->generate())) {
        emit modifierPassesChanged();
        validation = validateSearchRequest();
        if (!validation.request) {
            refreshValidation();
            return;
        }
    }
    if (!resultText_.isEmpty()) {
        resultText_.clear();
        emit resultChanged();
    }
    if (!bestInputsText_.isEmpty()) {
        bestInputsText_.clear();
        emit resultChanged();
    }
    setLiveMetrics(QString(), QString(), QString(), false);
    lastCompletion_.reset();
    if (!progressIndeterminate_ || progressValue_ != 0.0) {
        progressIndeterminate_ = true;
        progressValue_ = 0.0;
        emit progressChanged();
    }
    if (statusText_ != QLatin1String("Starting search...")) {
        statusText_ = QStringLiteral("Starting search...");
        emit statusChanged();
    }
    if (stopping_) {
        stopping_ = false;
        emit stoppingChanged();
    }
    setRunning(true);

    stopRequested_ = std::make_shared<std::atomic<bool>>(false);
    startupAbortRequested_ = std::make_shared<std::atomic<bool>>(false);
    iterationPhase_ = std::make_shared<std::atomic<SearchIterationPhase>>(SearchIterationPhase::Startup);

    auto* thread = new QThread(this);
    ++searchCounter_;
    auto* worker = new SearchWorker(*validation.request, searchCounter_, stopRequested_, startupAbortRequested_,
                                    iterationPhase_);
    worker->moveToThread(thread);
    searchThread_ = thread;
    connectWorker(worker, thread);
    thread->start(QThread::InheritPriority);
}

void SearchController::connectWorker(SearchWorker* worker, QThread* thread)
{
    connect(thread, &QThread::started, worker, &SearchWorker::run);
    connect(worker, &SearchWorker::stageChanged, this, &SearchController::onStageChanged);
    connect(worker, &SearchWorker::progressChanged, this, &SearchController::onProgressChanged);
    connect(worker, &SearchWorker::metricsChanged, this,
            [this](const QString& iterations, const QString& throughput, const QString& elapsed) {
                setLiveMetrics(iterations, throughput, elapsed, true);
            });
    connect(worker, &SearchWorker::cudaBatchSizeChanged, this, &SearchController::onCudaBatchSizeChanged);
    connect(worker, &SearchWorker::bestChanged, this, &SearchController::onBestChanged);
    connect(worker, &SearchWorker::improvementFound, this, &SearchController::searchImprovement);
    connect(worker, &SearchWorker::succeeded, this, &SearchController::onSearchSucceeded);
    connect(worker, &SearchWorker::cancelled, this, &SearchController::onSearchCancelled);
    connect(worker, &SearchWorker::failed, this, &SearchController::onSearchFailed);
    connect(worker, &SearchWorker::finished, thread, &QThread::quit);
    connect(worker, &SearchWorker::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] { onSearchThreadFinished(thread); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}

void SearchController::stopSearch()
{
    if (!running_ || stopping_ || !stopRequested_) {
        return;
    }
    stopping_ = true;
    emit stoppingChanged();
    // The compare-exchange decides once whether this stop came during the
    // start-up or during the iterations.
    QString status;
    if (iterationPhase_ && startupAbortRequested_ && TryAbortSearchStartup(*iterationPhase_)) {
        startupAbortRequested_->store(true);
        status = QStringLiteral("Aborting search startup...");
    } else {
        stopRequested_->store(true);
        status = QStringLiteral("Stopping after current iteration...");
    }
    if (statusText_ != status) {
        statusText_ = status;
        emit statusChanged();
    }
}

void SearchController::setRunning(bool value)
{
    if (running_ == value) {
        return;
    }
    const bool couldStart = canStart();
    running_ = value;
    targets_.setEditingEnabled(!value);
    emit runningChanged();
    emit replayInputStateChanged();
    if (canStart() != couldStart) {
        emit canStartChanged();
    }
}

void SearchController::setLiveMetrics(const QString& iterationCount, const QString& throughput,
                                      const QString& elapsed, bool visible)
{
    if (iterationCount == iterationCountText_ && throughput == throughputText_ && elapsed == elapsedText_ &&
        visible == liveMetricsVisible_) {
        return;
    }
    iterationCountText_ = iterationCount;
    throughputText_ = throughput;
    elapsedText_ = elapsed;
    liveMetricsVisible_ = visible;
    emit metricsChanged();
}

void SearchController::setProgress(bool indeterminate, double value)
{
    const double clamped = std::clamp(value, 0.0, 1.0);
    if (indeterminate == progressIndeterminate_ && clamped == progressValue_) {
        return;
    }
    progressIndeterminate_ = indeterminate;
    progressValue_ = clamped;
    emit progressChanged();
}

void SearchController::onStageChanged(const QString& status, bool indeterminate)
{
    if (statusText_ != status) {
        statusText_ = status;
        emit statusChanged();
    }
    setProgress(indeterminate, progressValue_);
}

void SearchController::onProgressChanged(double value, const QString& status)
{
    if (statusText_ != status) {
        statusText_ = status;
        emit statusChanged();
    }
    setProgress(false, value);
}

void SearchController::onCudaBatchSizeChanged(std::uint32_t batchSize)
{
    const QString text = QString::number(batchSize);
    if (text == cudaParallelSampleCount_) {
        return;
    }
    cudaParallelSampleCount_ = text;
    writeSetting("backends/cuda/parallelSampleCount", text);
    emit cudaParallelSampleCountChanged();
    refreshValidation();
}

void SearchController::onBestChanged(const QString& summary, const QString& inputsText)
{
    if (resultText_ != summary) {
        resultText_ = summary;
        emit resultChanged();
    }
    if (bestInputsText_ != inputsText) {
        bestInputsText_ = inputsText;
        emit resultChanged();
    }
}

void SearchController::onSearchSucceeded(const SearchCompletionPtr& completion)
{
    lastCompletion_ = completion;
    onBestChanged(completion->resultText, completion->bestInputsText);
    setProgress(false, 1.0);
    if (statusText_ != QLatin1String("Search complete")) {
        statusText_ = QStringLiteral("Search complete");
        emit statusChanged();
    }
    emit searchCompleted(completion);
}

void SearchController::onSearchCancelled()
{
    if (statusText_ != QLatin1String("Search aborted")) {
        statusText_ = QStringLiteral("Search aborted");
        emit statusChanged();
    }
    setProgress(false, progressValue_);
}

void SearchController::onSearchFailed(const QString& message)
{
    if (resultText_ != message) {
        resultText_ = message;
        emit resultChanged();
    }
    if (statusText_ != QLatin1String("Search failed")) {
        statusText_ = QStringLiteral("Search failed");
        emit statusChanged();
    }
    setProgress(false, progressValue_);
}

void SearchController::onSearchThreadFinished(QThread* thread)
{
    if (thread != searchThread_.data()) {
        return;
    }
    searchThread_ = nullptr;
    stopRequested_.reset();
    startupAbortRequested_.reset();
    iterationPhase_.reset();
    if (stopping_) {
        stopping_ = false;
        emit stoppingChanged();
    }
    setRunning(false);
}

}  // namespace quenwick::app
