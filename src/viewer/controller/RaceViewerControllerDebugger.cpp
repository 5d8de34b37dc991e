// The reference debugger's session as the run "debug", as the viewer shows
// it: its start and stop, the states it reports, and what they tell.
#include "viewer/controller/RaceViewerController.h"

#include "viewer/runs/ManualDriveRuntime.h"

namespace quenwick::viewer {

// Seeds the run "debug" with one frame from the drive runtime's current view, then starts the
// session. Returns false with a message if no map is ready or no debugger is available.
bool RaceViewerController::startSimulationDebugger()
{
    if (!loaded_ || loading_ || !manual_.runtime() || !simulationDebugger_.available()) {
        setStatusText(QStringLiteral("Load a map before starting native source debugging."));
        return false;
    }
    haltPlayback();
    // The drive has to end first: while it is on, setSelectedRunId() and play() refuse to act.
    if (manual_.driving()) {
        stopManualDrive();
    }
    addOrReplaceRun(DebuggerRun::RunId, DebuggerRun::RunLabel, {FrameFromStateView(manual_.runtime()->view)}, {},
                    true, nullptr);
    if (debuggerRun_.emptySeededRun()) {
        updatePoses();
        emit timelineChanged();
        emit timeChanged();
    }
    const bool started =
        simulationDebugger_.start(loadedPacksDirectory_, loadedReplayPath_, simulationHorizonMs_, previewInputScript_);
    // The session's own text is shown whether or not it started, so a failed start tells its
    // reason there.
    setStatusText(simulationDebugger_.statusText());
    return started;
}

void RaceViewerController::stopSimulationDebugger()
{
    if (!simulationDebugger_.active()) {
        return;
    }
    // Pauses the still active session and announces the halt before stop() ends it.
    haltPlayback();
    simulationDebugger_.stop();
    setStatusText(QStringLiteral("Native source debugging stopped"));
}

void RaceViewerController::consumeDebuggerFrame(const QVariantMap& state)
{
    const DebuggerFrameIntake intake = debuggerRun_.take(state);
    // A refused state pauses the session and leaves before any pose or timeline signal.
    if (intake.refusal) {
        setStatusText(*intake.refusal);
        simulationDebugger_.pause();
        return;
    }
    // A new run is announced before its selection, so listeners can find it in the list.
    if (intake.runCreated) {
        emit runsChanged();
    }
    if (intake.selectionMoved) {
        emit selectedRunChanged();
    }
    updatePoses();
    setStatusText(simulationDebugger_.statusText());
    emit timelineChanged();
    emit timeChanged();
}

void RaceViewerController::followDebuggerState()
{
    if (debuggerRun_.followSession()) {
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
