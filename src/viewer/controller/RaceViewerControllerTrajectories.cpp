// The paths drawn into the scene: the Best tube, the preview tube and one
// line per search improvement.
#include "viewer/controller/RaceViewerController.h"

#include "viewer/trajectories/TrajectoryGeometry.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace quenwick::viewer {

namespace race_viewer_controller_trajectories_detail {

// The first frame at 0 ms, times strictly increasing, finite positions.
bool IsDrawableTrajectory(const RaceViewerFrames& frames)
{
    // Calling front() requires at least one frame, so an empty list must be ruled out before the
    // call.
    if (frames.front().timeMs != 0) {
        return false;
    }
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const QVector3D& position = frames[index].position;
        if (!std::isfinite(position.x()) || !std::isfinite(position.y()) || !std::isfinite(position.z())) {
            return false;
        }
        // Equal times fail as well as falling ones: 0, 10, 20 passes, while 0, 10, 10 is rejected
        // at index 2.
        if (index > 0 && frames[index].timeMs <= frames[index - 1].timeMs) {
            return false;
        }
    }
    return true;
}

}  // namespace race_viewer_controller_trajectories_detail

// Rebuilds the Best tube with a width derived from sceneRadius_. Exceptions end here as a status
// text, so addOrReplaceRun still goes on to store the run when the tube cannot be built.
void RaceViewerController::updateBestTrajectory(const QString& label, const RaceViewerFrames& frames)
{
    try {
        const ViewerGeometryBuffers tube = BuildTrajectoryTubeTriangles(frames, TrajectoryHalfWidth(sceneRadius_));
        // An empty tube leaves the trajectory shown so far in place and emits nothing.
        if (tube.filledVertices.isEmpty()) {
            return;
        }
        trajectories_.showBest(tube, label);
        emit trajectoriesChanged();
    } catch (const std::exception& error) {
        setStatusText(QStringLiteral("Updating the Best trajectory failed: %1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        // A slot called from QML: an escape becomes the status line, never a crash of the window.
        setStatusText(QStringLiteral("Updating the Best trajectory failed unexpectedly."));
    }
}

// Returns true when the improvement is in the list afterwards, whether added now or earlier, and
// false when its frames give no line. applyPendingImprovements uses the false result to keep an
// entry waiting.
bool RaceViewerController::addImprovementTrajectory(std::uint64_t searchId, std::uint64_t improvementNumber,
                                                    const RaceViewerFrames& frames)
{
    const QString id = TrajectoryList::ImprovementId(searchId, improvementNumber);
    if (trajectories_.hasImprovement(id)) {
        return true;
    }
    // The line builder is given twice the half width, so a half width of 0.5 is passed on as 1.0.
    const TrajectoryLine line = BuildTrajectoryLine(frames, 2.0f * TrajectoryHalfWidth(sceneRadius_));
    if (line.vertices.isEmpty()) {
        setStatusText(QStringLiteral("Search improvement produced no viewable trajectory."));
        return false;
    }
    trajectories_.addImprovement(id, searchId, improvementNumber, line);
    emit trajectoriesChanged();
    setStatusText(QStringLiteral("Improvement %1 trajectory added").arg(improvementNumber));
    return true;
}

// Checks a reported improvement, then either draws it at once, when its map is the loaded one, or
// queues it and starts a map load if that is possible. Zero for either number is treated as
// invalid input.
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
        // The check comes before the queue, so an entry in pendingImprovements_ added here already
        // holds a drawable path and needs no second check when it is applied.
        if (!IsDrawableTrajectory(converted)) {
            setStatusText(QStringLiteral("Search improvement produced an invalid trajectory."));
            return;
        }
        // An improvement may be reported again while it is drawn or still queued. Both places are
        // searched, and a repeat is dropped without a status text, so the same pair of numbers is
        // not queued twice.
        const bool shown = trajectories_.hasImprovement(TrajectoryList::ImprovementId(searchId, improvementNumber));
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
        // The frames are moved into the queue here, so converted must not be used after this
        // statement.
        pendingImprovements_.push_back(
            {packsDirectory, replayPath, *backend, searchId, improvementNumber, std::move(converted)});
        const RaceViewerMapLoadRequest request{packsDirectory, replayPath, *backend};
        // If this same request was the last one to fail, it is not started again; otherwise each
        // further improvement for that map would repeat the failing load. The entry stays queued
        // either way.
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

// Draws the queued improvements of the loaded map and keeps the rest. Returns false only if an
// entry of this map could not be drawn; entries of other maps do not count as failures, and having
// no map or an empty queue returns true.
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
        // Only entries that stay queued get here. One of this map has just failed, which turns the
        // result false; one of another map leaves the result unchanged.
        allApplied = allApplied && !ofThisMap;
        waiting.push_back(std::move(entry));
    }
    // The queue is replaced as a whole after the loop, because its entries were moved from during
    // the iteration. The kept entries stay in their order.
    pendingImprovements_ = std::move(waiting);
    return allApplied;
}

bool RaceViewerController::hasTrajectoryForRun(const QString& runId) const
{
    return trajectories_.hasRun(runId);
}

bool RaceViewerController::trajectoryVisibleForRun(const QString& runId) const
{
    return trajectories_.runVisible(runId);
}

void RaceViewerController::setTrajectoryVisibleForRun(const QString& runId, bool visible)
{
    // The signal depends on the returned flag, so a call that reports no change causes no redraw.
    if (trajectories_.setRunVisible(runId, visible)) {
        emit trajectoriesChanged();
    }
}

bool RaceViewerController::hasPreviewTrajectories() const
{
    // Queued improvements count too, so they can be cleared before their map has loaded.
    return !pendingImprovements_.empty() || trajectories_.hasImprovements();
}

void RaceViewerController::clearPreviewTrajectories()
{
    if (!hasPreviewTrajectories()) {
        return;
    }
    const bool changed = trajectories_.clearImprovements();
    pendingImprovements_.clear();
    // Dropping queued entries alone changes nothing that is drawn, so the signal depends on the
    // list's own result, while the status text is set in both cases.
    if (changed) {
        emit trajectoriesChanged();
    }
    setStatusText(QStringLiteral("Preview trajectories cleared"));
}

}  // namespace quenwick::viewer
