// Manual drive from the race start and takeover of the selected run, as the
// viewer shows them: the drive's run, playback around it, and what it tells.
#include "viewer/controller/RaceViewerController.h"

#include "viewer/timing/RaceViewerCheckpointSplit.h"

#include <algorithm>
#include <utility>

namespace quenwick::viewer {

// Restarts the drive, replaces its run with a single start frame, and starts the clock last so
// that the first step finds that run. A failed restart returns false before the run or the status
// changes; the driving flag is left to the callers.
bool RaceViewerController::beginManualDrive(const QString& statusText, bool keepHeldKeys)
{
    if (!manual_.restart(simulationHorizonMs_, keepHeldKeys)) {
        return false;
    }
    addOrReplaceRun(ManualDriveSession::RunId, ManualDriveSession::RunLabel,
                    {FrameFromStateView(manual_.runtime()->view)}, {}, true, nullptr);
    setStatusText(statusText);
    manual_.startClock();
    return true;
}

void RaceViewerController::startManualDrive()
{
    if (manual_.driving()) {
        return;
    }
    if (!loaded_ || loading_ || !manual_.runtime()) {
        setStatusText(QStringLiteral("Load a map before starting manual drive."));
        return;
    }
    // Anything else that moves time or replaces runs is ended before the drive begins.
    // finishManualDrive() asks for the preview and the rebuilds again.
    stopSimulationDebugger();
    retireInputPreview();
    retireStoredRunRebuilds();
    haltPlayback();
    if (beginManualDrive(QStringLiteral("Manual drive"), false)) {
        manual_.setDriving(true);
        emit manualDrivingChanged();
    }
}

void RaceViewerController::manualDriveStep()
{
    if (!manual_.driving() || !manual_.runtime()) {
        return;
    }
    RaceViewerRun* run = findRun(ManualDriveSession::RunId);
    // The loop below reads frames.back(), so a missing or empty run ends the drive here instead.
    if (!run || runs_.selectedId() != ManualDriveSession::RunId || run->frames.empty()) {
        finishManualDrive(QStringLiteral("Manual drive stopped: run is unavailable."), false);
        return;
    }
    ManualDriveAdvance advance = manual_.advance(simulationHorizonMs_);
    // Frames and splits grow in place: the run stays selected while driving.
    for (const RaceViewerFrame& frame : advance.frames) {
        // Read before push_back(), since back() is the new frame afterwards. If the last frame had
        // 2 checkpoints and the new one has 3, the splits are extended from 2.
        const std::uint32_t handled = run->frames.back().checkpointsCollected;
        run->frames.push_back(frame);
        AppendCheckpointSplits(run->checkpointSplits, handled, frame);
        playback_.setSpan(frame.timeMs, frame.timeMs);
    }
    // The last frames are already in the run when the drive ends, so the final tick is kept. The
    // run pointer is not used after this, because finishing emits signals.
    if (advance.endStatus) {
        finishManualDrive(*advance.endStatus, advance.releaseKeys);
    }
    if (!advance.frames.empty()) {
        updatePoses();
        emit timelineChanged();
        emit timeChanged();
    }
}

// While driving, a key goes to the drive. Otherwise it can take over the selected run, but only if
// that option is on and playback is running.
void RaceViewerController::setManualInput(const QString& input, bool active)
{
    if (!manual_.runtime()) {
        return;
    }
    if (manual_.driving()) {
        if (manual_.applyKey(input, active)) {
            emit manualInputChanged();
        } else {
            // Passing statusText_ back keeps the message on screen. The keys are not released
            // through the drive here, as that would come back into this method.
            finishManualDrive(statusText_, false);
        }
        return;
    }
    if (takeOverOnInput_ && playback_.playing()) {
        takeOverSelectedRun(input, active);
    }
}

// Turns the playing run into a drive from the current tick: the frames so far are copied, playback
// is paused, and the runtime is asked to take over. Returns true only once the drive is on.
bool RaceViewerController::takeOverSelectedRun(const QString& input, bool active)
{
    const RaceViewerRun* selected = selectedRun();
    if (!takeOverOnInput_ || !playback_.playing() || !loaded_ || loading_ || !manual_.runtime() || !selected
        || selected->frames.empty() || !ManualDriveSession::IsKey(input)) {
        return false;
    }
    const std::int64_t takeoverTick = std::max<std::int64_t>(currentTick(), 0);
    // The takeover tick itself is included: tick 40 of 100 frames copies 41 frames, 0 to 40. The
    // minimum keeps the copy within the run.
    const std::size_t copied = std::min<std::size_t>(static_cast<std::size_t>(takeoverTick) + 1, selected->frames.size());
    RaceViewerFrames frames(selected->frames.begin(), selected->frames.begin() + static_cast<std::ptrdiff_t>(copied));
    // Copies: pausing announces a change, after which the run may be gone.
    vantorel::experimental::PhysicsSandboxInputEvents baseInputs = manual_.takeoverBaseInputsFor(*selected);
    const QString sourceRunId = selected->id;

    // Taken before pause() stops playback, so that takeOver() can be given the state to go back
    // to. Without it, the run simply plays on.
    const std::optional<ManualDriveSavedPlayback> saved = manual_.savePlayback();
    if (!saved) {
        return false;
    }
    pause();
    switch (manual_.takeOver(std::move(baseInputs), sourceRunId, takeoverTick, simulationHorizonMs_, input, active,
                             *saved)) {
    case ManualTakeoverOutcome::Taken:
        break;
    // pause() has already stopped playback, so it is started again here; a plain refusal leaves it
    // paused.
    case ManualTakeoverOutcome::RefusedPlaybackRestored:
        play();
        return false;
    case ManualTakeoverOutcome::Refused:
        return false;
    }

    if (simulationDebugger_.active()) {
        simulationDebugger_.stop();
    }
    const RaceViewerFrame frame = FrameFromStateView(manual_.runtime()->view);
    // Two frames must not share a time. If the copy ends at 400 ms and the runtime stands at 400
    // ms, its frame replaces the last one; at 410 ms it is appended.
    if (!frames.empty() && frames.back().timeMs == frame.timeMs) {
        frames.back() = frame;
    } else {
        frames.push_back(frame);
    }
    addOrReplaceRun(ManualDriveSession::RunId, ManualDriveSession::RunLabel, std::move(frames), {}, true, nullptr);
    manual_.setDriving(true);
    setStatusText(QStringLiteral("Manual takeover"));
    manual_.startClock();
    emit manualDrivingChanged();
    emit manualInputChanged();
    return true;
}

// After a takeover this goes back to the source run and plays it from tick 0. A drive from the
// race start is restarted instead, with its held keys kept.
bool RaceViewerController::giveUpManualDrive()
{
    if (!manual_.driving() || !manual_.runtime()) {
        return false;
    }
    if (manual_.takeover().active) {
        // Looked up before anything is stopped, so if the source is gone the drive goes on.
        const RaceViewerRun* source = findRun(manual_.takeover().sourceRunId);
        if (!source) {
            setStatusText(QStringLiteral("Restarting the source race failed because it is no longer available."));
            return false;
        }
        // Copied because the signals and the selection change below can alter the runs that source
        // points into.
        const QString sourceId = source->id;
        const QString sourceLabel = source->label;
        manual_.stopClock();
        // Must be cleared before the selection, seek and play calls below, each of which returns
        // early while driving.
        manual_.setDriving(false);
        manual_.releaseKeys();
        manual_.clearTakeover();
        emit manualDrivingChanged();
        setSelectedRunId(sourceId);
        setCurrentTick(0);
        play();
        setStatusText(QStringLiteral("%1 restarted").arg(sourceLabel));
        return true;
    }
    manual_.stopClock();
    if (beginManualDrive(QStringLiteral("Manual drive restarted"), true)) {
        return true;
    }
    finishManualDrive(statusText_, false);
    return false;
}

bool RaceViewerController::respawnManualDrive()
{
    if (!manual_.driving() || !manual_.runtime()) {
        return false;
    }
    return manual_.queueRespawn();
}

// While driving, each release goes through setManualInput() like a real key event, so the drive
// sees it. Otherwise the key state is just cleared.
void RaceViewerController::releaseManualInputs()
{
    if (!manual_.driving()) {
        manual_.releaseKeys();
        return;
    }
    for (std::size_t key = 0; key < ManualDriveTakeover::KeyCount; ++key) {
        // Checked on each pass, because a release the drive does not accept ends the drive.
        if (!manual_.driving()) {
            return;
        }
        // After a takeover only keys marked as held are released; without one, each key gets a
        // release.
        if (!manual_.takeover().active || manual_.takeover().held[key]) {
            setManualInput(ManualDriveSession::KeyName(key), false);
        }
    }
}

void RaceViewerController::stopManualDrive()
{
    finishManualDrive(QStringLiteral("Manual drive stopped"), true);
}

// Ends the drive once; calls made while not driving do nothing. With releaseInputs the held keys
// are let go first, while the drive can still take them in.
void RaceViewerController::finishManualDrive(const QString& text, bool releaseInputs)
{
    if (!manual_.driving()) {
        return;
    }
    if (releaseInputs) {
        releaseManualInputs();
        // Releasing a key can itself finish the drive through setManualInput(), and then the work
        // below is already done.
        if (!manual_.driving()) {
            return;
        }
    }
    manual_.stopClock();
    manual_.setDriving(false);
    if (RaceViewerRun* run = findRun(ManualDriveSession::RunId)) {
        // Stored before the rebuild request below, since startStoredRunRebuilds() skips runs
        // without inputs.
        run->inputs = manual_.composeInputs();
        emit runsChanged();
    }
    manual_.releaseKeys();
    setStatusText(text);
    emit manualDrivingChanged();
    // The takeover record stays: the finished drive's script still reads it.
    if (loaded_ && manual_.runtime()) {
        requestInputPreview();
    }
    if (loaded_) {
        requestStoredRunRebuilds();
    }
}

// Asks for the script of the selected run with the current playback time; the result is empty when
// no run is selected.
QString RaceViewerController::currentInputScript() const
{
    const RaceViewerRun* run = selectedRun();
    return run ? manual_.scriptOf(*run, playback_.timeMs()) : QString();
}

}  // namespace quenwick::viewer
