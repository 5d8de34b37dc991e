#pragma once

#include "viewer/loading/RaceViewerSceneLoadResult.h"
#include "viewer/runs/PhysicsBackend.h"

#include "vantorel/experimental/PhysicsSandboxInputs.h"
#include "vantorel/experimental/PhysicsSandboxOptions.h"

#include <QtCore/QString>

#include <cstdint>

namespace quenwick::viewer {

// The options of every sandbox the viewer makes: canonical timeline, 10 ms
// ticks, the game's 2.6 s countdown.
vantorel::experimental::PhysicsSandboxOptions ViewerSandboxOptions(PhysicsBackend backend, std::uint32_t horizonMs);

// The scenario's inputs without its driving and respawn events: what a
// manual drive or a script starts from.
vantorel::experimental::PhysicsSandboxInputEvents WithoutDrivingEvents(
    const vantorel::experimental::PhysicsSandboxInputEvents& events);

// Loads the map of a replay or challenge into a canonical sandbox and builds
// what the viewer draws and drives. Runs on any thread, uses only its
// arguments, never throws: a failure is the result's `error`.
RaceViewerSceneLoadResult LoadRaceViewerScene(const QString& packsDirectory, const QString& replayPath,
                                              PhysicsBackend backend, std::int32_t horizonMs);

}  // namespace quenwick::viewer
