#include "viewer/loading/StaticVisualScene.h"

namespace quenwick::viewer {

void BuildStaticVisualScene(const vantorel::experimental::PhysicsSandboxRenderScene& scene,
                            RaceViewerSceneLoadResult& result)
{
    result.materialCount = static_cast<std::int64_t>(scene.materials.size());
    result.diagnosticCount = static_cast<std::int64_t>(scene.diagnostics.size());
    result.visualMeshCount = static_cast<std::int64_t>(scene.meshes.size());
    result.visualTriangleCount = 0;
    result.sourceVisualObjectCount = 0;
    if (result.sourceVisualObjectCount == 0) {
        result.sceneBoundsMin = result.trackBoundsMin;
        result.sceneBoundsMax = result.trackBoundsMax;
    }
}

}  // namespace quenwick::viewer
