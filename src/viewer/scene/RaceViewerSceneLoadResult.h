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

#include <memory>
#include <vector>

namespace quenwick::viewer {

// Everything one map load gives the viewer. Moved, never copied; when
// `error` is not empty, only it and the four arguments are meaningful.
struct RaceViewerSceneLoadResult {
    RaceViewerSceneLoadResult() = default;
    RaceViewerSceneLoadResult(RaceViewerSceneLoadResult&&) = default;
    RaceViewerSceneLoadResult& operator=(RaceViewerSceneLoadResult&&) = default;
    RaceViewerSceneLoadResult(const RaceViewerSceneLoadResult&) = delete;
    RaceViewerSceneLoadResult& operator=(const RaceViewerSceneLoadResult&) = delete;

    QString error;
    QString packsDirectory;
    QString replayPath;
    // "collision-sha256:" and 64 lowercase hexadecimal digits.
    QString mapKey;
    QString mapName;
    // The collision triangles: filled (28-byte vertices) and as lines (12-byte).
    QByteArray trackFilledVertices;
    QByteArray trackWireVertices;
    vantorel::Vector3 trackBoundsMin;
    vantorel::Vector3 trackBoundsMax;
    std::vector<StaticVisualBatch> staticBatches;
    std::shared_ptr<const RayTracingSceneData> rayTracingScene;
    QVariantList visualMaterials;
    QVariantList visualBatches;
    // Of the visible visuals, or of the collision triangles when there are none.
    vantorel::Vector3 sceneBoundsMin;
    vantorel::Vector3 sceneBoundsMax;
    // "position", "rotation" and "radii" of each of the car's ellipsoids.
    QVariantList carEllipsoids;
    qint64 triangleCount = 0;
    qint64 visualTriangleCount = 0;
    qint64 sourceVisualObjectCount = 0;
    qint64 visualMeshCount = 0;
    qint64 materialCount = 0;
    qint64 diagnosticCount = 0;
    std::shared_ptr<ManualDriveRuntime> manualDriveRuntime;
    // Null when no race camera could be loaded.
    std::shared_ptr<RaceCameraResources> raceCameraResources;
    PhysicsBackend backend = PhysicsBackend::Reference;
};

}  // namespace quenwick::viewer
