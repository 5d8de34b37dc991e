/*
 * Runs a search worker on a fresh thread and mirrors its signals into the state the GUI reads.
 * start resets that state, creates the shared flags and phase and hands them to the worker;
 * connectWorker routes the worker's signals back, queued onto this object's thread. stop and
 * shutDown ask the worker to end through those shared atomics. A run counts as ended when its
 * thread has finished, not when a result arrives. The setters store a value before signalling it
 * and stay silent when nothing changed.
 */
#include "app/run/SearchRun.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace quenwick::app {

SearchRun::SearchRun(QObject* parent) : QObject(parent) {}

SearchRun::~SearchRun()
{
    // The thread is a child of this object, and Qt aborts the program when a running QThread is
    // destroyed, so it must have ended before the base destructor deletes it.
    shutDown();
}

void SearchRun::start(const SearchRequest& request)
{
    if (running_) {
        return;
    }
    setResultTexts(QString(), QString());
    setLiveMetrics(QString(), QString(), QString(), false);
    lastCompletion_.reset();
    setProgress(true, 0.0);
    emit statusReported(QStringLiteral("Starting search..."));
    setStopping(false);
    setRunning(true);

    // Each search gets new atomics, so a request made to an earlier worker cannot reach this one.
    stopRequested_ = std::make_shared<std::atomic<bool>>(false);
    startupAbortRequested_ = std::make_shared<std::atomic<bool>>(false);
    iterationPhase_ = std::make_shared<std::atomic<SearchIterationPhase>>(SearchIterationPhase::Startup);

    auto* thread = new QThread(this);
    ++searchCounter_;
    // The worker has no parent because Qt refuses to move an object with a parent to another
    // thread.
    auto* worker = new SearchWorker(request, searchCounter_, stopRequested_, startupAbortRequested_, iterationPhase_);
    worker->moveToThread(thread);
    thread_ = thread;
    connectWorker(worker, thread);
    thread->start(QThread::InheritPriority);
}

void SearchRun::connectWorker(SearchWorker* worker, QThread* thread)
{
    connect(thread, &QThread::started, worker, &SearchWorker::run);
    connect(worker, &SearchWorker::stageChanged, this, &SearchRun::onStageChanged);
    connect(worker, &SearchWorker::progressChanged, this, &SearchRun::onProgressChanged);
    connect(worker, &SearchWorker::metricsChanged, this,
            [this](const QString& iterations, const QString& throughput, const QString& elapsed) {
                setLiveMetrics(iterations, throughput, elapsed, true);
            });
    connect(worker, &SearchWorker::cudaBatchSizeChanged, this, &SearchRun::cudaBatchSizeReported);
    connect(worker, &SearchWorker::bestChanged, this, &SearchRun::setResultTexts);
    connect(worker, &SearchWorker::improvementFound, this, &SearchRun::searchImprovement);
    connect(worker, &SearchWorker::succeeded, this, &SearchRun::onSucceeded);
    connect(worker, &SearchWorker::cancelled, this, &SearchRun::onCancelled);
    connect(worker, &SearchWorker::failed, this, &SearchRun::onFailed);
    connect(worker, &SearchWorker::finished, thread, &QThread::quit);
    // The worker lives on the new thread, so its deletion is handled there, at the latest while
    // that thread finishes.
    connect(worker, &SearchWorker::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] { onThreadFinished(thread); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}

void SearchRun::stop()
{
    if (!running_ || stopping_ || !stopRequested_) {
        return;
    }
    setStopping(true);
    // The compare-exchange decides once whether this stop came during the
    // start-up or during the iterations.
    if (iterationPhase_ && startupAbortRequested_ && TryAbortSearchStartup(*iterationPhase_)) {
        startupAbortRequested_->store(true);
        emit statusReported(QStringLiteral("Aborting search startup..."));
    } else {
        stopRequested_->store(true);
        emit statusReported(QStringLiteral("Stopping after current iteration..."));
    }
}

void SearchRun::shutDown()
{
    // Both flags are set without consulting the phase, so the request covers start-up and
    // iterations alike.
    if (stopRequested_) {
        stopRequested_->store(true);
    }
    if (startupAbortRequested_) {
        startupAbortRequested_->store(true);
    }
    if (!thread_.isNull()) {
        // The thread object itself belongs to the GUI thread, so the worker's queued call to quit
        // could not be delivered while wait blocks here; quitting directly lets the event loop
        // end.
        thread_->quit();
        thread_->wait();
        thread_ = nullptr;
    }
}

void SearchRun::setRunning(bool value)
{
    if (running_ == value) {
        return;
    }
    running_ = value;
    emit runningChanged();
}

void SearchRun::setStopping(bool value)
{
    if (stopping_ == value) {
        return;
    }
    stopping_ = value;
    emit stoppingChanged();
}

void SearchRun::setLiveMetrics(const QString& iterationCount, const QString& throughput, const QString& elapsed,
                               bool visible)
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

void SearchRun::setProgress(bool indeterminate, double value)
{
    // A value of 1.2 is kept as 1.0; clamping before the comparison also keeps a repeated 1.2 from
    // signalling again.
    const double clamped = std::clamp(value, 0.0, 1.0);
    if (indeterminate == progressIndeterminate_ && clamped == progressValue_) {
        return;
    }
    progressIndeterminate_ = indeterminate;
    progressValue_ = clamped;
    emit progressChanged();
}

// Each text that changes is announced on its own.
void SearchRun::setResultTexts(const QString& summary, const QString& inputsText)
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

void SearchRun::onStageChanged(const QString& status, bool indeterminate)
{
    emit statusReported(status);
    setProgress(indeterminate, progressValue_);
}

void SearchRun::onProgressChanged(double value, const QString& status)
{
    emit statusReported(status);
    setProgress(false, value);
}

void SearchRun::onSucceeded(const SearchCompletionPtr& completion)
{
    // Stored first, so a slot of the signals below already finds it through lastCompletion().
    lastCompletion_ = completion;
    setResultTexts(completion->resultText, completion->bestInputsText);
    setProgress(false, 1.0);
    emit statusReported(QStringLiteral("Search complete"));
    emit searchCompleted(completion);
}

void SearchRun::onCancelled()
{
    emit statusReported(QStringLiteral("Search aborted"));
    setProgress(false, progressValue_);
}

void SearchRun::onFailed(const QString& message)
{
    // The message takes the place of the summary, while the best inputs reported so far stay.
    if (resultText_ != message) {
        resultText_ = message;
        emit resultChanged();
    }
    emit statusReported(QStringLiteral("Search failed"));
    setProgress(false, progressValue_);
}

void SearchRun::onThreadFinished(QThread* thread)
{
    // shutDown clears thread_, so a finish notice delivered after it is dropped here.
    if (thread != thread_.data()) {
        return;
    }
    thread_ = nullptr;
    stopRequested_.reset();
    startupAbortRequested_.reset();
    iterationPhase_.reset();
    // Stopping is cleared before running, and the thread and flags before both, so a slot of
    // runningChanged sees an idle object and may call start again.
    setStopping(false);
    setRunning(false);
}

}  // namespace quenwick::app
