// The reference debugger's session as the run "debug": its start and stop,
// the states it reports, and playback following its stepping.
#include "viewer/controller/RaceViewerController.h"

#include "viewer/runs/DebuggerStateFrame.h"
#include "viewer/runs/ManualDriveRuntime.h"
#include "viewer/timing/RaceViewerCheckpointSplit.h"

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
    if (selectedRunId_ == DebugRunId) {
        findRun(DebugRunId)->frames.clear();
        durationMs_ = 0;
        timeMs_ = 0;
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
    if (!run) {
        RaceViewerRun created;
        created.id = DebugRunId;
        created.label = DebugRunLabel;
        created.frames = {frame};
        AppendCheckpointSplits(created.checkpointSplits, 0, frame);
        runs_.push_back(std::move(created));
        run = &runs_.back();
        emit runsChanged();
    } else if (!run->frames.empty() && run->frames.back().timeMs == frame.timeMs) {
        run->frames.back() = frame;
        run->checkpointSplits = CheckpointSplitsOf(run->frames);
    } else if (!run->frames.empty() && run->frames.back().timeMs > frame.timeMs) {
        setStatusText(QStringLiteral("Native debugger returned a non-monotonic simulation frame."));
        simulationDebugger_.pause();
        return;
    } else {
        const std::uint32_t handled = run->frames.empty() ? 0 : run->frames.back().checkpointsCollected;
        run->frames.push_back(frame);
        AppendCheckpointSplits(run->checkpointSplits, handled, frame);
    }

    if (selectedRunId_ != DebugRunId) {
        selectedRunId_ = DebugRunId;
        emit selectedRunChanged();
    }
    const std::int64_t newest = run->frames.back().timeMs;
    durationMs_ = std::max(reported->horizonMs, newest);
    timeMs_ = newest;
    updatePoses();
    setStatusText(simulationDebugger_.statusText());
    emit timelineChanged();
    emit timeChanged();
}

void RaceViewerController::followDebuggerState()
{
    bool playing = playing_;
    if (simulationDebugger_.active()) {
        playing = simulationDebugger_.running();
    } else if (selectedRunId_ == race_viewer_controller_debugger_detail::DebugRunId) {
        // The session's run stops with the session; a stopped playback has no timer.
        playbackTimer_.stop();
        playing = false;
    }
    if (playing != playing_) {
        playing_ = playing;
        emit playbackChanged();
    }
}

void RaceViewerController::finishDebuggerSession()
{
    if (playing_) {
        playing_ = false;
        emit playbackChanged();
    }
    setStatusText(simulationDebugger_.statusText());
}

}  // namespace quenwick::viewer
