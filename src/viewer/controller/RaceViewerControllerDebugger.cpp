// The reference debugger's session as the run "debug": its start and stop,
// the states it reports, and playback following its stepping.
#include "viewer/controller/RaceViewerController.h"

#include "viewer/runs/DebuggerStateFrame.h"
#include "viewer/runs/ManualDriveRuntime.h"

#include <algorithm>

namespace quenwick::viewer {

namespace race_viewer_controller_debugger_detail {

const QString DebugRunId = QStringLiteral("debug");
const QString DebugRunLabel = QStringLiteral("Reference source");

}  // namespace race_viewer_controller_debugger_detail

bool RaceViewerController::startSimulationDebugger()
{
    using namespace race_viewer_controller_debugger_detail;
    if (!loaded_ || loading_ || !manualDriveRuntime_ || !simulationDebugger_.available()) {
        setStatusText(QStringLiteral("Load a map before starting native source debugging."));
        return false;
    }
    haltPlayback();
    if (manualDriving_) {
        stopManualDrive();
    }
    // The seed frame makes the run exist and be selected; the session then
    // shows only what it reports from tick zero.
    addOrReplaceRun(DebugRunId, DebugRunLabel, {FrameFromStateView(manualDriveRuntime_->view)}, {}, true, nullptr);
    if (runs_.selectedId() == DebugRunId) {
        findRun(DebugRunId)->frames.clear();
        playback_.setSpan(0, 0);
        updatePoses();
        emit timelineChanged();
        emit timeChanged();
    }
    const bool started =
        simulationDebugger_.start(loadedPacksDirectory_, loadedReplayPath_, simulationHorizonMs_, previewInputScript_);
    setStatusText(simulationDebugger_.statusText());
    return started;
}

void RaceViewerController::stopSimulationDebugger()
{
    if (!simulationDebugger_.active()) {
        return;
    }
    haltPlayback();
    simulationDebugger_.stop();
    setStatusText(QStringLiteral("Native source debugging stopped"));
}

void RaceViewerController::consumeDebuggerFrame(const QVariantMap& state)
{
    using namespace race_viewer_controller_debugger_detail;
    const std::optional<DebuggerStateFrame> reported = FrameFromDebuggerState(state);
    if (!reported) {
        setStatusText(QStringLiteral("Native debugger returned an invalid car pose."));
        simulationDebugger_.pause();
        return;
    }
    const RaceViewerFrame& frame = reported->frame;

    RaceViewerRun* run = findRun(DebugRunId);
    const bool created = run == nullptr;
    if (created) {
        RaceViewerRun fresh;
        fresh.id = DebugRunId;
        fresh.label = DebugRunLabel;
        run = &runs_.append(std::move(fresh));
    }
    // A fresh run has no frame to be out of order with.
    if (!TakeDebuggerFrame(*run, frame)) {
        setStatusText(QStringLiteral("Native debugger returned a non-monotonic simulation frame."));
        simulationDebugger_.pause();
        return;
    }
    if (created) {
        emit runsChanged();
    }

    if (runs_.selectedId() != DebugRunId) {
        runs_.select(DebugRunId);
        emit selectedRunChanged();
    }
    const std::int64_t newest = run->frames.back().timeMs;
    playback_.setSpan(std::max(reported->horizonMs, newest), newest);
    updatePoses();
    setStatusText(simulationDebugger_.statusText());
    emit timelineChanged();
    emit timeChanged();
}

void RaceViewerController::followDebuggerState()
{
    bool changed = false;
    if (simulationDebugger_.active()) {
        changed = playback_.follow(simulationDebugger_.running());
    } else if (runs_.selectedId() == race_viewer_controller_debugger_detail::DebugRunId) {
        // The session's run stops with the session; a stopped playback has no timer.
        changed = playback_.stop();
    }
    if (changed) {
        emit playbackChanged();
    }
}

void RaceViewerController::finishDebuggerSession()
{
    if (playback_.follow(false)) {
        emit playbackChanged();
    }
    setStatusText(simulationDebugger_.statusText());
}

}  // namespace quenwick::viewer
