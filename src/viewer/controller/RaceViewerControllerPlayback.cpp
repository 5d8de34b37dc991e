// Playback, the current time and selection, the car's pose and its camera.
#include "viewer/controller/RaceViewerController.h"

#include "app/validation/SearchRequestValidation.h"
#include "viewer/playback/FrameSampling.h"

#include <QtCore/QSettings>

#include <algorithm>
#include <exception>

namespace quenwick::viewer {

namespace race_viewer_controller_playback_detail {

// The search's own bound: a horizon shown here is one a search runs with.
constexpr qint64 MaxHorizonMs = app::kMaximumSimulationHorizonMs;

bool DiffersExactly(float a, float b)
{
    // A NaN always differs.
    return !(a == b);
}

bool PoseDiffers(const CarCameraPose& pose, const QVector3D& position, const QQuaternion& rotation,
                 const QVector3D& target, double fieldOfView)
{
    const float fresh[] = {pose.position.x(), pose.position.y(), pose.position.z(), pose.rotation.scalar(),
                           pose.rotation.x(), pose.rotation.y(), pose.rotation.z(), pose.target.x(),
                           pose.target.y(), pose.target.z()};
    const float stored[] = {position.x(), position.y(), position.z(), rotation.scalar(), rotation.x(),
                            rotation.y(), rotation.z(), target.x(), target.y(), target.z()};
    for (std::size_t index = 0; index < std::size(fresh); ++index) {
        if (DiffersExactly(fresh[index], stored[index])) {
            return true;
        }
    }
    return !(pose.fieldOfView == fieldOfView);
}

}  // namespace race_viewer_controller_playback_detail

const RaceViewerRun* RaceViewerController::selectedRun() const
{
    for (const RaceViewerRun& run : runs_) {
        if (run.id == selectedRunId_) {
            return &run;
        }
    }
    return nullptr;
}

RaceViewerRun* RaceViewerController::findRun(const QString& id)
{
    for (RaceViewerRun& run : runs_) {
        if (run.id == id) {
            return &run;
        }
    }
    return nullptr;
}

int RaceViewerController::selectedRunIndex() const
{
    for (std::size_t index = 0; index < runs_.size(); ++index) {
        if (runs_[index].id == selectedRunId_) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

qlonglong RaceViewerController::tickCount() const
{
    const RaceViewerRun* run = selectedRun();
    return run ? static_cast<qlonglong>(run->frames.size()) : 0;
}

qlonglong RaceViewerController::currentTick() const
{
    const RaceViewerRun* run = selectedRun();
    return run ? TickAtTime(run->frames.size(), timeMs_) : 0;
}

TickInputs RaceViewerController::inputsAtTick(std::int64_t tick) const
{
    const RaceViewerRun* run = selectedRun();
    if (!run || tick < 0 || static_cast<std::uint64_t>(tick) >= run->frames.size()) {
        return {};
    }
    const RaceViewerFrame& frame = run->frames[static_cast<std::size_t>(tick)];
    return {frame.accelerate, frame.brake, frame.steering};
}

std::int64_t RaceViewerController::seekLimitMs() const
{
    const RaceViewerRun* run = selectedRun();
    if (!run || run->frames.empty()) {
        return 0;
    }
    const std::int64_t last = run->frames.back().timeMs;
    return durationMs_ < last ? durationMs_ : std::max<std::int64_t>(last, 0);
}

void RaceViewerController::moveTimeTo(std::int64_t timeMs)
{
    if (timeMs == timeMs_) {
        return;
    }
    timeMs_ = timeMs;
    updatePoses();
    emit timeChanged();
}

void RaceViewerController::setTimeMs(qlonglong value)
{
    if (manualDriving_) {
        return;
    }
    moveTimeTo(value > durationMs_ ? durationMs_ : (value >= 1 ? value : 0));
}

void RaceViewerController::setCurrentTick(qlonglong tick)
{
    if (manualDriving_) {
        return;
    }
    const RaceViewerRun* run = selectedRun();
    qint64 ms = 0;
    if (run && !run->frames.empty()) {
        const qint64 last = static_cast<qint64>(run->frames.size()) - 1;
        ms = tick > last ? TickDurationMs * last : (tick <= 0 ? 0 : TickDurationMs * tick);
        ms = std::max<qint64>(std::min(ms, durationMs_), 0);
    } else {
        ms = std::min<qint64>(0, durationMs_);
    }
    moveTimeTo(ms);
}

void RaceViewerController::setSelectedRunId(const QString& value)
{
    if (manualDriving_) {
        return;
    }
    if (value != QLatin1String("debug")) {
        stopSimulationDebugger();
    }
    const RaceViewerRun* run = findRun(value);
    if (!run || value == selectedRunId_) {
        return;
    }
    haltPlayback();
    selectedRunId_ = value;
    durationMs_ = run->frames.empty() ? 0 : run->frames.back().timeMs;
    timeMs_ = durationMs_ < timeMs_ ? durationMs_ : std::max<qint64>(timeMs_, 0);
    updatePoses();
    emit selectedRunChanged();
    emit timelineChanged();
    emit timeChanged();
}

void RaceViewerController::updatePoses()
{
    if (runs_.empty()) {
        carPosition_ = QVector3D();
        carRotation_ = QQuaternion();
        emit poseChanged();
        updateCarCamera();
        return;
    }
    for (RaceViewerRun& run : runs_) {
        const RunPose pose = SampleRunPose(run.frames, timeMs_);
        run.position = pose.position;
        run.rotation = pose.rotation;
    }
    if (const RaceViewerRun* run = selectedRun()) {
        carPosition_ = run->position;
        carRotation_ = run->rotation;
    }
    emit poseChanged();
    updateCarCamera();
}

void RaceViewerController::updateCarCamera()
{
    using namespace race_viewer_controller_playback_detail;
    const RaceViewerRun* run = selectedRun();
    if (carCameraState_ && run) {
        std::optional<CarCameraPose> pose;
        bool failed = false;
        try {
            pose = carCameraState_->pose(*run, cameraPreset_, timeMs_);
        } catch (...) {
            // The library's camera refused: start afresh, unavailable until it answers.
            freshCarCameraState();
            failed = true;
        }
        if (!failed) {
            if (pose) {
                if (!carCameraAvailable_ || PoseDiffers(*pose, carCameraPosition_, carCameraRotation_,
                                                        carCameraTarget_, carCameraFieldOfView_)) {
                    carCameraAvailable_ = true;
                    carCameraPosition_ = pose->position;
                    carCameraRotation_ = pose->rotation;
                    carCameraTarget_ = pose->target;
                    carCameraFieldOfView_ = pose->fieldOfView;
                    emit cameraChanged();
                }
            } else if (carCameraAvailable_) {
                carCameraAvailable_ = false;
                emit cameraChanged();
            }
            return;
        }
    }
    if (carCameraAvailable_) {
        carCameraAvailable_ = false;
        emit cameraChanged();
    }
}

void RaceViewerController::haltPlayback()
{
    playbackTimer_.stop();
    if (simulationDebugger_.active()) {
        simulationDebugger_.pause();
    }
    if (playing_) {
        playing_ = false;
        emit playbackChanged();
    }
}

void RaceViewerController::play()
{
    const RaceViewerRun* run = selectedRun();
    if (simulationDebugger_.active()) {
        // The session steps the run "debug" itself; playing follows its stepping.
        if (!loaded_ || manualDriving_ || !run || playing_ || run->id != QLatin1String("debug")) {
            return;
        }
        timeMs_ = run->frames.empty() ? 0 : run->frames.back().timeMs;
        updatePoses();
        emit timeChanged();
        simulationDebugger_.play();
        return;
    }
    if (!loaded_ || !run || manualDriving_ || run->frames.empty() || playing_) {
        return;
    }
    setCurrentTick(timeMs_ < durationMs_ ? currentTick() : 0);
    playbackStartTick_ = currentTick();
    playbackClock_.restart();
    playbackTimer_.start();
    if (!playing_) {
        playing_ = true;
        emit playbackChanged();
    }
}

void RaceViewerController::playbackStep()
{
    const RaceViewerRun* run = selectedRun();
    if (!run || !playing_ || run->frames.empty()) {
        return;
    }
    // The wall clock sets the tick: missed timeouts skip ticks, never slow down.
    const qint64 tick = playbackClock_.elapsed() / TickDurationMs + playbackStartTick_;
    const qint64 last = static_cast<qint64>(run->frames.size()) - 1;
    if (tick < last) {
        setCurrentTick(tick);
        return;
    }
    if (!manualDriving_) {
        moveTimeTo(std::max<qint64>(durationMs_, 0));
    }
    haltPlayback();
}

void RaceViewerController::pause()
{
    haltPlayback();
}

void RaceViewerController::togglePlayback()
{
    if (playing_) {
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
    if (manualDriving_) {
        return;
    }
    moveTimeTo(std::max<qint64>(durationMs_, 0));
}

void RaceViewerController::setCameraPreset(int value)
{
    const int preset = value < 2 ? 1 : (value > 3 ? 3 : value);
    if (preset == cameraPreset_) {
        return;
    }
    cameraPreset_ = preset;
    QSettings().setValue(QStringLiteral("viewer/cameraPreset"), preset);
    freshCarCameraState();
    emit cameraPresetChanged();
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
    if (loaded_ && !loading_ && !manualDriving_ && manualDriveRuntime_) {
        requestInputPreview();
    }
}

void RaceViewerController::setSimulationHorizonMs(qlonglong value)
{
    using race_viewer_controller_playback_detail::MaxHorizonMs;
    if (value < 10 || value > MaxHorizonMs || value % 10 != 0 || value == simulationHorizonMs_) {
        return;
    }
    simulationHorizonMs_ = value;
    retireInputPreview();
    emit simulationHorizonMsChanged();
    if (!loaded_) {
        return;
    }
    stopSimulationDebugger();
    stopManualDrive();
    if (manualDriveRuntime_ && !manualDriving_) {
        requestInputPreview();
    }
    if (!manualDriving_) {
        requestStoredRunRebuilds();
    }
}

}  // namespace quenwick::viewer
