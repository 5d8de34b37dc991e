#pragma once

#include "viewer/runs/RaceViewerFrame.h"

#include "vantorel/experimental/PhysicsSandbox.h"
#include "vantorel/experimental/PhysicsSandboxInputs.h"
#include "vantorel/experimental/PhysicsSandboxStateView.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quenwick::viewer {

// A state saved while a preview or rebuild simulated, to start the next one
// from there instead of from the race start.
struct ManualDriveCheckpoint {
    std::int64_t timeMs = 0;
    // Frames of that build up to and including the frame of `timeMs`.
    std::uint64_t frameCount = 0;
    vantorel::experimental::PhysicsSandboxState state;
};

// One loaded map in a sandbox: the live simulation manual drive steps, and
// the cache an input preview or a rebuild keeps between its builds. Always
// held by a shared pointer and used by one thread at a time.
class ManualDriveRuntime {
public:
    ManualDriveRuntime(vantorel::experimental::PhysicsSandbox loadedSandbox,
                       vantorel::experimental::PhysicsSandboxState raceStartState,
                       vantorel::experimental::PhysicsSandboxInputEvents scenarioInputs,
                       const vantorel::experimental::PhysicsSandboxStateView& loadedView, std::int32_t loadedHorizonMs)
        : sandbox(std::move(loadedSandbox)),
          initialState(std::move(raceStartState)),
          baseInputs(std::move(scenarioInputs)),
          view(loadedView),
          horizonMs(loadedHorizonMs)
    {
    }
    ManualDriveRuntime(const ManualDriveRuntime&) = delete;
    ManualDriveRuntime& operator=(const ManualDriveRuntime&) = delete;

    vantorel::experimental::PhysicsSandbox sandbox;
    // Right after loading, at the race start.
    vantorel::experimental::PhysicsSandboxState initialState;
    // The scenario's inputs without any driving event.
    vantorel::experimental::PhysicsSandboxInputEvents baseInputs;
    // Recorded since the drive last began or restarted.
    vantorel::experimental::PhysicsSandboxInputEvents manualInputs;
    // The latest state of `sandbox`.
    vantorel::experimental::PhysicsSandboxStateView view;
    vantorel::experimental::PhysicsSandboxInputEvents previousInputs;
    RaceViewerFrames frameCache;
    std::vector<ManualDriveCheckpoint> checkpoints;
    // Last applied to `sandbox`.
    std::int32_t horizonMs = 0;
};

}  // namespace quenwick::viewer
