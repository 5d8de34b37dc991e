// Input previews and stored-run rebuilds: what each build is given, and what
// its result changes.
#include "viewer/controller/RaceViewerController.h"

#include "viewer/trajectories/TrajectoryGeometry.h"

#include "inputs/script/DebuggerInputScript.h"

#include <exception>

namespace quenwick::viewer {

namespace race_viewer_controller_preview_detail {

// The fixed id lets each new preview replace the last one, and lets stored-run rebuilds leave it
// out.
const QString PreviewRunId = QStringLiteral("preview");
const QString PreviewRunLabel = QStringLiteral("Inputs");

}  // namespace race_viewer_controller_preview_detail

float RaceViewerController::pathHalfWidth() const
{
    return TrajectoryHalfWidth(sceneRadius_);
}

// A request that does not start a build here is not lost if it stays pending: the callback at the
// end of a build checks for that and starts the next.
void RaceViewerController::requestInputPreview()
{
    if (preview_.request()) {
        startInputPreviewBuild();
    }
}

void RaceViewerController::requestStoredRunRebuilds()
{
    if (rebuilds_.request()) {
        startStoredRunRebuilds();
    }
}

void RaceViewerController::retireInputPreview()
{
    preview_.retire();
}

void RaceViewerController::retireStoredRunRebuilds()
{
    rebuilds_.retire();
}

// Copies what the build needs, runs it in the background, and applies the result in the callback.
// Nothing starts during a drive; finishManualDrive() makes a new request afterwards.
void RaceViewerController::startInputPreviewBuild()
{
    if (!preview_.canStart() || !loaded_ || !manual_.runtime() || manual_.driving()) {
        return;
    }
    // Kept with the build so that its result can be matched against the map applied when it ends.
    const std::uint64_t mapGeneration = appliedMapGeneration_;
    const QString packsDirectory = loadedPacksDirectory_;
    const QString replayPath = loadedReplayPath_;
    const PhysicsBackend backend = loadedBackend_;
    const auto horizonMs = static_cast<std::uint32_t>(simulationHorizonMs_);
    const QString script = previewInputScript_;
    const float halfWidth = pathHalfWidth();
    // Shared by both lambdas: the first fills it, and the second reads it once the build is done.
    auto result = std::make_shared<RaceViewerInputPreviewResult>();
    preview_.start(
        [=, runtime = previewRuntime_]() mutable {
            *result = BuildInputPreview(packsDirectory, replayPath, backend, horizonMs, script, halfWidth,
                                        std::move(runtime));
        },
        [this, mapGeneration, result](std::uint64_t previewGeneration) {
            applyInputPreviewResult(previewGeneration, mapGeneration, std::move(*result));
            if (preview_.pending()) {
                startInputPreviewBuild();
            }
        });
}

void RaceViewerController::applyInputPreviewResult(std::uint64_t previewGeneration, std::uint64_t mapGeneration,
                                                   RaceViewerInputPreviewResult result)
{
    using namespace race_viewer_controller_preview_detail;
    // Comes before the checks for an outdated build: a runtime made for the current map is worth
    // keeping even if the script has changed since. One already held is not replaced.
    if (mapGeneration == appliedMapGeneration_ && result.runtime && !previewRuntime_) {
        previewRuntime_ = result.runtime;
    }
    // Results for older inputs or another map are dropped without touching the preview on screen.
    if (!preview_.isCurrent(previewGeneration) || mapGeneration != appliedMapGeneration_ || result.interrupted) {
        return;
    }
    // The old preview is removed on an error, since it would show inputs other than the current
    // script.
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
    // If the preview is playing, it is paused while its run is replaced and started again
    // afterwards. A playing debugger session is not resumed this way.
    const bool resume = playback_.playing() && runs_.selectedId() == PreviewRunId && !simulationDebugger_.active();
    if (resume) {
        pause();
    }
    trajectories_.showPreview(result.path, PreviewRunId, PreviewRunLabel);
    emit trajectoriesChanged();
    addOrReplaceRun(PreviewRunId, PreviewRunLabel, std::move(result.frames), std::move(result.inputs), false,
                    std::move(result.runtime));
    if (resume) {
        play();
    }
    emit stateChanged();
}

// The drawn path and the run are removed separately, because either can exist without the other.
void RaceViewerController::removeInputPreview()
{
    using namespace race_viewer_controller_preview_detail;
    if (trajectories_.removePreview()) {
        emit trajectoriesChanged();
    }
    if (!runs_.find(PreviewRunId)) {
        return;
    }
    // Noted before the removal, after which the selection can no longer be compared with the
    // preview's id.
    const bool wasSelected = runs_.selectedId() == PreviewRunId;
    if (wasSelected) {
        haltPlayback();
    }
    runs_.remove(PreviewRunId);
    emit runsChanged();
    if (wasSelected) {
        emit selectedRunChanged();
    }
    // Fits to whatever is selected now, and only then samples the poses at the resulting time.
    fitTimelineToSelectedRun();
    updatePoses();
    emit timelineChanged();
    emit timeChanged();
}

// Collects a job for each run that can be rebuilt from its inputs, then runs them one after
// another in the background. Like previews, rebuilds do not start while driving.
void RaceViewerController::startStoredRunRebuilds()
{
    using namespace race_viewer_controller_preview_detail;
    if (!rebuilds_.canStart() || !loaded_ || manual_.driving()) {
        return;
    }
    std::vector<StoredRunRebuildJob> jobs;
    for (const RaceViewerRun& run : runs_.all()) {
        // The preview has its own build, the debugger's run comes from its session, and a run
        // without inputs has nothing to replay.
        if (run.id == PreviewRunId || run.id == DebuggerRun::RunId || run.inputs.empty()) {
            continue;
        }
        QString script;
        try {
            script = QString::fromStdString(FormatDebuggerInputScript(run.inputs));
        } catch (const std::exception&) {
            // Inputs no script can hold cannot be rebuilt; the run keeps its frames.
            continue;
        }
        // The run "best" is rebuilt with the reference backend whichever one the map was loaded
        // with; the others use the map's backend.
        jobs.push_back({run.id, run.label, script,
                        run.id == QLatin1String("best") ? PhysicsBackend::Reference : loadedBackend_, run.runtime});
    }
    if (jobs.empty()) {
        // With nothing to rebuild no callback will come, so the request is cleared here.
        rebuilds_.dropPending();
        return;
    }
    const std::uint64_t mapGeneration = appliedMapGeneration_;
    const QString packsDirectory = loadedPacksDirectory_;
    const QString replayPath = loadedReplayPath_;
    const auto horizonMs = static_cast<std::uint32_t>(simulationHorizonMs_);
    const float halfWidth = pathHalfWidth();
    auto results = std::make_shared<StoredRunRebuildResults>();
    rebuilds_.start(
        [=, jobs = std::move(jobs)]() mutable {
            results->reserve(jobs.size());
            for (StoredRunRebuildJob& job : jobs) {
                results->push_back({job.runId, job.label,
                                    BuildInputPreview(packsDirectory, replayPath, job.backend, horizonMs, job.script,
                                                      halfWidth, std::move(job.runtime))});
                // Tested after each job, so an interruption skips the remaining ones. The results
                // already stored are still handed to the callback.
                if (CurrentThreadInterrupted()) {
                    break;
                }
            }
        },
        [this, mapGeneration, results](std::uint64_t rebuildGeneration) {
            finishStoredRunRebuilds(rebuildGeneration, mapGeneration, *results);
        });
}

void RaceViewerController::finishStoredRunRebuilds(std::uint64_t rebuildGeneration, std::uint64_t mapGeneration,
                                                   StoredRunRebuildResults& results)
{
    // The whole batch is dropped if a newer request or another map has replaced it.
    if (rebuilds_.isCurrent(rebuildGeneration) && mapGeneration == appliedMapGeneration_) {
        for (StoredRunRebuildResult& rebuilt : results) {
            RaceViewerInputPreviewResult& result = rebuilt.result;
            if (result.interrupted) {
                continue;
            }
            // A failed rebuild is reported and the loop goes on. That run keeps its earlier
            // frames, since addOrReplaceRun() is not reached.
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
    // Checked even when the batch was dropped, because the request that made it outdated may be
    // the one waiting.
    if (rebuilds_.pending()) {
        startStoredRunRebuilds();
    }
}

}  // namespace quenwick::viewer
