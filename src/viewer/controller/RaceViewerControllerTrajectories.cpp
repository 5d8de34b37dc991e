// The paths drawn into the scene: the Best tube, the preview tube and one
// line per search improvement.
#include "viewer/controller/RaceViewerController.h"

#include "viewer/trajectories/TrajectoryGeometry.h"

#include <QtCore/QVariantMap>

#include <algorithm>
#include <cmath>
#include <exception>

namespace quenwick::viewer {

namespace race_viewer_controller_trajectories_detail {

const QString Kind = QStringLiteral("kind");
const QString RunIdKey = QStringLiteral("runId");
const QString Visible = QStringLiteral("visible");
const QString Opacity = QStringLiteral("opacity");
const QString Improvement = QStringLiteral("improvement");

QVector3D ToQt(const vantorel::Vector3& value)
{
    return {value.x, value.y, value.z};
}

QString ImprovementId(std::uint64_t searchId, std::uint64_t improvementNumber)
{
    return QStringLiteral("improvement:%1:%2").arg(searchId).arg(improvementNumber);
}

// A missing "visible" counts as shown.
bool IsVisible(const QVariantMap& entry)
{
    return entry.value(Visible, true).toBool();
}

// The first frame at 0 ms, times strictly increasing, finite positions.
bool IsDrawableTrajectory(const RaceViewerFrames& frames)
{
    if (frames.front().timeMs != 0) {
        return false;
    }
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const QVector3D& position = frames[index].position;
        if (!std::isfinite(position.x()) || !std::isfinite(position.y()) || !std::isfinite(position.z())) {
            return false;
        }
        if (index > 0 && frames[index].timeMs <= frames[index - 1].timeMs) {
            return false;
        }
    }
    return true;
}

}  // namespace race_viewer_controller_trajectories_detail

