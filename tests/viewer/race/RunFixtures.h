#pragma once

#include "search/records/SearchTimelineSample.h"
#include "viewer/controller/RaceViewerController.h"
#include "viewer/debugger/SimulationDebuggerTools.h"
#include "viewer/runs/RaceViewerFrame.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <cstdint>

namespace quenwick::test {

// A frame at a time and place, facing along the identity rotation.
viewer::RaceViewerFrame FrameAt(std::int64_t timeMs, float x, float y = 0.0f, float z = 0.0f);

// Frames every 10 ms from 0, the car moving along +x by `step` a tick and
// steering from -1 to 1 over the run.
viewer::RaceViewerFrames StraightRun(int frameCount, float step = 1.0f);

// The same run as the search samples it.
SearchTimeline StraightTimeline(int frameCount, float step = 1.0f);

// Tools the debugger finds nothing with: it reads no source tree and is
// never available.
viewer::SimulationDebuggerTools ToolsWithoutDebugger();

// A viewer whose debugger stays out of the way: reading the embedded source
// tree for every viewer would cost the suites most of their time.
class ViewerUnderTest : public viewer::RaceViewerController {
public:
    ViewerUnderTest() : RaceViewerController(ToolsWithoutDebugger(), nullptr) {}
};

// A readable Packs directory and readable files that are no replays: a
// search result of such a map starts a load that fails in the background,
// and its result waits meanwhile.
class UnloadableMapFiles {
public:
    UnloadableMapFiles();
    QString packsDirectory() const;
    // Creates the file on first use.
    QString replay(const QString& fileName) const;

private:
    QTemporaryDir directory_;
};

}  // namespace quenwick::test
