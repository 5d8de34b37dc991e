#pragma once

#include "viewer/runs/PhysicsBackend.h"
#include "viewer/runs/RaceViewerFrame.h"
#include "viewer/timing/RaceViewerCheckpointSplit.h"

#include "vantorel/experimental/PhysicsSandboxInputs.h"

#include <QtCore/QString>
#include <QtGui/QQuaternion>
#include <QtGui/QVector3D>

#include <cstdint>
#include <memory>

namespace quenwick::viewer {

// The live simulation of a loaded map; the input preview caches one per run.
class ManualDriveRuntime;

// One run the viewer shows: its ticks, the inputs that made them, and the
// pose playback last gave it.
struct RaceViewerRun {
    QString id;
    QString label;
    RaceViewerFrames frames;
    vantorel::experimental::PhysicsSandboxInputEvents inputs;
    QVector3D position;
    QQuaternion rotation;
    RaceViewerCheckpointSplits checkpointSplits;
    std::shared_ptr<ManualDriveRuntime> runtime;
};

// A finished search's best run whose map is not loaded yet.
struct RaceViewerPendingBestRun {
    QString packsDirectory;
    QString replayPath;
    PhysicsBackend backend = PhysicsBackend::OptimizedCpu;
    RaceViewerFrames frames;
    vantorel::experimental::PhysicsSandboxInputEvents inputs;
};

// A search improvement whose map is not loaded yet.
struct RaceViewerPendingImprovement {
    QString packsDirectory;
    QString replayPath;
    PhysicsBackend backend = PhysicsBackend::OptimizedCpu;
    std::uint64_t searchId = 0;
    std::uint64_t improvementNumber = 0;
    RaceViewerFrames frames;
};

}  // namespace quenwick::viewer
