#pragma once

#include "viewer/debugger/SimulationDebuggerModel.h"
#include "viewer/playback/PlaybackClock.h"
#include "viewer/runs/RaceViewerRunList.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace quenwick::viewer {

// What a state the debugger reported did to its run.
struct DebuggerFrameIntake {
    // Why the state was refused; the session should then pause.
    std::optional<QString> refusal;
    bool runCreated = false;
    bool selectionMoved = false;
};

// The reference debugger's session seen as a run of the viewer: the run
// exists and is selected from the start, shows only what the session
// reports, and playback follows the session's stepping.
class DebuggerRun {
public:
    static const QString RunId;
    static const QString RunLabel;

    DebuggerRun(SimulationDebuggerModel& debugger, RaceViewerRunList& runs, PlaybackClock& playback);

    // Empties the run just seeded to make it exist and be selected; true when
    // it is the one selected, whose timeline then changed.
    bool emptySeededRun();
    // Takes the state into the run, selects it and spans the timeline to
    // the session's horizon; a refused state changes nothing.
    DebuggerFrameIntake take(const QVariantMap& state);
    // Playback after the session's state changed; true when playback changed.
    bool followSession();

private:
    SimulationDebuggerModel& debugger_;
    RaceViewerRunList& runs_;
    PlaybackClock& playback_;
};

}  // namespace quenwick::viewer
