// Map loads: the request, the worker thread, the rule for requests made
// while one runs, and installing a finished load's scene.
#include "viewer/controller/RaceViewerController.h"

#include "viewer/loading/LoadRaceViewerScene.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QVariantMap>

namespace quenwick::viewer {

namespace race_viewer_controller_map_load_detail {

QVector3D ToQt(const vantorel::Vector3& value)
{
    return {value.x, value.y, value.z};
}

}  // namespace race_viewer_controller_map_load_detail

void RaceViewerController::loadMap(const QString& packsDirectory, const QString& replayPath)
{
    loadMap(packsDirectory, replayPath, QStringLiteral("optimized-cpu"));
}

// Ends the debugger session and the drive, even if the backend id then turns out to be unknown.
// The load starts at once when no other is running, and waits for the running one otherwise.
void RaceViewerController::loadMap(const QString& packsDirectory, const QString& replayPath,
                                   const QString& backendId)
{
    stopSimulationDebugger();
    stopManualDrive();
    const std::optional<PhysicsBackend> backend = PhysicsBackendFromId(backendId);
    if (!backend) {
        reportMapLoadFailure(QStringLiteral("Select a valid physics backend."));
        return;
    }
    // An explicit load replaces whatever search results waited for a map.
    pendingBestRun_.reset();
    pendingImprovements_.clear();
    // With the failure forgotten, finishMapLoadThread() may start that same request again.
    mapLoads_.forgetFailure();
    if (!mapLoads_.busy()) {
        beginMapLoad(packsDirectory, replayPath, *backend);
        return;
    }
    queueMapLoad({packsDirectory, replayPath, *backend});
}

// Raises loading_ although no thread has been started for this request, so the wait already counts
// as loading and a drive or debugger session cannot begin.
void RaceViewerController::queueMapLoad(const RaceViewerMapLoadRequest& request)
{
    mapLoads_.wait(request);
    if (!loading_) {
        loading_ = true;
        emit stateChanged();
    }
    setStatusText(QStringLiteral("Waiting to load selected map..."));
}

// The status text is set again on each failure, but stateChanged is emitted only when the stored
// reason differs.
void RaceViewerController::reportMapLoadFailure(const QString& reason)
{
    setStatusText(reason);
    if (mapLoadError_ != reason) {
        mapLoadError_ = reason;
        emit stateChanged();
    }
}

void RaceViewerController::clearMapLoadError()
{
    if (!mapLoadError_.isEmpty()) {
        mapLoadError_.clear();
        emit stateChanged();
    }
}

// Checks both paths here, then loads on a worker thread that reports back through finishMapLoad().
// One load runs at a time; finishMapLoadThread() starts the next.
void RaceViewerController::beginMapLoad(const QString& packsDirectory, const QString& replayPath,
                                        PhysicsBackend backend)
{
    // Not each caller checks this first, so a request made during a load is queued here too.
    if (mapLoads_.busy()) {
        queueMapLoad({packsDirectory, replayPath, backend});
        return;
    }
    // The load starting now takes the place of a request that was still waiting.
    mapLoads_.dropWaiting();
    const QFileInfo directory(packsDirectory);
    const QFileInfo replay(replayPath);
    const bool directoryReadable = !packsDirectory.isEmpty() && directory.isDir() && directory.isReadable();
    const bool replayReadable = !replayPath.isEmpty() && replay.isFile() && replay.isReadable();
    // Search results waiting for a map are dropped with the refused request, or they would keep
    // asking for it.
    if (!directoryReadable || !replayReadable) {
        pendingBestRun_.reset();
        pendingImprovements_.clear();
        // The sentence says what to do; the path, what was given.
        reportMapLoadFailure(!directoryReadable
                                 ? QStringLiteral("Select a readable installed Packs directory. "
                                                  "\"%1\" is not a readable folder.")
                                       .arg(packsDirectory)
                                 : QStringLiteral("Select a readable replay or challenge file. "
                                                  "\"%1\" is not a readable file.")
                                       .arg(replayPath));
        // queueMapLoad() may have raised loading_ for this request, so it has to be lowered when
        // no thread will start.
        if (loading_) {
            loading_ = false;
            emit stateChanged();
        }
        return;
    }
    if (!loading_) {
        loading_ = true;
        emit stateChanged();
    }
    // Previews and rebuilds belong to the map being replaced. If this load fails, finishMapLoad()
    // asks for the preview again.
    retireInputPreview();
    retireStoredRunRebuilds();
    clearMapLoadError();
    setStatusText(QStringLiteral("Loading map geometry and materials..."));

    // The number travels with the result, and finishMapLoad() ignores a result that is no longer
    // the newest.
    const std::uint64_t generation = mapLoads_.nextGeneration();
    // Copied before the thread starts, as are the other captured values, so the worker does not
    // read members that may change meanwhile.
    const std::int32_t horizonMs = static_cast<std::int32_t>(simulationHorizonMs_);
    QThread* thread = QThread::create([this, packsDirectory, replayPath, backend, horizonMs, generation] {
        // Shared so that the queued call can carry the large result without copying it;
        // finishMapLoad() then moves it out.
        auto result = std::make_shared<RaceViewerSceneLoadResult>(
            LoadRaceViewerScene(packsDirectory, replayPath, backend, horizonMs));
        // Dropped unrun when the controller is gone; the result goes with it.
        QMetaObject::invokeMethod(
            this, [this, generation, result] { finishMapLoad(generation, std::move(*result)); },
            Qt::QueuedConnection);
    });
    mapLoads_.track(thread);
    // Both connections are made before start(), so even a very short load is noticed. The worker
    // posts its result before the thread finishes, so finishMapLoad() runs first and
    // finishMapLoadThread() sees its outcome in loaded_ and the pending results.
    connect(thread, &QThread::finished, this, [this, thread] { finishMapLoadThread(thread); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

// Picks the next load in a fixed order: a waiting request, then the map of a pending best run,
// then the map of the newest pending improvement. Nothing starts if none of them needs a load.
void RaceViewerController::finishMapLoadThread(QThread* thread)
{
    mapLoads_.finishThread(thread);
    if (const std::optional<RaceViewerMapLoadRequest> request = mapLoads_.takeWaiting()) {
        beginMapLoad(request->packsDirectory, request->replayPath, request->backend);
        return;
    }
    // Compares the paths only, so a map loaded with another backend still counts as loaded.
    const auto isLoaded = [&](const QString& packsDirectory, const QString& replayPath) {
        return loaded_ && packsDirectory == loadedPacksDirectory_ && replayPath == loadedReplayPath_;
    };
    // Needs no check for an earlier failure, because finishMapLoad() clears the pending best run
    // when a load fails.
    if (pendingBestRun_ && !isLoaded(pendingBestRun_->packsDirectory, pendingBestRun_->replayPath)) {
        beginMapLoad(pendingBestRun_->packsDirectory, pendingBestRun_->replayPath, pendingBestRun_->backend);
        return;
    }
    if (!pendingImprovements_.empty()) {
        const RaceViewerPendingImprovement& newest = pendingImprovements_.back();
        // A copy, because beginMapLoad() can clear pendingImprovements_ while the newest entry
        // still refers into it.
        const RaceViewerMapLoadRequest request{newest.packsDirectory, newest.replayPath, newest.backend};
        // Improvements outlive a failed load, so without failedLast() the same failing load would
        // start over and over.
        if (!isLoaded(request.packsDirectory, request.replayPath) && !mapLoads_.failedLast(request)) {
            beginMapLoad(request.packsDirectory, request.replayPath, request.backend);
        }
    }
}

// Runs on the controller's thread. A failure leaves the loaded map in place and reports the
// reason; a success installs the scene, then applies the map.
void RaceViewerController::finishMapLoad(std::uint64_t generation, RaceViewerSceneLoadResult result)
{
    if (!mapLoads_.isNewest(generation)) {
        return;
    }
    haltPlayback();
    if (!result.error.isEmpty()) {
        // The improvements wait on: a load of their map that works may still
        // come. Their failed request is not started again for them.
        pendingBestRun_.reset();
        mapLoads_.rememberFailure({result.packsDirectory, result.replayPath, result.backend});
        reportMapLoadFailure(result.error);
        // beginMapLoad() retired the preview, so the map that stays loaded gets it back, unless
        // another load is about to start.
        if (loaded_ && !mapLoads_.hasWaiting() && manual_.runtime() && !manual_.driving()) {
            requestInputPreview();
        }
        // With a request waiting, loading_ stays up until that load has run, so the state does not
        // drop in between.
        if (!mapLoads_.hasWaiting() && loading_) {
            loading_ = false;
            emit stateChanged();
        }
        return;
    }
    mapLoads_.forgetFailure();
    // The drive ends while its own runtime is still in place; the new one is handed over by
    // applyLoadedMap().
    stopManualDrive();
    // Moves the scene's parts out of the result. The bounds, camera resources, runtime and map
    // names used below are left untouched by it.
    installLoadedScene(result);
    applyLoadedMap({result.packsDirectory, result.replayPath, result.backend,
                    race_viewer_controller_map_load_detail::ToQt(result.sceneBoundsMin),
                    race_viewer_controller_map_load_detail::ToQt(result.sceneBoundsMax),
                    std::move(result.raceCameraResources), std::move(result.manualDriveRuntime)});
    // The whiteboard's boards follow the map by its collision key.
    whiteboard_.setCurrentMap(result.mapKey, result.mapName);
}

// Fills the track geometries, builds the new batches in local lists, and only then replaces the
// members.
void RaceViewerController::installLoadedScene(RaceViewerSceneLoadResult& result)
{
    using race_viewer_controller_map_load_detail::ToQt;
    const QVector3D trackMin = ToQt(result.trackBoundsMin);
    const QVector3D trackMax = ToQt(result.trackBoundsMax);
    SetRaceGeometryData(trackFilledGeometry_, result.trackFilledVertices, 28, QQuick3DGeometry::PrimitiveType::Triangles,
                        true, trackMin, trackMax);
    SetRaceGeometryData(trackWireGeometry_, result.trackWireVertices, 12, QQuick3DGeometry::PrimitiveType::Lines,
                        false, trackMin, trackMax);
    // One geometry per static batch; an entry without its geometry is dropped.
    std::vector<std::unique_ptr<RaceGeometry>> geometries;
    geometries.reserve(result.staticBatches.size());
    for (const StaticVisualBatch& batch : result.staticBatches) {
        auto geometry = std::make_unique<RaceGeometry>();
        RaceGeometryMeshAttributes attributes{true, true, true, true, batch.hasVertexColors == 1};
        // The single range starts at 0 and covers a quarter of indexData.size(): a size of 36
        // gives 9 indices.
        SetRaceGeometryMesh(*geometry, batch.vertexData, batch.indexData, static_cast<int>(sizeof(StaticVisualVertex)),
                            attributes, QVector3D(batch.boundsMin[0], batch.boundsMin[1], batch.boundsMin[2]),
                            QVector3D(batch.boundsMax[0], batch.boundsMax[1], batch.boundsMax[2]),
                            {{0u, static_cast<std::uint32_t>(batch.indexData.size() / 4)}});
        geometries.push_back(std::move(geometry));
    }
    QVariantList batches;
    for (const QVariant& entry : result.visualBatches) {
        QVariantMap batch = entry.toMap();
        // An entry without a batchIndex gets -1 and fails the range check. With 3 geometries, only
        // indices 0 to 2 pass.
        const qint64 index = batch.value(QStringLiteral("batchIndex"), -1).toLongLong();
        if (index >= 0 && index < static_cast<qint64>(geometries.size())) {
            // The entry holds a plain pointer. Ownership stays with the unique_ptr, and moving the
            // vector later does not move the geometry itself.
            batch.insert(QStringLiteral("geometry"), QVariant::fromValue(static_cast<QQuick3DGeometry*>(
                                                         geometries[static_cast<std::size_t>(index)].get())));
            batches.append(batch);
        }
    }
    // Replaced before the geometries: the next assignment destroys the old ones, to which the old
    // list still points.
    visualBatches_ = batches;
    visualBatchGeometries_ = std::move(geometries);
    rayTracingScene_ = std::move(result.rayTracingScene);
    visualMaterials_ = std::move(result.visualMaterials);
    carEllipsoids_ = std::move(result.carEllipsoids);
    triangleCount_ = result.triangleCount;
    visualTriangleCount_ = result.visualTriangleCount;
    sourceVisualObjectCount_ = result.sourceVisualObjectCount;
    visualMeshCount_ = result.visualMeshCount;
    materialCount_ = result.materialCount;
    diagnosticCount_ = result.diagnosticCount;
}

}  // namespace quenwick::viewer
