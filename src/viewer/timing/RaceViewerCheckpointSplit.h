#pragma once

#include "viewer/runs/RaceViewerFrame.h"

#include <cstdint>
#include <vector>

namespace quenwick::viewer {

// One checkpoint or finish passage of a run.
struct RaceViewerCheckpointSplit {
    // Counted from 1 within the run; 0 for the finish.
    std::uint32_t index = 0;
    std::int64_t timeMs = 0;
    bool isFinish = false;
    // The time of the frame that reports it, from which it is shown: a
    // precise finish may lie after the run's last frame.
    std::int64_t frameTimeMs = 0;

    bool operator==(const RaceViewerCheckpointSplit&) const = default;
};

using RaceViewerCheckpointSplits = std::vector<RaceViewerCheckpointSplit>;

// Appends the passages this frame adds beyond the largest checkpoint count
// already handled, and the finish once.
void AppendCheckpointSplits(RaceViewerCheckpointSplits& splits, std::uint32_t handledCheckpoints,
                            const RaceViewerFrame& frame);

// The passages of a whole run. The handled count is a running maximum, so a
// count that falls back adds nothing until it passes the largest one seen.
RaceViewerCheckpointSplits CheckpointSplitsOf(const RaceViewerFrames& frames);

}  // namespace quenwick::viewer
