#pragma once

#include "app/results/SearchResultRecords.h"
#include "search/records/SearchRequest.h"
#include "search/records/SearchRunControl.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>

namespace quenwick::app {

using SharedFlag = std::shared_ptr<std::atomic<bool>>;
using SharedPhase = std::shared_ptr<std::atomic<SearchIterationPhase>>;

// Moves the phase from Startup to StartupAborted; true when it was Startup,
// so the stop aborted the start-up rather than the iterations.
bool TryAbortSearchStartup(std::atomic<SearchIterationPhase>& phase);

// One search on its own thread: `run` calls the search engine and turns its
// reports into signals. The engine reports from its own threads too, so
// every receiver should be queued onto its thread.
class SearchWorker final : public QObject {
    Q_OBJECT

public:
    SearchWorker(SearchRequest request, std::uint64_t searchId, SharedFlag stopRequested,
                 SharedFlag startupAbortRequested, SharedPhase iterationPhase);

public slots:
    // Ends with exactly one of succeeded, cancelled or failed, then finished.
    void run();

signals:
    void stageChanged(const QString& status, bool indeterminate);
    void progressChanged(double value, const QString& status);
    void metricsChanged(const QString& iterationCountText, const QString& throughputText,
                        const QString& elapsedText);
    void cudaBatchSizeChanged(std::uint32_t batchSize);
    void bestChanged(const QString& summary, const QString& inputsText);
    void improvementFound(quenwick::app::SearchImprovementPtr improvement);
    void succeeded(quenwick::app::SearchCompletionPtr completion);
    void cancelled();
    void failed(const QString& message);
    void finished();

private:
    SearchRunControl makeRunControl(const std::shared_ptr<std::atomic<std::uint64_t>>& improvementCounter);
    SearchCompletionPtr makeCompletion(SearchResult&& result) const;

    SearchRequest request_;
    std::uint64_t searchId_;
    SharedFlag stopRequested_;
    SharedFlag startupAbortRequested_;
    SharedPhase iterationPhase_;
};

}  // namespace quenwick::app
