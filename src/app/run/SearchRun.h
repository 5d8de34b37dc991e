#pragma once

#include "app/results/SearchResultRecords.h"
#include "app/worker/SearchWorker.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <cstdint>

namespace quenwick::app {

// One search at a time on a thread of its own, from its start to the end of
// its thread: whether it runs or stops, its progress, live figures and the
// texts of its best result. Each change is signalled as it happens; the
// status lines it reports are the owner's to show. GUI thread only.
class SearchRun final : public QObject {
    Q_OBJECT

public:
    explicit SearchRun(QObject* parent = nullptr);
    ~SearchRun() override;

    bool running() const { return running_; }
    bool stopping() const { return stopping_; }
    bool progressIndeterminate() const { return progressIndeterminate_; }
    double progressValue() const { return progressValue_; }
    bool liveMetricsVisible() const { return liveMetricsVisible_; }
    const QString& iterationCountText() const { return iterationCountText_; }
    const QString& throughputText() const { return throughputText_; }
    const QString& elapsedText() const { return elapsedText_; }
    const QString& resultText() const { return resultText_; }
    const QString& bestInputsText() const { return bestInputsText_; }
    // The last successful search's result; released at each start.
    SearchCompletionPtr lastCompletion() const { return lastCompletion_; }

    // Clears what the last search showed and runs this one; ignored while
    // one runs.
    void start(const SearchRequest& request);
    // Asks the search to end: a start-up is aborted at once, iterations end
    // after the current one. Ignored when none runs or one already stops.
    void stop();
    // Teardown: asks the search to end and waits for its thread.
    void shutDown();

signals:
    void runningChanged();
    void stoppingChanged();
    void progressChanged();
    void metricsChanged();
    void resultChanged();
    void statusReported(const QString& status);
    // The device found a batch size of its own.
    void cudaBatchSizeReported(std::uint32_t batchSize);
    void searchImprovement(quenwick::app::SearchImprovementPtr improvement);
    void searchCompleted(quenwick::app::SearchCompletionPtr completion);

private:
    void connectWorker(SearchWorker* worker, QThread* thread);
    void setRunning(bool value);
    void setStopping(bool value);
    void setLiveMetrics(const QString& iterationCount, const QString& throughput, const QString& elapsed,
                        bool visible);
    void setProgress(bool indeterminate, double value);
    void setResultTexts(const QString& summary, const QString& inputsText);
    void onStageChanged(const QString& status, bool indeterminate);
    void onProgressChanged(double value, const QString& status);
    void onSucceeded(const SearchCompletionPtr& completion);
    void onCancelled();
    void onFailed(const QString& message);
    void onThreadFinished(QThread* thread);

    QString iterationCountText_;
    QString throughputText_;
    QString elapsedText_;
    QString resultText_;
    QString bestInputsText_;
    bool liveMetricsVisible_ = false;
    bool running_ = false;
    bool stopping_ = false;
    bool progressIndeterminate_ = false;
    double progressValue_ = 0.0;
    QPointer<QThread> thread_;
    SharedFlag stopRequested_;
    SharedFlag startupAbortRequested_;
    SharedPhase iterationPhase_;
    SearchCompletionPtr lastCompletion_;
    std::uint64_t searchCounter_ = 0;
};

}  // namespace quenwick::app
