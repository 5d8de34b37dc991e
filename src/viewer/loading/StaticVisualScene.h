#pragma once

#include "viewer/loading/RaceViewerSceneLoadResult.h"

#include "vantorel/experimental/PhysicsSandboxRenderScene.h"

namespace quenwick::viewer {

// The drawn side of a load, run on the load's worker thread after the
// collision surface: the static visual batches, their materials, the
// ray-tracing buffers and the render scene's counts. A map without visible
// visuals keeps the collision bounds as its scene's box.
void BuildStaticVisualScene(const vantorel::experimental::PhysicsSandboxRenderScene& scene,
                            RaceViewerSceneLoadResult& result);

}  // namespace quenwick::viewer
