#pragma once

#include "viewer/batches/StaticVisualBatch.h"
#include "viewer/cameras/RaceCameraResources.h"
#include "viewer/raytracing/RayTracingSceneData.h"
#include "viewer/runs/ManualDriveRuntime.h"
#include "viewer/runs/PhysicsBackend.h"

#include "vantorel/validation/ValidationTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <cstdint>
#include <memory>
#include <vector>

namespace quenwick::viewer {

// Everything one map load made for the viewer, built on the load's worker
// thread and taken over whole by the GUI thread. Moves, never copies.
struct RaceViewerSceneLoadResult {
    RaceViewerSceneLoadResult() = default;
    RaceViewerSceneLoadResult(RaceViewerSceneLoadResult&&) noexcept = default;
    RaceViewerSceneLoadResult& operator=(RaceViewerSceneLoadResult&&) noexcept = default;
    RaceViewerSceneLoadResult(const RaceViewerSceneLoadResult&) = delete;
    RaceViewerSceneLoadResult& operator=(const RaceViewerSceneLoadResult&) = delete;

    // Empty on success; a failed record holds little else worth reading.
    QString error;
    QString packsDirectory;
    QString replayPath;
    QString mapKey;
    QString mapName;
    // The collision surface: 28-byte coloured triangles and 12-byte edges.
    QByteArray trackFilledVertices;
    QByteArray trackWireVertices;
    vantorel::Vector3 trackBoundsMin;
    vantorel::Vector3 trackBoundsMax;
    // The static visual batches and the ray tracer's buffers made from them;
    // one map per material binding and per static batch, for QML.
    std::vector<StaticVisualBatch> staticBatches;
    std::shared_ptr<const RayTracingSceneData> rayTracingScene;
    QVariantList visualMaterials;
    QVariantList visualBatches;
    // The visible static visuals' box, or the collision box without any.
    vantorel::Vector3 sceneBoundsMin;
    vantorel::Vector3 sceneBoundsMax;
    QVariantList carEllipsoids;
    std::int64_t triangleCount = 0;
    std::int64_t visualTriangleCount = 0;
    std::int64_t sourceVisualObjectCount = 0;
    std::int64_t visualMeshCount = 0;
    std::int64_t materialCount = 0;
    std::int64_t diagnosticCount = 0;
    std::shared_ptr<ManualDriveRuntime> manualDriveRuntime;
    // Null when the map's environment has no race cameras.
    std::shared_ptr<const RaceCameraResources> raceCameraResources;
    PhysicsBackend backend = PhysicsBackend::OptimizedCpu;
};

}  // namespace quenwick::viewer
