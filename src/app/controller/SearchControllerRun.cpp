// Starting and stopping a search; the run itself is the SearchRun's, whose
// changes the controller passes on as its own.

#include "app/controller/SearchController.h"

#include "app/settings/ApplicationSettings.h"

#include <QtCore/QRandomGenerator>

namespace quenwick::app {

// Signals the controller only repeats are joined signal to signal. The three that go to handlers
// need work first: a running change also moves editing and canStart, a status is dropped when
// unchanged, and a batch size is stored as a setting.
void SearchController::connectRun()
{
    connect(&run_, &SearchRun::runningChanged, this, &SearchController::onRunningChanged);
    connect(&run_, &SearchRun::stoppingChanged, this, &SearchController::stoppingChanged);
    connect(&run_, &SearchRun::progressChanged, this, &SearchController::progressChanged);
    connect(&run_, &SearchRun::metricsChanged, this, &SearchController::metricsChanged);
    connect(&run_, &SearchRun::resultChanged, this, &SearchController::resultChanged);
    connect(&run_, &SearchRun::statusReported, this, &SearchController::setStatusText);
    connect(&run_, &SearchRun::cudaBatchSizeReported, this, &SearchController::onCudaBatchSizeChanged);
    connect(&run_, &SearchRun::searchImprovement, this, &SearchController::searchImprovement);
    connect(&run_, &SearchRun::searchCompleted, this, &SearchController::searchCompleted);
}

void SearchController::startSearch()
{
    if (run_.running() || extractingReplayInputs_) {
        return;
    }
    // New seeds only for a request that passes; its events are read once,
    // with the seeds it runs with.
    if (plain_.randomizeSeedsOnStart()) {
        if (!SearchRequestProblem(requestSettings(), store_).isEmpty()) {
            refreshValidation();
            return;
        }
        if (store_.randomizeModifierSeeds(QRandomGenerator::system()->generate())) {
            emit modifierPassesChanged();
        }
    }
    // Validated here even after the check above, because the request has to be built from the
    // seeds just drawn.
    const SearchRequestValidation validation = validateSearchRequest();
    if (!validation.request) {
        refreshValidation();
        return;
    }
    run_.start(*validation.request);
}

void SearchController::stopSearch()
{
    run_.stop();
}

void SearchController::onRunningChanged()
{
    const bool running = run_.running();
    // Works out backwards whether a start was possible just before the change. If the run has just
    // begun, running was false, so only validation and extraction decided it; if it has just
    // ended, a start was barred and this is false. canStartChanged then fires only on a real
    // difference.
    const bool couldStart = validationPassed_ && running && !extractingReplayInputs_;
    targets_.setEditingEnabled(!running);
    emit runningChanged();
    emit replayInputStateChanged();
    if (canStart() != couldStart) {
        emit canStartChanged();
    }
}

void SearchController::onCudaBatchSizeChanged(std::uint32_t batchSize)
{
    // The run reports a number, but the setting is kept as text, so it passes through the same
    // setter as a typed value.
    if (!plain_.setCudaParallelSampleCount(QString::number(batchSize))) {
        return;
    }
    emit cudaParallelSampleCountChanged();
    refreshValidation();
}

}  // namespace quenwick::app
