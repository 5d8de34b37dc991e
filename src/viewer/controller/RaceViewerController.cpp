/*
 * Sets up and tears down the viewer's controller, and switches it to a newly loaded map.
 * Construction connects the debugger's signals and builds the ellipsoid meshes, which then last as
 * long as the controller. Applying a map replaces the per-map state first, then lets waiting
 * search results in, and announces the changes last, so that QML reads a settled state. Status
 * texts go through one setter that emits only on a change.
 */
#include "viewer/controller/RaceViewerController.h"

#include "viewer/cameras/CameraClipPlanes.h"
#include "viewer/geometry/UnitSphere.h"
#include "viewer/geometry/ViewerGeometry.h"
#include "viewer/telemetry/TelemetryTemplate.h"


#include <algorithm>
#include <cmath>

namespace quenwick::viewer {

namespace race_viewer_controller_detail {

constexpr int EllipsoidVariants = 6;

QVector3D ToQt(const vantorel::Vector3& value)
{
    return {value.x, value.y, value.z};
}

}  // namespace race_viewer_controller_detail

RaceViewerController::RaceViewerController(QObject* parent)
    : RaceViewerController(DefaultSimulationDebuggerTools(), parent)
{
}

RaceViewerController::RaceViewerController(const SimulationDebuggerTools& debuggerTools, QObject* parent)
    : QObject(parent),
      simulationDebugger_(debuggerTools, this),
      playback_(this, [this] { playbackStep(); }),
      manual_(this, {.step = [this] { manualDriveStep(); },
                     .status = [this](const QString& text) { setStatusText(text); },
                     .keysChanged = [this] { emit manualInputChanged(); }}),
      debuggerRun_(simulationDebugger_, runs_, playback_)
{
    using namespace race_viewer_controller_detail;

    // Connected in the body, when every member the slots may touch has been constructed.
    connect(&simulationDebugger_, &SimulationDebuggerModel::frameProduced, this,
            &RaceViewerController::consumeDebuggerFrame);
    connect(&simulationDebugger_, &SimulationDebuggerModel::stateChanged, this,
            &RaceViewerController::followDebuggerState);
    connect(&simulationDebugger_, &SimulationDebuggerModel::sessionFinished, this,
            &RaceViewerController::finishDebuggerSession);

    // One unit sphere serves all variants of the filled mesh. The wire mesh is taken from variant
    // 0 alone.
    const ViewerTriangles sphere = BuildUnitSphereTriangles();
    ellipsoidGeometries_.reserve(EllipsoidVariants);
    for (std::uint32_t variant = 0; variant < EllipsoidVariants; ++variant) {
        const ViewerGeometryBuffers buffers = BuildViewerGeometry(sphere, variant);
        auto geometry = std::make_unique<RaceGeometry>();
        SetRaceGeometryData(*geometry, buffers.filledVertices, 28, QQuick3DGeometry::PrimitiveType::Triangles, true,
                            ToQt(buffers.boundsMin), ToQt(buffers.boundsMax));
        if (variant == 0) {
            SetRaceGeometryData(ellipsoidWireGeometry_, buffers.wireVertices, 12,
                                QQuick3DGeometry::PrimitiveType::Lines, false, ToQt(buffers.boundsMin),
                                ToQt(buffers.boundsMax));
        }
        // Held by unique_ptr, so the raw pointers given to QML stay valid when the vector moves
        // its elements. The header's ellipsoidFilledGeometry() reads front() unchecked and relies
        // on this loop having run.
        ellipsoidGeometries_.push_back(std::move(geometry));
    }
}

RaceViewerController::~RaceViewerController()
{
    // The clocks go first, because their callbacks call back into this controller.
    playback_.stop();
    manual_.stopClock();
    // Its last signals must not reach a controller being torn down.
    disconnect(&simulationDebugger_, nullptr, this, nullptr);
    simulationDebugger_.stop();
    // The preview and rebuild workers end early when asked; a map load runs
    // to its end. Whatever they post afterwards is dropped with this object.
    retireInputPreview();
    retireStoredRunRebuilds();
    mapLoads_.interrupt();
    preview_.shutDown();
    rebuilds_.shutDown();
}

void RaceViewerController::setStatusText(const QString& text)
{
    // An unchanged text emits nothing, so a caller that also changed other state must emit
    // stateChanged itself, as applyLoadedMap does.
    if (text == statusText_) {
        return;
    }
    statusText_ = text;
    emit stateChanged();
}

QQuick3DGeometry* RaceViewerController::selectedEllipsoidFilledGeometry() const
{
    if (ellipsoidGeometries_.empty()) {
        return nullptr;
    }
    // No selection gives a negative index and falls back to the first mesh. Higher indices wrap
    // around: with six meshes, run 7 gets mesh 1.
    const int index = std::max(runs_.selectedIndex(), 0);
    return ellipsoidGeometries_[static_cast<std::size_t>(index) % ellipsoidGeometries_.size()].get();
}

QVariantList RaceViewerController::ellipsoidFilledGeometries() const
{
    QVariantList geometries;
    geometries.reserve(static_cast<qsizetype>(ellipsoidGeometries_.size()));
    for (const auto& geometry : ellipsoidGeometries_) {
        // Stored as the base pointer type that the QML properties use; ownership stays with the
        // controller.
        geometries.append(QVariant::fromValue(static_cast<QQuick3DGeometry*>(geometry.get())));
    }
    return geometries;
}

QString RaceViewerController::defaultTelemetryScript() const
{
    return DefaultTelemetryTemplate();
}

bool RaceViewerController::canCopyCurrentInputs() const
{
    const RaceViewerRun* run = selectedRun();
    if (!run) {
        return false;
    }
    // The manual drive's run is judged by whether a live simulation exists, not by the inputs
    // stored in the run.
    if (run->id == ManualDriveSession::RunId) {
        return manual_.runtime() != nullptr;
    }
    return !run->inputs.empty();
}

QVector2D RaceViewerController::cameraClipPlanes(const QVector3D& cameraPosition, double cameraDistance) const
{
    return ComputeCameraClipPlanes(cameraPosition, cameraDistance, sceneBoundsMin_, sceneBoundsMax_);
}

void RaceViewerController::applyLoadedMap(const RaceViewerLoadedMap& map)
{
    // Ends a drive on the previous map while that map's runtime and runs are still in place; both
    // are replaced below.
    stopManualDrive();
    sceneBoundsMin_ = map.sceneBoundsMin;
    sceneBoundsMax_ = map.sceneBoundsMax;
    const QVector3D diagonal = sceneBoundsMax_ - sceneBoundsMin_;
    const float diagonalLength = std::hypot(diagonal.x(), diagonal.y(), diagonal.z());
    // Half the diagonal of the bounds, but at least 1 so that a flat or empty scene keeps a usable
    // radius. Bounds spanning 30, 40 and 0 have a diagonal of 50 and give 25.
    sceneRadius_ = std::max(0.5 * static_cast<double>(diagonalLength), 1.0);
    playback_.placeAt(0);
    loadedPacksDirectory_ = map.packsDirectory;
    loadedReplayPath_ = map.replayPath;
    loadedBackend_ = map.backend;
    // Raised before the preview is requested below, so that a build for this map carries the new
    // value.
    ++appliedMapGeneration_;
    manual_.useRuntime(map.runtime);
    carCamera_.useResources(map.cameraResources);
    previewRuntime_.reset();
    manual_.clearTakeover();
    simulationDebugger_.setBackendName(QStringLiteral("Reference"));
    loaded_ = true;
    // Runs, trajectories and the time span are emptied before the waiting results are applied;
    // clearing later would drop what those had just added.
    runs_.clear();
    trajectories_.clear();
    playback_.setSpan(0, 0);

    // Both paths must match exactly, so the same replay under another spelling counts as a
    // different map.
    const auto ofThisMap = [&](const QString& packsDirectory, const QString& replayPath) {
        return packsDirectory == loadedPacksDirectory_ && replayPath == loadedReplayPath_;
    };
    // Noted before the pending results are applied, since applying them may take them off the
    // waiting lists that the status text depends on.
    const bool bestWaited = pendingBestRun_ && ofThisMap(pendingBestRun_->packsDirectory, pendingBestRun_->replayPath);
    const bool improvementsWaited =
        std::any_of(pendingImprovements_.begin(), pendingImprovements_.end(),
                    [&](const RaceViewerPendingImprovement& entry) {
                        return ofThisMap(entry.packsDirectory, entry.replayPath);
                    });
    applyPendingBestRun();
    if (loaded_ && manual_.runtime() && !manual_.driving()) {
        requestInputPreview();
    }
    const bool improvementsApplied = applyPendingImprovements();
    // When improvements of this map waited and some could not be applied, the status is left as it
    // stands. Otherwise the best run's message takes precedence over the improvements' message,
    // and the plain one is used when neither waited.
    if (improvementsApplied || !improvementsWaited) {
        if (bestWaited) {
            setStatusText(QStringLiteral("Best run added"));
        } else if (improvementsWaited) {
            setStatusText(QStringLiteral("Search improvement trajectories added"));
        } else {
            setStatusText(QStringLiteral("Map loaded"));
        }
    }
    // Poses are brought up to date before the signals, whose handlers may read them.
    updatePoses();
    emit runsChanged();
    emit selectedRunChanged();
    emit trajectoriesChanged();
    emit timelineChanged();
    emit timeChanged();
    // With another load request waiting, loading stays true, so the viewer does not appear idle
    // between two loads.
    if (!mapLoads_.hasWaiting() && loading_) {
        loading_ = false;
        emit stateChanged();
    }
    emit sceneChanged();
    // Needed even if the status text did not change, because loaded is announced by this signal
    // too.
    emit stateChanged();
}

}  // namespace quenwick::viewer
