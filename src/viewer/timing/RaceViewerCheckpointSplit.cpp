/*
 * Turns a run's frames into its list of checkpoint and finish passages, handing each frame in
 * order to the append step with the largest checkpoint count handled before it.
 */
#include "viewer/timing/RaceViewerCheckpointSplit.h"

#include <algorithm>

namespace quenwick::viewer {

void AppendCheckpointSplits(RaceViewerCheckpointSplits& splits, std::uint32_t handledCheckpoints,
                            const RaceViewerFrame& frame)
{
    // 64-bit counter: a count of 2^32 - 1 must not wrap the loop.
    for (std::uint64_t index = std::uint64_t{handledCheckpoints} + 1; index <= frame.checkpointsCollected; ++index) {
        // A count that jumps from 2 to 4 within one frame gives splits 3 and 4, both with that
        // frame's time.
        splits.push_back({static_cast<std::uint32_t>(index), frame.timeMs, false, frame.timeMs});
    }
    if (!frame.raceCompleted) {
        return;
    }
    // Later frames may still be marked completed, so the list itself is searched to keep the
    // finish single.
    const bool finishListed =
        std::any_of(splits.begin(), splits.end(), [](const RaceViewerCheckpointSplit& split) { return split.isFinish; });
    if (finishListed) {
        return;
    }
    const std::int64_t finishTime = frame.finishTimeMs ? std::int64_t{*frame.finishTimeMs} : frame.timeMs;
    splits.push_back({0, finishTime, true, frame.timeMs});
}

RaceViewerCheckpointSplits CheckpointSplitsOf(const RaceViewerFrames& frames)
{
    RaceViewerCheckpointSplits splits;
    std::uint32_t handled = 0;
    for (const RaceViewerFrame& frame : frames) {
        AppendCheckpointSplits(splits, handled, frame);
        handled = std::max(handled, frame.checkpointsCollected);
    }
    return splits;
}

}  // namespace quenwick::viewer
