#pragma once

#include "viewer/batches/StaticVisualBatch.h"
#include "viewer/raytracing/RayTracingSceneData.h"

#include "vantorel/experimental/PhysicsSandboxRenderScene.h"
#include "vantorel/validation/ValidationTypes.h"

#include <QtCore/QVariantList>

#include <memory>
#include <vector>

namespace quenwick::viewer {

// What the viewer draws of a map's render scene: the static batches, the
// ray tracer's buffers made from them, their descriptions for QML and the
// scene's counts. Moved, never copied.
struct RaceViewerVisualScene {
    std::vector<StaticVisualBatch> staticBatches;
    std::shared_ptr<const RayTracingSceneData> rayTracingScene;
    // One entry per material binding (class, vertex colours), in order of
    // first use by the batches.
    QVariantList visualMaterials;
    // One entry per batch, in batch order.
    QVariantList visualBatches;
    // Of the default-visible visuals; zero when there are none.
    vantorel::Vector3 visualBoundsMin;
    vantorel::Vector3 visualBoundsMax;
    qint64 visualTriangleCount = 0;
    qint64 sourceVisualObjectCount = 0;
    qint64 visualMeshCount = 0;
    qint64 materialCount = 0;
    // The render scene's diagnostics, the instances left out as duplicates
    // or invalid references, and one per binding of the Unknown class.
    qint64 diagnosticCount = 0;
};

// Runs on a map-load worker thread. Throws std::runtime_error when a batch
// would pass its 32-bit indices.
RaceViewerVisualScene BuildRaceViewerVisualScene(const vantorel::experimental::PhysicsSandboxRenderScene& scene);

}  // namespace quenwick::viewer
