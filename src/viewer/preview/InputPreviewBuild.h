#pragma once

#include "viewer/geometry/ViewerGeometry.h"
#include "viewer/runs/ManualDriveRuntime.h"
#include "viewer/runs/PhysicsBackend.h"
#include "viewer/runs/RaceViewerFrame.h"

#include "vantorel/experimental/PhysicsSandboxInputs.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace quenwick::viewer {

// What one preview or rebuild simulated.
struct RaceViewerInputPreviewResult {
    // Empty when the build succeeded, was interrupted or had no script.
    QString error;
    // The simulation cache the build used or made, for the next build.
    std::shared_ptr<ManualDriveRuntime> runtime;
    // One per tick from the race start; empty after a failure or interruption.
    RaceViewerFrames frames;
    vantorel::experimental::PhysicsSandboxInputEvents inputs;
    ViewerGeometryBuffers path;
    bool interrupted = false;
};

// One stored run to simulate again.
struct StoredRunRebuildJob {
    QString runId;
    QString label;
    QString script;
    PhysicsBackend backend = PhysicsBackend::Reference;
    std::shared_ptr<ManualDriveRuntime> runtime;
};

struct StoredRunRebuildResult {
    QString runId;
    QString label;
    RaceViewerInputPreviewResult result;
};
using StoredRunRebuildResults = std::vector<StoredRunRebuildResult>;

// Simulates the script on the loaded map to the horizon and builds its tube.
// A runtime from an earlier build is reused: the simulation restarts from
// its last saved state before the first changed input, so an edit costs a
// restore and the ticks after it, never a reload. Polls the thread's
// interruption request. Never throws.
RaceViewerInputPreviewResult BuildInputPreview(const QString& packsDirectory, const QString& replayPath,
                                               PhysicsBackend backend, std::uint32_t horizonMs, const QString& script,
                                               float pathHalfWidth, std::shared_ptr<ManualDriveRuntime> runtime);

bool CurrentThreadInterrupted();

// Trajectory entries by their "kind".
bool IsPreviewTrajectory(const QVariant& entry);
bool IsImprovementTrajectory(const QVariant& entry);

}  // namespace quenwick::viewer
