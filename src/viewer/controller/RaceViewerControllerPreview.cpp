// Input previews and stored-run rebuilds: their worker threads, generations
// and restarts, and what their results change.
#include "viewer/controller/RaceViewerController.h"

#include "viewer/trajectories/TrajectoryGeometry.h"

#include "inputs/script/DebuggerInputScript.h"

#include <QtCore/QVariantMap>

#include <exception>

namespace quenwick::viewer {

namespace race_viewer_controller_preview_detail {

const QString PreviewRunId = QStringLiteral("preview");
const QString PreviewRunLabel = QStringLiteral("Inputs");

QVector3D ToQt(const vantorel::Vector3& value)
{
    return {value.x, value.y, value.z};
}

}  // namespace race_viewer_controller_preview_detail

float RaceViewerController::pathHalfWidth() const
{
    return TrajectoryHalfWidth(sceneRadius_);
}

void RaceViewerController::requestInputPreview()
{
    ++previewGeneration_;
    previewRestartPending_ = true;
    if (previewThread_) {
        previewThread_->requestInterruption();
    } else {
        startInputPreviewBuild();
    }
}

void RaceViewerController::requestStoredRunRebuilds()
{
    ++rebuildGeneration_;
    rebuildRestartPending_ = true;
    if (rebuildThread_) {
        rebuildThread_->requestInterruption();
    } else {
        startStoredRunRebuilds();
    }
}

void RaceViewerController::retireInputPreview()
{
    ++previewGeneration_;
    previewRestartPending_ = false;
    if (previewThread_) {
        previewThread_->requestInterruption();
    }
}

void RaceViewerController::retireStoredRunRebuilds()
{
    ++rebuildGeneration_;
    rebuildRestartPending_ = false;
    if (rebuildThread_) {
        rebuildThread_->requestInterruption();
    }
}

void RaceViewerController::startInputPreviewBuild()
{
    if (!previewRestartPending_ || previewThread_ || !loaded_ || !manual_.runtime() || manual_.driving()) {
        return;
    }
    previewRestartPending_ = false;
    const std::uint64_t previewGeneration = previewGeneration_;
    const std::uint64_t mapGeneration = appliedMapGeneration_;
    const QString packsDirectory = loadedPacksDirectory_;
    const QString replayPath = loadedReplayPath_;
    const PhysicsBackend backend = loadedBackend_;
    const auto horizonMs = static_cast<std::uint32_t>(simulationHorizonMs_);
    const QString script = previewInputScript_;
    const float halfWidth = pathHalfWidth();
    auto result = std::make_shared<RaceViewerInputPreviewResult>();
    QThread* thread = QThread::create([=, runtime = previewRuntime_]() mutable {
        *result = BuildInputPreview(packsDirectory, replayPath, backend, horizonMs, script, halfWidth,
                                    std::move(runtime));
    });
    previewThread_ = thread;
    connect(thread, &QThread::finished, this, [this, thread, previewGeneration, mapGeneration, result] {
        finishInputPreviewThread(thread, previewGeneration, mapGeneration, result);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void RaceViewerController::finishInputPreviewThread(QThread* thread, std::uint64_t previewGeneration,
                                                    std::uint64_t mapGeneration,
                                                    const std::shared_ptr<RaceViewerInputPreviewResult>& result)
{
    if (previewThread_ == thread) {
        previewThread_ = nullptr;
    }
    applyInputPreviewResult(previewGeneration, mapGeneration, std::move(*result));
    if (previewRestartPending_) {
        startInputPreviewBuild();
    }
}

void RaceViewerController::applyInputPreviewResult(std::uint64_t previewGeneration, std::uint64_t mapGeneration,
                                                   RaceViewerInputPreviewResult result)
{
    using namespace race_viewer_controller_preview_detail;
    if (mapGeneration == appliedMapGeneration_ && result.runtime && !previewRuntime_) {
        previewRuntime_ = result.runtime;
    }
    if (previewGeneration != previewGeneration_ || mapGeneration != appliedMapGeneration_ || result.interrupted) {
        return;
    }
    if (!result.error.isEmpty()) {
        setStatusText(result.error);
        removeInputPreview();
        emit stateChanged();
        return;
    }
    if (result.frames.empty() || result.path.filledVertices.isEmpty()) {
        removeInputPreview();
        emit stateChanged();
        return;
    }
    const bool resume = playback_.playing() && runs_.selectedId() == PreviewRunId && !simulationDebugger_.active();
    if (resume) {
        pause();
    }
    int previewIndex = -1;
    bool visible = true;
    for (int index = 0; index < trajectoryPaths_.size(); ++index) {
        if (IsPreviewTrajectory(trajectoryPaths_[index])) {
            previewIndex = index;
            visible = trajectoryPaths_[index].toMap().value(QStringLiteral("visible"), true).toBool();
            break;
        }
    }
    const QVariantMap entry{
        {QStringLiteral("kind"), QStringLiteral("preview")},
        {QStringLiteral("runId"), PreviewRunId},
        {QStringLiteral("name"), PreviewRunLabel},
        {QStringLiteral("color"), QStringLiteral("#41c979")},
        {QStringLiteral("opacity"), 0.94},
        {QStringLiteral("geometry"), QVariant::fromValue(static_cast<QQuick3DGeometry*>(&previewTrajectoryGeometry_))},
        {QStringLiteral("visible"), visible},
    };
    if (previewIndex >= 0) {
        trajectoryPaths_[previewIndex] = entry;
    } else {
        trajectoryPaths_.prepend(entry);
    }
    SetRaceGeometryData(previewTrajectoryGeometry_, result.path.filledVertices, 28,
                        QQuick3DGeometry::PrimitiveType::Triangles, true, ToQt(result.path.boundsMin),
                        ToQt(result.path.boundsMax));
    previewPathShown_ = true;
    emit trajectoriesChanged();
    addOrReplaceRun(PreviewRunId, PreviewRunLabel, std::move(result.frames), std::move(result.inputs), false,
                    std::move(result.runtime));
    if (resume) {
        play();
    }
    emit stateChanged();
}

void RaceViewerController::removeInputPreview()
{
    using namespace race_viewer_controller_preview_detail;
    const qsizetype before = trajectoryPaths_.size();
    QVariantList kept;
    for (const QVariant& entry : trajectoryPaths_) {
        if (!IsPreviewTrajectory(entry)) {
            kept.append(entry);
        }
    }
    trajectoryPaths_ = kept;
    if (previewPathShown_) {
        ClearRaceGeometry(previewTrajectoryGeometry_);
        previewPathShown_ = false;
    }
    if (trajectoryPaths_.size() != before) {
        emit trajectoriesChanged();
    }
    if (!runs_.find(PreviewRunId)) {
        return;
    }
    const bool wasSelected = runs_.selectedId() == PreviewRunId;
    if (wasSelected) {
        haltPlayback();
    }
    runs_.remove(PreviewRunId);
    emit runsChanged();
    if (wasSelected) {
        emit selectedRunChanged();
    }
    fitTimelineToSelectedRun();
    updatePoses();
    emit timelineChanged();
    emit timeChanged();
}

void RaceViewerController::startStoredRunRebuilds()
{
    if (!rebuildRestartPending_ || rebuildThread_ || !loaded_ || manual_.driving()) {
        return;
    }
    std::vector<StoredRunRebuildJob> jobs;
    for (const RaceViewerRun& run : runs_.all()) {
        if (run.id == QLatin1String("preview") || run.id == DebuggerRun::RunId || run.inputs.empty()) {
            continue;
        }
        QString script;
        try {
            script = QString::fromStdString(FormatDebuggerInputScript(run.inputs));
        } catch (const std::exception&) {
            // Inputs no script can hold cannot be rebuilt; the run keeps its frames.
            continue;
        }
        jobs.push_back({run.id, run.label, script,
                        run.id == QLatin1String("best") ? PhysicsBackend::Reference : loadedBackend_, run.runtime});
    }
    rebuildRestartPending_ = false;
    if (jobs.empty()) {
        return;
    }
    const std::uint64_t rebuildGeneration = rebuildGeneration_;
    const std::uint64_t mapGeneration = appliedMapGeneration_;
    const QString packsDirectory = loadedPacksDirectory_;
    const QString replayPath = loadedReplayPath_;
    const auto horizonMs = static_cast<std::uint32_t>(simulationHorizonMs_);
    const float halfWidth = pathHalfWidth();
    auto results = std::make_shared<StoredRunRebuildResults>();
    QThread* thread = QThread::create([=, jobs = std::move(jobs)]() mutable {
        results->reserve(jobs.size());
        for (StoredRunRebuildJob& job : jobs) {
            results->push_back({job.runId, job.label,
                                BuildInputPreview(packsDirectory, replayPath, job.backend, horizonMs, job.script,
                                                  halfWidth, std::move(job.runtime))});
            if (CurrentThreadInterrupted()) {
                break;
            }
        }
    });
    rebuildThread_ = thread;
    connect(thread, &QThread::finished, this, [this, thread, rebuildGeneration, mapGeneration, results] {
        finishStoredRunRebuilds(thread, rebuildGeneration, mapGeneration, results);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void RaceViewerController::finishStoredRunRebuilds(QThread* thread, std::uint64_t rebuildGeneration,
                                                   std::uint64_t mapGeneration,
                                                   const std::shared_ptr<StoredRunRebuildResults>& results)
{
    if (rebuildThread_ == thread) {
        rebuildThread_ = nullptr;
    }
    if (rebuildGeneration == rebuildGeneration_ && mapGeneration == appliedMapGeneration_) {
        for (StoredRunRebuildResult& rebuilt : *results) {
            RaceViewerInputPreviewResult& result = rebuilt.result;
            if (result.interrupted) {
                continue;
            }
            if (!result.error.isEmpty() || result.frames.empty()) {
                setStatusText(QStringLiteral("Rebuilding %1 failed: %2")
                                  .arg(rebuilt.label, result.error.isEmpty()
                                                          ? QStringLiteral("no frames were produced")
                                                          : result.error));
                continue;
            }
            addOrReplaceRun(rebuilt.runId, rebuilt.label, std::move(result.frames), std::move(result.inputs), false,
                            std::move(result.runtime));
        }
    }
    if (rebuildRestartPending_) {
        startStoredRunRebuilds();
    }
}

}  // namespace quenwick::viewer
