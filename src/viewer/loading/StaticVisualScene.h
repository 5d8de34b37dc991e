#pragma once

#include "viewer/loading/RaceViewerSceneLoadResult.h"

#include "vantorel/experimental/PhysicsSandboxRenderScene.h"

namespace quenwick::viewer {

// The drawn side of a load, run on the load's worker thread after the
// collision surface: the render scene's statistics, and where its static
// visual batches, their materials and the ray-tracing buffers go. Until the
// batches are built the result holds none, and the viewer draws the
// collision surface with the collision bounds.
void BuildStaticVisualScene(const vantorel::experimental::PhysicsSandboxRenderScene& scene,
                            RaceViewerSceneLoadResult& result);

}  // namespace quenwick::viewer
