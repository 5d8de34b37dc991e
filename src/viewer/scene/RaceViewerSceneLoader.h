#pragma once

#include "viewer/runs/PhysicsBackend.h"
#include "viewer/scene/RaceViewerSceneLoadResult.h"

#include <QtCore/QString>

#include <cstdint>

namespace quenwick::viewer {

// The body of a map-load worker thread: opens the Packs directory, loads
// the replay or challenge into a canonical sandbox of the backend with the
// horizon, and builds the collision geometry, map key, visual batches,
// ray-tracing buffers, race cameras and manual-drive runtime of its map.
// Never throws and touches nothing but its arguments; a failure is the
// result's `error`. A load always runs to its end.
RaceViewerSceneLoadResult LoadRaceViewerScene(const QString& packsDirectory, const QString& replayPath,
                                              PhysicsBackend backend, std::int32_t simulationHorizonMs);

}  // namespace quenwick::viewer
