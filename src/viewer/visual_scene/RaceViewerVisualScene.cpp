/*
 * Converts a physics render scene into what the viewer draws and lists. The scene is first merged
 * into static batches, from which the ray tracing data is built; the batches are then moved into
 * the result. A final pass over them describes each batch for QML and gathers the distinct
 * material bindings, which the batch descriptions refer to by index. Counts and bounds are taken
 * along the way.
 */
#include "viewer/visual_scene/RaceViewerVisualScene.h"

#include "viewer/materials/MaterialClasses.h"

#include <QtCore/QVariantMap>

#include <algorithm>
#include <utility>

namespace quenwick::viewer {

namespace race_viewer_visual_scene_detail {

// The key by which batches share a material entry: two batches with equal class and equal
// effective vertex colour use get the same one.
struct MaterialBinding {
    std::int32_t materialClass = 0;
    bool vertexColors = false;

    bool operator==(const MaterialBinding&) const = default;
};

QVariantMap MaterialEntry(const MaterialBinding& binding)
{
    const MaterialClassInfo info = materialClassInfo(binding.materialClass);
    return {{QStringLiteral("materialClass"), info.displayName},
            {QStringLiteral("debugColor"), info.debugColor},
            {QStringLiteral("baseTexture"), info.baseTexture},
            {QStringLiteral("roughness"), info.roughness},
            {QStringLiteral("metalness"), info.metalness},
            {QStringLiteral("emissiveStrength"), info.emissiveStrength},
            {QStringLiteral("unknown"), info.id == UnknownMaterialClass},
            {QStringLiteral("vertexColors"), binding.vertexColors}};
}

vantorel::Vector3 ToVector(const std::array<float, 3>& v)
{
    return {v[0], v[1], v[2]};
}

}  // namespace race_viewer_visual_scene_detail

RaceViewerVisualScene BuildRaceViewerVisualScene(const vantorel::experimental::PhysicsSandboxRenderScene& scene)
{
    namespace d = race_viewer_visual_scene_detail;
    StaticVisualBuildResult built = buildStaticVisualBatches(scene);
    RaceViewerVisualScene visual;
    // Has to run before the batches are moved out of the build result further down.
    visual.rayTracingScene = buildRayTracingSceneData(built.batches);
    visual.materialCount = static_cast<qint64>(scene.materials.size());
    visual.diagnosticCount = static_cast<qint64>(scene.diagnostics.size() + built.duplicateInstanceCount
                                                 + built.invalidReferenceCount);
    visual.visualMeshCount = static_cast<qint64>(built.meshCount);
    visual.visualTriangleCount = static_cast<qint64>(built.visibleTriangleCount);
    visual.sourceVisualObjectCount = static_cast<qint64>(built.visibleInstanceCount);
    visual.visualBoundsMin = d::ToVector(built.boundsMin);
    visual.visualBoundsMax = d::ToVector(built.boundsMax);
    visual.staticBatches = std::move(built.batches);

    std::vector<d::MaterialBinding> bindings;
    visual.visualBatches.reserve(static_cast<qsizetype>(visual.staticBatches.size()));
    for (std::size_t i = 0; i < visual.staticBatches.size(); ++i) {
        const StaticVisualBatch& batch = visual.staticBatches[i];
        // Colours count only when the batch has them and its class uses them. A coloured batch of
        // a class that ignores them thus shares the entry of an uncoloured batch.
        const d::MaterialBinding binding{batch.materialClass,
                                         batch.hasVertexColors == 1 && materialClassInfo(batch.materialClass).vertexColors};
        // Bindings and visualMaterials grow together, so a position found here is also the index
        // of the QML entry.
        auto found = std::find(bindings.begin(), bindings.end(), binding);
        if (found == bindings.end()) {
            bindings.push_back(binding);
            visual.visualMaterials.append(d::MaterialEntry(binding));
            // Counted when the binding is first seen, not for each batch, so ten batches with the
            // same Unknown binding add one.
            if (binding.materialClass == UnknownMaterialClass) {
                ++visual.diagnosticCount;
            }
            // The push_back may have reallocated the vector and invalidated the iterator, so it is
            // taken again from the new end.
            found = bindings.end() - 1;
        }
        visual.visualBatches.append(QVariantMap{
            {QStringLiteral("batchIndex"), static_cast<qint64>(i)},
            {QStringLiteral("materialBindingIndex"), static_cast<qint64>(found - bindings.begin())},
            {QStringLiteral("materialClass"), materialClassName(batch.materialClass)},
            {QStringLiteral("defaultVisible"), batch.defaultVisible == 1},
            {QStringLiteral("sourceInstanceCount"), static_cast<qint64>(batch.instanceCount)},
            {QStringLiteral("triangleCount"), static_cast<qint64>(batch.triangleCount)}});
    }
    return visual;
}

}  // namespace quenwick::viewer
