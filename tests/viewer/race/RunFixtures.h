#pragma once

#include "search/records/SearchTimelineSample.h"
#include "viewer/runs/RaceViewerFrame.h"

#include <cstdint>

namespace quenwick::test {

// A frame at a time and place, facing along the identity rotation.
viewer::RaceViewerFrame FrameAt(std::int64_t timeMs, float x, float y = 0.0f, float z = 0.0f);

// Frames every 10 ms from 0, the car moving along +x by `step` a tick and
// steering from -1 to 1 over the run.
viewer::RaceViewerFrames StraightRun(int frameCount, float step = 1.0f);

// The same run as the search samples it.
SearchTimeline StraightTimeline(int frameCount, float step = 1.0f);

}  // namespace quenwick::test
