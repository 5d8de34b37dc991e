// The runs, the best run of a finished search, and their timing texts.
#include "viewer/controller/RaceViewerController.h"

#include "viewer/timing/RaceViewerCheckpointSplit.h"
#include "viewer/timing/RunTimeText.h"

#include <QtCore/QVariantMap>

namespace quenwick::viewer {

// Stores a run under its id, then brings the selection, timeline and poses in step with it. With
// no frames it returns before touching anything, so a run already held under that id stays as it
// was.
void RaceViewerController::addOrReplaceRun(const QString& id, const QString& label, RaceViewerFrames frames,
                                           vantorel::experimental::PhysicsSandboxInputEvents inputs, bool select,
                                           std::shared_ptr<ManualDriveRuntime> runtime)
{
    if (frames.empty()) {
        return;
    }
    // The tube has to be built before the next statement, which moves the frames into runs_ and
    // leaves nothing here to build from.
    if (id == QLatin1String("best")) {
        updateBestTrajectory(label, frames);
    }
    runs_.addOrReplace(id, label, std::move(frames), std::move(inputs), std::move(runtime));
    emit runsChanged();

    // With nothing selected yet, the new run is selected even when select is false. When select
    // asks for a run other than the current one, setSelectedRunId takes over and the refresh below
    // is skipped.
    if (runs_.selectedId().isEmpty()) {
        runs_.select(id);
        emit selectedRunChanged();
    } else if (select && runs_.selectedId() != id) {
        setSelectedRunId(id);
        return;
    }
    // The selected run may have just received new frames under the same id, so the refresh runs
    // even though the selection did not change.
    fitTimelineToSelectedRun();
    updatePoses();
    emit timelineChanged();
    emit timeChanged();
}

void RaceViewerController::addSearchBestRun(const QString& packsDirectory, const QString& replayPath,
                                            const SearchTimeline& frames,
                                            const vantorel::experimental::PhysicsSandboxInputEvents& bestInputs,
                                            const QString& backendId)
{
    stopManualDrive();
    if (frames.empty()) {
        setStatusText(QStringLiteral("Best run produced no viewable frames."));
        return;
    }
    // An unknown backend id rejects the run even when its map is already loaded, although that
    // path does not use the backend.
    const std::optional<PhysicsBackend> backend = PhysicsBackendFromId(backendId);
    if (!backend) {
        setStatusText(QStringLiteral("Select a valid physics backend."));
        return;
    }
    RaceViewerFrames converted = FramesFromTimeline(frames);
    // Both paths must match the loaded map, because the frames belong to that map and replay.
    if (loaded_ && loadedPacksDirectory_ == packsDirectory && loadedReplayPath_ == replayPath) {
        addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), std::move(converted), bestInputs, true, {});
        if (!manual_.driving()) {
            requestStoredRunRebuilds();
        }
        setStatusText(QStringLiteral("Best run added"));
        return;
    }
    // Shown once its map is loaded; a newer best run replaces it.
    pendingBestRun_ = RaceViewerPendingBestRun{packsDirectory, replayPath, *backend, std::move(converted), bestInputs};
    // While a load is running no second one is started; the run waits in pendingBestRun_ until
    // applyPendingBestRun finds its map loaded.
    if (!mapLoads_.busy()) {
        beginMapLoad(packsDirectory, replayPath, *backend);
    }
}

void RaceViewerController::applyPendingBestRun()
{
    if (!pendingBestRun_ || !loaded_ || pendingBestRun_->packsDirectory != loadedPacksDirectory_
        || pendingBestRun_->replayPath != loadedReplayPath_) {
        return;
    }
    // The slot is emptied before addOrReplaceRun emits its signals, so a handler that leads back
    // here finds nothing pending and cannot add the run twice.
    RaceViewerPendingBestRun pending = std::move(*pendingBestRun_);
    pendingBestRun_.reset();
    addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), std::move(pending.frames),
                    std::move(pending.inputs), true, {});
    if (loaded_ && !manual_.driving()) {
        requestStoredRunRebuilds();
    }
}

QVariantList RaceViewerController::runOptions() const
{
    return runs_.options();
}

QVariantList RaceViewerController::runPoses() const
{
    return runs_.poses();
}

QString RaceViewerController::timeText() const
{
    return FormatClockTimeMs(playback_.timeMs()) + QStringLiteral(" / ") + FormatClockTimeMs(playback_.durationMs());
}

QVariantList RaceViewerController::checkpointSplits() const
{
    QVariantList splits;
    const RaceViewerRun* run = selectedRun();
    if (!run) {
        return splits;
    }
    for (const RaceViewerCheckpointSplit& split : run->checkpointSplits) {
        // Stopping at the first later split relies on the splits being ordered by frameTimeMs.
        // With splits at 1000, 2500 and 4000 and playback at 2500, the first two are listed.
        if (split.frameTimeMs > playback_.timeMs()) {
            break;
        }
        // A negative time is clamped to 0 for the text, since the formatter gets an unsigned
        // value; the "timeMs" entry keeps the negative number.
        const std::uint64_t time = split.timeMs < 0 ? 0 : static_cast<std::uint64_t>(split.timeMs);
        splits.append(QVariantMap{
            {QStringLiteral("label"), split.isFinish ? tr("Finish") : tr("CP %1").arg(split.index)},
            {QStringLiteral("time"), FormatSplitTimeMs(time)},
            {QStringLiteral("timeMs"), static_cast<qlonglong>(split.timeMs)},
            {QStringLiteral("isFinish"), split.isFinish},
            {QStringLiteral("index"), static_cast<qulonglong>(split.index)},
        });
    }
    return splits;
}

}  // namespace quenwick::viewer
