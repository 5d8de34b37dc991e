/*
 * Feeds the states a debugger session reports into one run of the run list and keeps selection,
 * timeline and playback in step. A state goes through FrameFromDebuggerState and then
 * TakeDebuggerFrame, and selection and span change only after both accept it. The debugger, list
 * and clock are held by reference, so they must outlive this object.
 */
#include "viewer/runs/DebuggerRun.h"

#include "viewer/runs/DebuggerStateFrame.h"

#include <algorithm>
#include <utility>

namespace quenwick::viewer {

const QString DebuggerRun::RunId = QStringLiteral("debug");
const QString DebuggerRun::RunLabel = QStringLiteral("Reference source");

DebuggerRun::DebuggerRun(SimulationDebuggerModel& debugger, RaceViewerRunList& runs, PlaybackClock& playback)
    : debugger_(debugger), runs_(runs), playback_(playback)
{
}

bool DebuggerRun::emptySeededRun()
{
    if (runs_.selectedId() != RunId) {
        return false;
    }
    runs_.find(RunId)->frames.clear();
    playback_.setSpan(0, 0);
    return true;
}

DebuggerFrameIntake DebuggerRun::take(const QVariantMap& state)
{
    DebuggerFrameIntake intake;
    const std::optional<DebuggerStateFrame> reported = FrameFromDebuggerState(state);
    if (!reported) {
        intake.refusal = QStringLiteral("Native debugger returned an invalid car pose.");
        return intake;
    }
    RaceViewerRun* run = runs_.find(RunId);
    intake.runCreated = run == nullptr;
    if (intake.runCreated) {
        RaceViewerRun fresh;
        fresh.id = RunId;
        fresh.label = RunLabel;
        // The pointer into the list's vector stays valid below, as nothing is added or removed
        // after this append.
        run = &runs_.append(std::move(fresh));
    }
    // A fresh run has no frame to be out of order with.
    if (!TakeDebuggerFrame(*run, reported->frame)) {
        intake.refusal = QStringLiteral("Native debugger returned a non-monotonic simulation frame.");
        return intake;
    }
    // Compared before select(), which would make the two ids equal.
    intake.selectionMoved = runs_.selectedId() != RunId;
    runs_.select(RunId);
    const std::int64_t newest = run->frames.back().timeMs;
    // A horizon behind the newest frame is raised to it: 0 with a newest frame at 1500 spans
    // (1500, 1500).
    playback_.setSpan(std::max(reported->horizonMs, newest), newest);
    return intake;
}

bool DebuggerRun::followSession()
{
    if (debugger_.active()) {
        return playback_.follow(debugger_.running());
    }
    // The session's run stops with the session; a stopped playback has no timer.
    return runs_.selectedId() == RunId && playback_.stop();
}

}  // namespace quenwick::viewer
