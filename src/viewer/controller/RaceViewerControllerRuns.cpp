// The runs, the best run of a finished search, and their timing texts.
#include "viewer/controller/RaceViewerController.h"

#include "viewer/timing/RaceViewerCheckpointSplit.h"
#include "viewer/timing/RunTimeText.h"

#include <QtCore/QVariantMap>

namespace quenwick::viewer {

void RaceViewerController::addOrReplaceRun(const QString& id, const QString& label, RaceViewerFrames frames,
                                           vantorel::experimental::PhysicsSandboxInputEvents inputs, bool select,
                                           std::shared_ptr<ManualDriveRuntime> runtime)
{
    if (frames.empty()) {
        return;
    }
    if (id == QLatin1String("best")) {
        updateBestTrajectory(label, frames);
    }
    RaceViewerCheckpointSplits splits = CheckpointSplitsOf(frames);
    if (RaceViewerRun* existing = findRun(id)) {
        existing->label = label;
        existing->frames = std::move(frames);
        existing->inputs = std::move(inputs);
        existing->checkpointSplits = std::move(splits);
        if (runtime) {
            existing->runtime = std::move(runtime);
        }
    } else {
        RaceViewerRun run;
        run.id = id;
        run.label = label;
        run.frames = std::move(frames);
        run.inputs = std::move(inputs);
        run.checkpointSplits = std::move(splits);
        run.runtime = std::move(runtime);
        runs_.push_back(std::move(run));
    }
    emit runsChanged();

    if (selectedRunId_.isEmpty()) {
        selectedRunId_ = id;
        emit selectedRunChanged();
    } else if (select && selectedRunId_ != id) {
        setSelectedRunId(id);
        return;
    }
    const RaceViewerRun* selected = selectedRun();
    durationMs_ = selected && !selected->frames.empty() ? selected->frames.back().timeMs : 0;
    timeMs_ = timeMs_ > durationMs_ ? durationMs_ : (timeMs_ < 1 ? 0 : timeMs_);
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
    const std::optional<PhysicsBackend> backend = PhysicsBackendFromId(backendId);
    if (!backend) {
        setStatusText(QStringLiteral("Select a valid physics backend."));
        return;
    }
    RaceViewerFrames converted = FramesFromTimeline(frames);
    if (loaded_ && loadedPacksDirectory_ == packsDirectory && loadedReplayPath_ == replayPath) {
        addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), std::move(converted), bestInputs, true, {});
        if (!manualDriving_) {
            requestStoredRunRebuilds();
        }
        setStatusText(QStringLiteral("Best run added"));
        return;
    }
    // Shown once its map is loaded; a newer best run replaces it.
    pendingBestRun_ = RaceViewerPendingBestRun{packsDirectory, replayPath, *backend, std::move(converted), bestInputs};
    if (!mapLoadThread_) {
        beginMapLoad(packsDirectory, replayPath, *backend);
    }
}

void RaceViewerController::applyPendingBestRun()
{
    if (!pendingBestRun_ || !loaded_ || pendingBestRun_->packsDirectory != loadedPacksDirectory_
        || pendingBestRun_->replayPath != loadedReplayPath_) {
        return;
    }
    RaceViewerPendingBestRun pending = std::move(*pendingBestRun_);
    pendingBestRun_.reset();
    addOrReplaceRun(QStringLiteral("best"), QStringLiteral("Best"), std::move(pending.frames),
                    std::move(pending.inputs), true, {});
    if (loaded_ && !manualDriving_) {
        requestStoredRunRebuilds();
    }
}

QVariantList RaceViewerController::runOptions() const
{
    QVariantList options;
    options.reserve(static_cast<qsizetype>(runs_.size()));
    for (const RaceViewerRun& run : runs_) {
        options.append(QVariantMap{{QStringLiteral("id"), run.id}, {QStringLiteral("name"), run.label}});
    }
    return options;
}

QVariantList RaceViewerController::runPoses() const
{
    QVariantList poses;
    poses.reserve(static_cast<qsizetype>(runs_.size()));
    for (std::size_t index = 0; index < runs_.size(); ++index) {
        const RaceViewerRun& run = runs_[index];
        poses.append(QVariantMap{
            {QStringLiteral("id"), run.id},
            {QStringLiteral("name"), run.label},
            {QStringLiteral("index"), static_cast<qlonglong>(index)},
            {QStringLiteral("position"), run.position},
            {QStringLiteral("rotation"), run.rotation},
            {QStringLiteral("selected"), run.id == selectedRunId_},
        });
    }
    return poses;
}

QString RaceViewerController::timeText() const
{
    return FormatClockTimeMs(timeMs_) + QStringLiteral(" / ") + FormatClockTimeMs(durationMs_);
}

QVariantList RaceViewerController::checkpointSplits() const
{
    QVariantList splits;
    const RaceViewerRun* run = selectedRun();
    if (!run) {
        return splits;
    }
    for (const RaceViewerCheckpointSplit& split : run->checkpointSplits) {
        if (split.frameTimeMs > timeMs_) {
            break;
        }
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
