#pragma once

#include "viewer/controller/RaceViewerController.h"
#include "viewer/runs/PhysicsBackend.h"
#include "viewer/runs/RaceViewerFrame.h"

#include "vantorel/experimental/PhysicsSandboxInputs.h"

#include <QtCore/QString>

#include <cstdint>

namespace quenwick::test {

inline constexpr int kLoadTimeoutMs = 60000;

// The script of the synthetic game's turning drive.
QString TurningDriveScript();

// Loads the synthetic game's replay and waits until the viewer is idle.
bool LoadGameMap(viewer::RaceViewerController& viewer, const QString& backendId = QStringLiteral("reference"));

// The frames a fresh sandbox of the game's map gives for the inputs, from
// the race start to the horizon or the finish: what the viewer must match.
viewer::RaceViewerFrames LibraryFrames(const vantorel::experimental::PhysicsSandboxInputEvents& inputs,
                                       std::uint32_t horizonMs, viewer::PhysicsBackend backend);

// Empty when the frames agree bit for bit; else where and how they differ.
QString FrameDifference(const viewer::RaceViewerFrames& actual, const viewer::RaceViewerFrames& expected);

const viewer::RaceViewerRun* FindRun(const viewer::RaceViewerController& viewer, const QString& id);

}  // namespace quenwick::test