void RaceViewerController::updateBestTrajectory(const QString& label, const RaceViewerFrames& frames)
{
    using namespace race_viewer_controller_trajectories_detail;
    try {
        const ViewerGeometryBuffers tube = BuildTrajectoryTubeTriangles(frames, TrajectoryHalfWidth(sceneRadius_));
        if (tube.filledVertices.isEmpty()) {
            return;
        }
        SetRaceGeometryData(bestTrajectoryGeometry_, tube.filledVertices, 28,
                            QQuick3DGeometry::PrimitiveType::Triangles, true, ToQt(tube.boundsMin),
                            ToQt(tube.boundsMax));
        const QVariantMap entry{
            {Kind, QStringLiteral("run")},
            {RunIdKey, QStringLiteral("best")},
            {QStringLiteral("name"), label},
            {QStringLiteral("color"), QStringLiteral("#58a6ff")},
            {Opacity, 0.9},
            {QStringLiteral("geometry"),
             QVariant::fromValue(static_cast<QQuick3DGeometry*>(&bestTrajectoryGeometry_))},
        };
        QVariantList paths = trajectoryPaths_;
        bool replaced = false;
        for (QVariant& existing : paths) {
            QVariantMap map = existing.toMap();
            if (map.value(RunIdKey).toString() == QLatin1String("best")) {
                QVariantMap updated = entry;
                updated.insert(Visible, IsVisible(map));
                existing = updated;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            QVariantMap appended = entry;
            appended.insert(Visible, true);
            paths.append(appended);
        }
        trajectoryPaths_ = paths;
        emit trajectoriesChanged();
    } catch (const std::exception& error) {
        setStatusText(QStringLiteral("Updating the Best trajectory failed: %1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        // A slot called from QML: an escape becomes the status line, never a crash of the window.
        setStatusText(QStringLiteral("Updating the Best trajectory failed unexpectedly."));
    }
}

bool RaceViewerController::addImprovementTrajectory(std::uint64_t searchId, std::uint64_t improvementNumber,
                                                    const RaceViewerFrames& frames)
{
    using namespace race_viewer_controller_trajectories_detail;
    const QString id = ImprovementId(searchId, improvementNumber);
    if (std::find(improvementTrajectoryIds_.begin(), improvementTrajectoryIds_.end(), id)
        != improvementTrajectoryIds_.end()) {
        return true;
    }
    const float halfWidth = TrajectoryHalfWidth(sceneRadius_);
    const TrajectoryLine line = BuildTrajectoryLine(frames, 2.0f * halfWidth);
    if (line.vertices.isEmpty()) {
        setStatusText(QStringLiteral("Search improvement produced no viewable trajectory."));
        return false;
    }
    auto geometry = std::make_unique<RaceGeometry>();
    SetRaceGeometryData(*geometry, line.vertices, 12, QQuick3DGeometry::PrimitiveType::Lines, false,
                        ToQt(line.boundsMin), ToQt(line.boundsMax));
    // Older improvements fade behind the newest one.
    for (QVariant& existing : trajectoryPaths_) {
        QVariantMap map = existing.toMap();
        if (map.value(Kind).toString() == Improvement) {
            map.insert(Opacity, 0.3);
            existing = map;
        }
    }
    trajectoryPaths_.append(QVariantMap{
        {Kind, Improvement},
        {QStringLiteral("name"), QStringLiteral("Improvement %1").arg(improvementNumber)},
        {QStringLiteral("color"), QStringLiteral("#ffb84d")},
        {Opacity, 0.96},
        {Visible, true},
        {QStringLiteral("searchId"), QVariant::fromValue<qulonglong>(searchId)},
        {QStringLiteral("improvementNumber"), QVariant::fromValue<qulonglong>(improvementNumber)},
        {QStringLiteral("geometry"), QVariant::fromValue(static_cast<QQuick3DGeometry*>(geometry.get()))},
    });
    improvementTrajectoryGeometries_.push_back(std::move(geometry));
    improvementTrajectoryIds_.push_back(id);
    emit trajectoriesChanged();
    setStatusText(QStringLiteral("Improvement %1 trajectory added").arg(improvementNumber));
    return true;
}

void RaceViewerController::addSearchImprovementTrajectory(const QString& packsDirectory, const QString& replayPath,
                                                          const SearchTimeline& frames, const QString& backendId,
                                                          std::uint64_t searchId, std::uint64_t improvementNumber)
{
    using namespace race_viewer_controller_trajectories_detail;
    if (searchId == 0 || improvementNumber == 0 || frames.empty()) {
        setStatusText(QStringLiteral("Search improvement produced no viewable trajectory."));
        return;
    }
    const std::optional<PhysicsBackend> backend = PhysicsBackendFromId(backendId);
    if (!backend) {
        setStatusText(QStringLiteral("Select a valid physics backend."));
        return;
    }
    try {
        RaceViewerFrames converted = FramesFromTimeline(frames);
        if (!IsDrawableTrajectory(converted)) {
            setStatusText(QStringLiteral("Search improvement produced an invalid trajectory."));
            return;
        }
        const QString id = ImprovementId(searchId, improvementNumber);
        const bool shown = std::find(improvementTrajectoryIds_.begin(), improvementTrajectoryIds_.end(), id)
                           != improvementTrajectoryIds_.end();
        const bool waiting = std::any_of(pendingImprovements_.begin(), pendingImprovements_.end(),
                                         [&](const RaceViewerPendingImprovement& entry) {
                                             return entry.searchId == searchId
                                                    && entry.improvementNumber == improvementNumber;
                                         });
        if (shown || waiting) {
            return;
        }
        if (loaded_ && loadedPacksDirectory_ == packsDirectory && loadedReplayPath_ == replayPath) {
            addImprovementTrajectory(searchId, improvementNumber, converted);
            return;
        }
        pendingImprovements_.push_back(
            {packsDirectory, replayPath, *backend, searchId, improvementNumber, std::move(converted)});
        const RaceViewerMapLoadRequest request{packsDirectory, replayPath, *backend};
        if (!mapLoads_.busy() && !mapLoads_.failedLast(request)) {
            beginMapLoad(packsDirectory, replayPath, *backend);
        }
    } catch (const std::exception& error) {
        setStatusText(
            QStringLiteral("Adding search improvement trajectory failed: %1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        // A slot called from QML: an escape becomes the status line, never a crash of the window.
        setStatusText(QStringLiteral("Adding search improvement trajectory failed unexpectedly."));
    }
}

bool RaceViewerController::applyPendingImprovements()
{
    if (!loaded_ || pendingImprovements_.empty()) {
        return true;
    }
    bool allApplied = true;
    std::vector<RaceViewerPendingImprovement> waiting;
    for (RaceViewerPendingImprovement& entry : pendingImprovements_) {
        const bool ofThisMap =
            entry.packsDirectory == loadedPacksDirectory_ && entry.replayPath == loadedReplayPath_;
        if (ofThisMap && addImprovementTrajectory(entry.searchId, entry.improvementNumber, entry.frames)) {
            continue;
        }
        allApplied = allApplied && !ofThisMap;
        waiting.push_back(std::move(entry));
    }
    pendingImprovements_ = std::move(waiting);
    return allApplied;
}

bool RaceViewerController::hasTrajectoryForRun(const QString& runId) const
{
    using namespace race_viewer_controller_trajectories_detail;
    return std::any_of(trajectoryPaths_.begin(), trajectoryPaths_.end(), [&](const QVariant& entry) {
        return entry.toMap().value(RunIdKey).toString() == runId;
    });
}

bool RaceViewerController::trajectoryVisibleForRun(const QString& runId) const
{
    using namespace race_viewer_controller_trajectories_detail;
    for (const QVariant& entry : trajectoryPaths_) {
        const QVariantMap map = entry.toMap();
        if (map.value(RunIdKey).toString() == runId) {
            return IsVisible(map);
        }
    }
    return false;
}

void RaceViewerController::setTrajectoryVisibleForRun(const QString& runId, bool visible)
{
    using namespace race_viewer_controller_trajectories_detail;
    for (QVariant& entry : trajectoryPaths_) {
        QVariantMap map = entry.toMap();
        if (map.value(RunIdKey).toString() != runId) {
            continue;
        }
        if (IsVisible(map) != visible) {
            map.insert(Visible, visible);
            entry = map;
            emit trajectoriesChanged();
        }
        return;
    }
}

bool RaceViewerController::hasPreviewTrajectories() const
{
    using namespace race_viewer_controller_trajectories_detail;
    return !pendingImprovements_.empty() || !improvementTrajectoryGeometries_.empty()
           || std::any_of(trajectoryPaths_.begin(), trajectoryPaths_.end(), [](const QVariant& entry) {
                  return entry.toMap().value(Kind).toString() == Improvement;
              });
}

void RaceViewerController::clearPreviewTrajectories()
{
    using namespace race_viewer_controller_trajectories_detail;
    if (!hasPreviewTrajectories()) {
        return;
    }
    const qsizetype before = trajectoryPaths_.size();
    QVariantList kept;
    for (const QVariant& entry : trajectoryPaths_) {
        if (entry.toMap().value(Kind).toString() != Improvement) {
            kept.append(entry);
        }
    }
    // The list lets go of the geometries before they are destroyed.
    trajectoryPaths_ = kept;
    improvementTrajectoryGeometries_.clear();
    improvementTrajectoryIds_.clear();
    pendingImprovements_.clear();
    if (trajectoryPaths_.size() != before) {
        emit trajectoriesChanged();
    }
    setStatusText(QStringLiteral("Preview trajectories cleared"));
}

void RaceViewerController::clearTrajectories()
{
    trajectoryPaths_.clear();
    ClearRaceGeometry(previewTrajectoryGeometry_);
    ClearRaceGeometry(bestTrajectoryGeometry_);
    improvementTrajectoryGeometries_.clear();
    improvementTrajectoryIds_.clear();
}

}  // namespace quenwick::viewer
