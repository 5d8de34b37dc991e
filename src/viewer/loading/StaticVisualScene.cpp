/*
 * Moves the visual scene built from the render scene into the load result and picks the box that
 * encloses what is drawn.
 */
#include "viewer/loading/StaticVisualScene.h"

#include "viewer/visual_scene/RaceViewerVisualScene.h"

#include <utility>

namespace quenwick::viewer {

void BuildStaticVisualScene(const vantorel::experimental::PhysicsSandboxRenderScene& scene,
                            RaceViewerSceneLoadResult& result)
{
    RaceViewerVisualScene visual = BuildRaceViewerVisualScene(scene);
    result.staticBatches = std::move(visual.staticBatches);
    result.rayTracingScene = std::move(visual.rayTracingScene);
    result.visualMaterials = std::move(visual.visualMaterials);
    result.visualBatches = std::move(visual.visualBatches);
    result.visualTriangleCount = visual.visualTriangleCount;
    result.sourceVisualObjectCount = visual.sourceVisualObjectCount;
    result.visualMeshCount = visual.visualMeshCount;
    result.materialCount = visual.materialCount;
    result.diagnosticCount = visual.diagnosticCount;
    // Without source visuals the box is the collision surface's, so the caller must have set
    // trackBoundsMin and trackBoundsMax before this call, as Load does.
    if (result.sourceVisualObjectCount == 0) {
        result.sceneBoundsMin = result.trackBoundsMin;
        result.sceneBoundsMax = result.trackBoundsMax;
    } else {
        result.sceneBoundsMin = visual.visualBoundsMin;
        result.sceneBoundsMax = visual.visualBoundsMax;
    }
}

}  // namespace quenwick::viewer
