// Playback, the current time and selection, the car's pose and its camera.
#include "viewer/controller/RaceViewerController.h"

#include "app/validation/SearchRequestValidation.h"
#include "viewer/playback/FrameSampling.h"

#include <algorithm>

namespace quenwick::viewer {

namespace race_viewer_controller_playback_detail {

// The search's own bound: a horizon shown here is one a search runs with.
constexpr qint64 MaxHorizonMs = app::kMaximumSimulationHorizonMs;

}  // namespace race_viewer_controller_playback_detail

qlonglong RaceViewerController::tickCount() const
{
    const RaceViewerRun* run = selectedRun();
    return run ? static_cast<qlonglong>(run->frames.size()) : 0;
}

// The tick is not stored but worked out from the playback time and the selected run's frame count,
// so it follows each change of either.
qlonglong RaceViewerController::currentTick() const
{
    const RaceViewerRun* run = selectedRun();
    return run ? TickAtTime(run->frames.size(), playback_.timeMs()) : 0;
}

// A negative tick, one past the last frame, or no selected run gives default inputs rather than an
// error.
TickInputs RaceViewerController::inputsAtTick(std::int64_t tick) const
{
    const RaceViewerRun* run = selectedRun();
    if (!run || tick < 0 || static_cast<std::uint64_t>(tick) >= run->frames.size()) {
        return {};
    }
    const RaceViewerFrame& frame = run->frames[static_cast<std::size_t>(tick)];
    return {frame.accelerate, frame.brake, frame.steering};
}

// The smaller of the playback duration and the last frame's time. With a duration of 5000 and a
// last frame at 4200 the limit is 4200; with a duration of 3000 it is 3000.
std::int64_t RaceViewerController::seekLimitMs() const
{
    const RaceViewerRun* run = selectedRun();
    if (!run || run->frames.empty()) {
        return 0;
    }
    const std::int64_t last = run->frames.back().timeMs;
    return playback_.durationMs() < last ? playback_.durationMs() : std::max<std::int64_t>(last, 0);
}

// The common end of each seek. It does not look at manual driving, so callers must do that first.
// If moveTo() reports no change, poses and signals are left alone.
void RaceViewerController::moveTimeTo(std::int64_t timeMs)
{
    if (!playback_.moveTo(timeMs)) {
        return;
    }
    updatePoses();
    emit timeChanged();
}

// While driving, the drive's own steps set the time, so seeks are ignored.
void RaceViewerController::setTimeMs(qlonglong value)
{
    if (manual_.driving()) {
        return;
    }
    moveTimeTo(playback_.seekTime(value));
}

void RaceViewerController::setCurrentTick(qlonglong tick)
{
    if (manual_.driving()) {
        return;
    }
    const RaceViewerRun* run = selectedRun();
    moveTimeTo(playback_.timeOfTick(tick, run ? run->frames.size() : 0));
}

// Switches the selection, which is fixed while driving. An unknown id or the one already selected
// changes no selection.
void RaceViewerController::setSelectedRunId(const QString& value)
{
    if (manual_.driving()) {
        return;
    }
    // The debugger session goes on only while its own run is chosen. This comes before the lookup,
    // so it also applies to an id that is not found.
    if (value != DebuggerRun::RunId) {
        stopSimulationDebugger();
    }
    const RaceViewerRun* run = findRun(value);
    if (!run || value == runs_.selectedId()) {
        return;
    }
    haltPlayback();
    runs_.select(value);
    // Needs the new selection for its duration, and must come before updatePoses(), which samples
    // at the playback time.
    fitTimelineToSelectedRun();
    updatePoses();
    emit selectedRunChanged();
    emit timelineChanged();
    emit timeChanged();
}

void RaceViewerController::fitTimelineToSelectedRun()
{
    playback_.fitTo(runs_.selectedDurationMs());
}

// Samples the runs at the current time and gives the car the selected run's pose. With no runs the
// car goes to the origin unrotated; with runs but no selection it keeps its last pose.
void RaceViewerController::updatePoses()
{
    if (runs_.empty()) {
        carPosition_ = QVector3D();
        carRotation_ = QQuaternion();
        emit poseChanged();
        updateCarCamera();
        return;
    }
    runs_.samplePoses(playback_.timeMs());
    if (const RaceViewerRun* run = selectedRun()) {
        carPosition_ = run->position;
        carRotation_ = run->rotation;
    }
    emit poseChanged();
    updateCarCamera();
}

void RaceViewerController::updateCarCamera()
{
    if (carCamera_.follow(selectedRun(), playback_.timeMs())) {
        emit cameraChanged();
    }
}

// Stops playback and also pauses an active debugger session, so callers need not tell the two
// apart. The signal is sent only if playback was running.
void RaceViewerController::haltPlayback()
{
    const bool wasPlaying = playback_.stop();
    if (simulationDebugger_.active()) {
        simulationDebugger_.pause();
    }
    if (wasPlaying) {
        emit playbackChanged();
    }
}

void RaceViewerController::play()
{
    const RaceViewerRun* run = selectedRun();
    if (simulationDebugger_.active()) {
        // The session steps the run "debug" itself; playing follows its stepping.
        if (!loaded_ || manual_.driving() || !run || playback_.playing() || run->id != DebuggerRun::RunId) {
            return;
        }
        // Following starts at the newest frame the session has delivered, or at 0 when there is
        // none. The playbackChanged signal is left to followDebuggerState().
        playback_.placeAt(run->frames.empty() ? 0 : run->frames.back().timeMs);
        updatePoses();
        emit timeChanged();
        simulationDebugger_.play();
        return;
    }
    if (!loaded_ || !run || manual_.driving() || run->frames.empty() || playback_.playing()) {
        return;
    }
    // Playing from the end starts over. With a duration of 4200, a time of 4190 continues from its
    // tick, while 4200 goes back to tick 0.
    setCurrentTick(playback_.timeMs() < playback_.durationMs() ? currentTick() : 0);
    playback_.start(currentTick());
    emit playbackChanged();
}

void RaceViewerController::playbackStep()
{
    const RaceViewerRun* run = selectedRun();
    if (!run || !playback_.playing() || run->frames.empty()) {
        return;
    }
    const PlaybackStep step = playback_.step(run->frames.size());
    if (!step.reachedEnd) {
        setCurrentTick(step.tick);
        return;
    }
    // The end is set by duration rather than by tick. moveTimeTo() has no driving check of its
    // own, hence the one here.
    if (!manual_.driving()) {
        moveTimeTo(std::max<qint64>(playback_.durationMs(), 0));
    }
    haltPlayback();
}

void RaceViewerController::pause()
{
    haltPlayback();
}

void RaceViewerController::togglePlayback()
{
    if (playback_.playing()) {
        haltPlayback();
    } else {
        play();
    }
}

void RaceViewerController::jumpToStart()
{
    haltPlayback();
    setCurrentTick(0);
}

void RaceViewerController::jumpToEnd()
{
    haltPlayback();
    // Playback is halted even while driving, but the time then stays with the drive.
    if (manual_.driving()) {
        return;
    }
    moveTimeTo(std::max<qint64>(playback_.durationMs(), 0));
}

void RaceViewerController::setCameraPreset(int value)
{
    if (!carCamera_.setPreset(value)) {
        return;
    }
    emit cameraPresetChanged();
    // Updated at once, so the new preset shows while playback is paused too.
    updateCarCamera();
}

void RaceViewerController::setTakeOverOnInput(bool value)
{
    if (value == takeOverOnInput_) {
        return;
    }
    takeOverOnInput_ = value;
    emit takeOverOnInputChanged();
}

void RaceViewerController::setPreviewInputScript(const QString& value)
{
    if (value == previewInputScript_) {
        return;
    }
    previewInputScript_ = value;
    emit previewInputScriptChanged();
    // The script is kept even when no preview can be requested now; the next build or debugger
    // start reads it.
    if (loaded_ && !loading_ && !manual_.driving() && manual_.runtime()) {
        requestInputPreview();
    }
}

void RaceViewerController::setSimulationHorizonMs(qlonglong value)
{
    using race_viewer_controller_playback_detail::MaxHorizonMs;
    // Accepts steps of 10 from 10 up to the maximum: 20 passes, while 0 and 25 are ignored without
    // a message.
    if (value < 10 || value > MaxHorizonMs || value % 10 != 0 || value == simulationHorizonMs_) {
        return;
    }
    simulationHorizonMs_ = value;
    // A preview under way was given the old horizon, so it is retired even before a map is loaded.
    retireInputPreview();
    emit simulationHorizonMsChanged();
    if (!loaded_) {
        return;
    }
    // The session received its horizon when it started, so it cannot go on with the new one.
    stopSimulationDebugger();
    stopManualDrive();
    if (manual_.runtime() && !manual_.driving()) {
        requestInputPreview();
    }
    if (!manual_.driving()) {
        requestStoredRunRebuilds();
    }
}

}  // namespace quenwick::viewer
