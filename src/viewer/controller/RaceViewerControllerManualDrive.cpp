// Manual drive from the race start and takeover of the selected run: the
// keys, the drive's step in real time, its end, and the script of a run.
#include "viewer/controller/RaceViewerController.h"

#include "viewer/loading/LibraryStep.h"
#include "viewer/manual/ManualDriveInputs.h"
#include "viewer/timing/RaceViewerCheckpointSplit.h"

#include "inputs/events/InputEventList.h"
#include "inputs/script/DebuggerInputScript.h"

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <utility>

namespace quenwick::viewer {

namespace race_viewer_controller_manual_drive_detail {

using vantorel::experimental::PhysicsSandboxInputAction;
using vantorel::experimental::PhysicsSandboxInputEvents;
using vantorel::experimental::PhysicsSandboxInputValueKind;
using vantorel::experimental::PhysicsSandboxSwitchState;

const QString ManualRunId = QStringLiteral("manual");
const QString ManualRunLabel = QStringLiteral("Manual");
constexpr std::int64_t TickMs = 10;
constexpr std::int64_t MaximumTicksPerStep = 32;
// One tick ahead of the view must stay a valid race time; a respawn needs two.
constexpr std::int64_t LatestKeyViewTimeMs = 2147483638;
constexpr std::int64_t LatestRespawnViewTimeMs = 2147483628;

struct ManualKey {
    const char* name;
    ManualDriveChannel channel;
    PhysicsSandboxInputAction action;
};

const std::array<ManualKey, 4> ManualKeys = {{
    {"left", ManualDriveChannel::Steering, PhysicsSandboxInputAction::SteerLeft},
    {"right", ManualDriveChannel::Steering, PhysicsSandboxInputAction::SteerRight},
    {"accelerate", ManualDriveChannel::Longitudinal, PhysicsSandboxInputAction::Accelerate},
    {"brake", ManualDriveChannel::Longitudinal, PhysicsSandboxInputAction::Brake},
}};

const ManualKey* FindKey(const QString& name)
{
    for (const ManualKey& key : ManualKeys) {
        if (name == QLatin1String(key.name)) {
            return &key;
        }
    }
    return nullptr;
}

QString Failure(const vantorel::experimental::PhysicsSandboxError& error)
{
    return QString::fromStdString(SandboxFailureText(error));
}

// The events of the list up to the first one later than the time.
PhysicsSandboxInputEvents UpTo(const PhysicsSandboxInputEvents& events, std::int32_t timeMs)
{
    PhysicsSandboxInputEvents prefix;
    for (const auto& event : events) {
        if (event.timeMs > timeMs) {
            break;
        }
        prefix.push_back(event);
    }
    return prefix;
}

// Whether the last switch event of the action in the list holds it down.
bool LastSwitchHeld(const PhysicsSandboxInputEvents& events, PhysicsSandboxInputAction action)
{
    std::optional<PhysicsSandboxSwitchState> last;
    for (const auto& event : events) {
        if (event.action == action && event.value.kind == PhysicsSandboxInputValueKind::Switch) {
            last = event.value.switchState;
        }
    }
    return last && *last != PhysicsSandboxSwitchState::Released;
}

bool LastGasNonZero(const PhysicsSandboxInputEvents& events)
{
    std::optional<std::int32_t> last;
    for (const auto& event : events) {
        if (event.action == PhysicsSandboxInputAction::Gas && event.value.kind == PhysicsSandboxInputValueKind::Analog) {
            last = event.value.analog;
        }
    }
    return last && *last != 0;
}

}  // namespace race_viewer_controller_manual_drive_detail

vantorel::experimental::PhysicsSandboxInputEvents RaceViewerController::composeManualInputs() const
{
    if (!manualDriveRuntime_) {
        return {};
    }
    return ComposeManualDriveInputs(takeover_.active ? takeover_.baseInputs : manualDriveRuntime_->baseInputs,
                                    takeover_.active, takeover_.steeringTimeMs, takeover_.longitudinalTimeMs,
                                    manualDriveRuntime_->manualInputs);
}

bool RaceViewerController::applyManualInputs()
{
    using race_viewer_controller_manual_drive_detail::Failure;
    if (!manualDriveRuntime_) {
        return false;
    }
    auto replaced = manualDriveRuntime_->sandbox.ReplaceInputs(composeManualInputs());
    if (!replaced) {
        setStatusText(QStringLiteral("Manual drive failed: %1").arg(Failure(replaced.Error())));
        return false;
    }
    return true;
}

void RaceViewerController::recordHeldManualKeys(std::int32_t timeMs)
{
    using namespace race_viewer_controller_manual_drive_detail;
    for (std::size_t index = 0; index < ManualKeys.size(); ++index) {
        if (takeover_.held[index]) {
            manualDriveRuntime_->manualInputs.push_back(SwitchEvent(timeMs, ManualKeys[index].action, true));
        }
    }
}

void RaceViewerController::clearManualKeys()
{
    if (takeover_.releaseKeys()) {
        emit manualInputChanged();
    }
}

void RaceViewerController::clearTakeoverRecord()
{
    const bool marked = takeover_.clear();
    manualDriveStartTick_ = 0;
    if (marked) {
        emit manualInputChanged();
    }
}

bool RaceViewerController::beginManualDrive(const QString& statusText, bool keepHeldKeys)
{
    using namespace race_viewer_controller_manual_drive_detail;
    if (!manualDriveRuntime_) {
        setStatusText(QStringLiteral("Manual drive failed: physics runtime is unavailable."));
        return false;
    }
    ManualDriveRuntime& runtime = *manualDriveRuntime_;
    auto restored = runtime.sandbox.RestoreState(runtime.initialState);
    if (!restored) {
        setStatusText(QStringLiteral("Manual drive failed: %1").arg(Failure(restored.Error())));
        return false;
    }
    auto horizon = runtime.sandbox.SetSimulationHorizonMs(static_cast<std::uint32_t>(simulationHorizonMs_));
    if (!horizon) {
        setStatusText(QStringLiteral("Manual drive failed: %1").arg(Failure(horizon.Error())));
        return false;
    }
    runtime.view = std::move(horizon).Value();
    runtime.horizonMs = static_cast<std::int32_t>(simulationHorizonMs_);
    clearTakeoverRecord();
    runtime.manualInputs.clear();
    if (keepHeldKeys) {
        recordHeldManualKeys(static_cast<std::int32_t>(runtime.view.timeMs));
    } else {
        clearManualKeys();
    }
    if (!applyManualInputs()) {
        return false;
    }
    addOrReplaceRun(ManualRunId, ManualRunLabel, {FrameFromStateView(runtime.view)}, {}, true, nullptr);
    manualDriveStartTick_ = runtime.view.tick;
    setStatusText(statusText);
    manualDriveClock_.restart();
    manualDriveTimer_.start();
    return true;
}

void RaceViewerController::startManualDrive()
{
    if (manualDriving_) {
        return;
    }
    if (!loaded_ || loading_ || !manualDriveRuntime_) {
        setStatusText(QStringLiteral("Load a map before starting manual drive."));
        return;
    }
    stopSimulationDebugger();
    retireInputPreview();
    retireStoredRunRebuilds();
    haltPlayback();
    if (beginManualDrive(QStringLiteral("Manual drive"), false)) {
        manualDriving_ = true;
        emit manualDrivingChanged();
    }
}

void RaceViewerController::manualDriveStep()
{
    using namespace race_viewer_controller_manual_drive_detail;
    if (!manualDriving_ || !manualDriveRuntime_) {
        return;
    }
    RaceViewerRun* run = findRun(ManualRunId);
    if (!run || runs_.selectedId() != ManualRunId || run->frames.empty()) {
        finishManualDrive(QStringLiteral("Manual drive stopped: run is unavailable."), false);
        return;
    }
    ManualDriveRuntime& runtime = *manualDriveRuntime_;
    const std::int64_t due = manualDriveStartTick_ + manualDriveClock_.elapsed() / TickMs - runtime.view.tick;
    const std::int64_t ticks = std::clamp<std::int64_t>(due, 0, MaximumTicksPerStep);
    bool appended = false;
    for (std::int64_t tick = 0; tick < ticks; ++tick) {
        if (static_cast<qint64>(runtime.view.timeMs) >= simulationHorizonMs_) {
            finishManualDrive(QStringLiteral("Manual drive complete"), true);
            break;
        }
        auto advanced = runtime.sandbox.AdvanceTicks(1);
        if (!advanced) {
            finishManualDrive(QStringLiteral("Manual drive failed: %1").arg(Failure(advanced.Error())), false);
            break;
        }
        runtime.view = std::move(advanced).Value();
        const RaceViewerFrame frame = FrameFromStateView(runtime.view);
        // Frames and splits grow in place: the run stays selected while driving.
        RaceViewerRun* manual = findRun(ManualRunId);
        const std::uint32_t handled = manual->frames.back().checkpointsCollected;
        manual->frames.push_back(frame);
        AppendCheckpointSplits(manual->checkpointSplits, handled, frame);
        playback_.setSpan(frame.timeMs, frame.timeMs);
        appended = true;
        if (frame.raceCompleted) {
            finishManualDrive(QStringLiteral("Manual drive complete"), true);
            break;
        }
    }
    if (appended) {
        updatePoses();
        emit timelineChanged();
        emit timeChanged();
    }
}

void RaceViewerController::setManualInput(const QString& input, bool active)
{
    if (!manualDriveRuntime_) {
        return;
    }
    if (manualDriving_) {
        if (applyManualInput(input, active)) {
            emit manualInputChanged();
        } else {
            finishManualDrive(statusText_, false);
        }
        return;
    }
    if (takeOverOnInput_ && playback_.playing()) {
        takeOverSelectedRun(input, active);
    }
}

bool RaceViewerController::applyManualInput(const QString& input, bool active)
{
    using namespace race_viewer_controller_manual_drive_detail;
    const ManualKey* key = FindKey(input);
    if (!key) {
        return true;
    }
    bool& flag = takeover_.held[static_cast<std::size_t>(key - ManualKeys.data())];
    std::optional<std::int32_t>& takeoverTime = takeover_.takenAt(key->channel);
    const bool firstTakeover = takeover_.active && !takeoverTime;
    if (!firstTakeover && flag == active) {
        return true;
    }
    ManualDriveRuntime& runtime = *manualDriveRuntime_;
    const std::uint64_t viewTimeMs = runtime.view.timeMs;
    if (viewTimeMs >= static_cast<std::uint64_t>(LatestKeyViewTimeMs)) {
        setStatusText(QStringLiteral("Manual drive failed: input time is outside the supported race range."));
        return false;
    }
    const std::int32_t recordAt = static_cast<std::int32_t>(viewTimeMs + TickMs);
    const std::size_t recordedBefore = runtime.manualInputs.size();
    const auto heldBefore = takeover_.held;
    const std::optional<std::int32_t> takeoverTimeBefore = takeoverTime;

    if (firstTakeover) {
        takeoverTime = recordAt;
        const PhysicsSandboxInputEvents sourceSoFar = UpTo(takeover_.baseInputs, recordAt);
        if (key->channel == ManualDriveChannel::Steering) {
            takeover_.held[ManualDriveTakeover::Left] = takeover_.held[ManualDriveTakeover::Right] = false;
            runtime.manualInputs.push_back(AnalogEvent(recordAt, PhysicsSandboxInputAction::Steer, 0));
            for (const PhysicsSandboxInputAction action :
                 {PhysicsSandboxInputAction::SteerLeft, PhysicsSandboxInputAction::SteerRight}) {
                if (LastSwitchHeld(sourceSoFar, action)) {
                    runtime.manualInputs.push_back(SwitchEvent(recordAt, action, false));
                }
            }
        } else {
            takeover_.held[ManualDriveTakeover::Accelerate] = takeover_.held[ManualDriveTakeover::Brake] = false;
            if (LastGasNonZero(sourceSoFar)) {
                runtime.manualInputs.push_back(AnalogEvent(recordAt, PhysicsSandboxInputAction::Gas, 0));
            }
            for (const PhysicsSandboxInputAction action : {PhysicsSandboxInputAction::Accelerate,
                                                           PhysicsSandboxInputAction::Gas,
                                                           PhysicsSandboxInputAction::Brake}) {
                if (LastSwitchHeld(sourceSoFar, action)) {
                    runtime.manualInputs.push_back(SwitchEvent(recordAt, action, false));
                }
            }
        }
    }
    if (flag != active) {
        flag = active;
        runtime.manualInputs.push_back(SwitchEvent(recordAt, key->action, active));
    }
    if (applyManualInputs()) {
        return true;
    }
    runtime.manualInputs.resize(recordedBefore);
    takeover_.held = heldBefore;
    takeoverTime = takeoverTimeBefore;
    return false;
}

vantorel::experimental::PhysicsSandboxInputEvents RaceViewerController::takeoverBaseInputsFor(
    const RaceViewerRun& run) const
{
    using namespace race_viewer_controller_manual_drive_detail;
    if (!manualDriveRuntime_) {
        return {};
    }
    PhysicsSandboxInputEvents source = run.id == ManualRunId ? composeManualInputs() : run.inputs;
    if (source.empty()) {
        source = InputsFromFrames(run.frames);
    }
    return WithMissingEventsOf(manualDriveRuntime_->baseInputs, source);
}

bool RaceViewerController::restoreTakeoverPlayback(const vantorel::experimental::PhysicsSandboxState& savedState,
                                                   const vantorel::experimental::PhysicsSandboxInputEvents& savedInputs)
{
    using race_viewer_controller_manual_drive_detail::Failure;
    ManualDriveRuntime& runtime = *manualDriveRuntime_;
    auto restored = runtime.sandbox.RestoreState(savedState);
    if (!restored) {
        setStatusText(
            QStringLiteral("Restoring playback after a failed takeover failed: %1").arg(Failure(restored.Error())));
        return false;
    }
    auto replaced = runtime.sandbox.ReplaceInputs(savedInputs);
    if (!replaced) {
        setStatusText(QStringLiteral("Restoring playback inputs after a failed takeover failed: %1")
                          .arg(Failure(replaced.Error())));
        return false;
    }
    auto view = runtime.sandbox.ReadState();
    if (!view) {
        setStatusText(QStringLiteral("Reading restored playback after a failed takeover failed: %1")
                          .arg(Failure(view.Error())));
        return false;
    }
    runtime.view = std::move(view).Value();
    return true;
}

bool RaceViewerController::takeOverSelectedRun(const QString& input, bool active)
{
    using namespace race_viewer_controller_manual_drive_detail;
    const RaceViewerRun* selected = selectedRun();
    if (!takeOverOnInput_ || !playback_.playing() || !loaded_ || loading_ || !manualDriveRuntime_ || !selected
        || selected->frames.empty() || !FindKey(input)) {
        return false;
    }
    ManualDriveRuntime& runtime = *manualDriveRuntime_;
    const std::int64_t takeoverTick = std::max<std::int64_t>(currentTick(), 0);
    const std::size_t copied = std::min<std::size_t>(static_cast<std::size_t>(takeoverTick) + 1, selected->frames.size());
    RaceViewerFrames frames(selected->frames.begin(), selected->frames.begin() + static_cast<std::ptrdiff_t>(copied));
    PhysicsSandboxInputEvents baseInputs = takeoverBaseInputsFor(*selected);
    const QString sourceRunId = selected->id;

    auto savedState = runtime.sandbox.CaptureState();
    auto savedInputs = runtime.sandbox.ReadInputs();
    if (!savedState || !savedInputs) {
        setStatusText(QStringLiteral("Manual takeover failed while saving the current simulation."));
        return false;
    }
    pause();
    const auto failTakeover = [&](const QString& text) {
        setStatusText(text);
        if (restoreTakeoverPlayback(savedState.Value(), savedInputs.Value())) {
            play();
        }
        return false;
    };
    auto restored = runtime.sandbox.RestoreState(runtime.initialState);
    if (!restored) {
        return failTakeover(QStringLiteral("Manual takeover failed: %1").arg(Failure(restored.Error())));
    }
    auto horizon = runtime.sandbox.SetSimulationHorizonMs(static_cast<std::uint32_t>(simulationHorizonMs_));
    if (!horizon) {
        return failTakeover(QStringLiteral("Manual takeover failed: %1").arg(Failure(horizon.Error())));
    }
    runtime.view = std::move(horizon).Value();
    runtime.horizonMs = static_cast<std::int32_t>(simulationHorizonMs_);
    auto replaced = runtime.sandbox.ReplaceInputs(baseInputs);
    if (!replaced) {
        return failTakeover(QStringLiteral("Manual takeover failed: %1").arg(Failure(replaced.Error())));
    }
    const std::int64_t restoredTick = runtime.view.tick;
    if (restoredTick < takeoverTick) {
        const std::int64_t ticks = takeoverTick - restoredTick;
        if (ticks > std::numeric_limits<std::uint32_t>::max()) {
            return failTakeover(QStringLiteral(
                "Manual takeover failed because the selected time is outside the supported race range."));
        }
        auto advanced = runtime.sandbox.AdvanceTicks(static_cast<std::uint32_t>(ticks));
        if (!advanced) {
            return failTakeover(QStringLiteral("Manual takeover failed: %1").arg(Failure(advanced.Error())));
        }
        runtime.view = std::move(advanced).Value();
    }

    // Kept for a key that cannot be applied: the takeover is then undone.
    ManualDriveTakeover previousTakeover = std::exchange(takeover_, ManualDriveTakeover{});
    PhysicsSandboxInputEvents previousManualInputs = std::move(runtime.manualInputs);

    takeover_.baseInputs = std::move(baseInputs);
    takeover_.sourceRunId = sourceRunId;
    takeover_.active = true;
    runtime.manualInputs.clear();

    if (!applyManualInput(input, active)) {
        takeover_ = std::move(previousTakeover);
        runtime.manualInputs = std::move(previousManualInputs);
        if (restoreTakeoverPlayback(savedState.Value(), savedInputs.Value())) {
            play();
        }
        return false;
    }

    if (simulationDebugger_.active()) {
        simulationDebugger_.stop();
    }
    const RaceViewerFrame frame = FrameFromStateView(runtime.view);
    if (!frames.empty() && frames.back().timeMs == frame.timeMs) {
        frames.back() = frame;
    } else {
        frames.push_back(frame);
    }
    addOrReplaceRun(ManualRunId, ManualRunLabel, std::move(frames), {}, true, nullptr);
    manualDriving_ = true;
    manualDriveStartTick_ = runtime.view.tick;
    setStatusText(QStringLiteral("Manual takeover"));
    manualDriveClock_.restart();
    manualDriveTimer_.start();
    emit manualDrivingChanged();
    emit manualInputChanged();
    return true;
}

bool RaceViewerController::giveUpManualDrive()
{
    if (!manualDriving_ || !manualDriveRuntime_) {
        return false;
    }
    if (takeover_.active) {
        const RaceViewerRun* source = findRun(takeover_.sourceRunId);
        if (!source) {
            setStatusText(QStringLiteral("Restarting the source race failed because it is no longer available."));
            return false;
        }
        const QString sourceId = source->id;
        const QString sourceLabel = source->label;
        manualDriveTimer_.stop();
        manualDriving_ = false;
        clearManualKeys();
        clearTakeoverRecord();
        emit manualDrivingChanged();
        setSelectedRunId(sourceId);
        setCurrentTick(0);
        play();
        setStatusText(QStringLiteral("%1 restarted").arg(sourceLabel));
        return true;
    }
    manualDriveTimer_.stop();
    if (beginManualDrive(QStringLiteral("Manual drive restarted"), true)) {
        return true;
    }
    finishManualDrive(statusText_, false);
    return false;
}

bool RaceViewerController::respawnManualDrive()
{
    using namespace race_viewer_controller_manual_drive_detail;
    if (!manualDriving_ || !manualDriveRuntime_) {
        return false;
    }
    ManualDriveRuntime& runtime = *manualDriveRuntime_;
    const std::uint64_t viewTimeMs = runtime.view.timeMs;
    if (viewTimeMs >= static_cast<std::uint64_t>(LatestRespawnViewTimeMs)) {
        setStatusText(QStringLiteral("Manual drive failed: respawn time is outside the supported race range."));
        return false;
    }
    const std::size_t recordedBefore = runtime.manualInputs.size();
    runtime.manualInputs.push_back(
        SwitchEvent(static_cast<std::int32_t>(viewTimeMs + TickMs), PhysicsSandboxInputAction::Respawn, true));
    recordHeldManualKeys(static_cast<std::int32_t>(viewTimeMs + 2 * TickMs));
    if (!applyManualInputs()) {
        runtime.manualInputs.resize(recordedBefore);
        return false;
    }
    setStatusText(QStringLiteral("Manual drive: respawn queued"));
    return true;
}

void RaceViewerController::releaseManualInputs()
{
    using namespace race_viewer_controller_manual_drive_detail;
    if (!manualDriving_) {
        clearManualKeys();
        return;
    }
    for (std::size_t index = 0; index < ManualKeys.size(); ++index) {
        if (!manualDriving_) {
            return;
        }
        if (!takeover_.active || takeover_.held[index]) {
            setManualInput(QLatin1String(ManualKeys[index].name), false);
        }
    }
}

void RaceViewerController::stopManualDrive()
{
    finishManualDrive(QStringLiteral("Manual drive stopped"), true);
}

void RaceViewerController::finishManualDrive(const QString& text, bool releaseInputs)
{
    using namespace race_viewer_controller_manual_drive_detail;
    if (!manualDriving_) {
        return;
    }
    if (releaseInputs) {
        releaseManualInputs();
        if (!manualDriving_) {
            return;
        }
    }
    manualDriveTimer_.stop();
    manualDriving_ = false;
    if (RaceViewerRun* run = findRun(ManualRunId)) {
        run->inputs = composeManualInputs();
        emit runsChanged();
    }
    clearManualKeys();
    setStatusText(text);
    emit manualDrivingChanged();
    // The takeover record stays: the finished drive's script still reads it.
    if (loaded_ && manualDriveRuntime_) {
        requestInputPreview();
    }
    if (loaded_) {
        requestStoredRunRebuilds();
    }
}

QString RaceViewerController::currentInputScript() const
{
    using namespace race_viewer_controller_manual_drive_detail;
    const RaceViewerRun* run = selectedRun();
    if (!run) {
        return {};
    }
    const bool manual = run->id == ManualRunId;
    if (manual && !manualDriveRuntime_) {
        return {};
    }
    PhysicsSandboxInputEvents events = manual ? composeManualInputs() : run->inputs;
    std::optional<std::int64_t> raceStart;
    for (const auto& event : events) {
        if (event.action == PhysicsSandboxInputAction::RaceRunning) {
            raceStart = raceStart ? std::min<std::int64_t>(*raceStart, event.timeMs) : event.timeMs;
        }
    }
    std::int64_t cutoff = raceStart.value_or(0) + playback_.timeMs() + (manual ? TickMs : 0);
    if (cutoff < -2147483647) {
        cutoff = std::numeric_limits<std::int32_t>::min();
    }
    PhysicsSandboxInputEvents kept;
    for (const auto& event : events) {
        if (event.timeMs <= cutoff) {
            kept.push_back(event);
        }
    }
    try {
        return QString::fromStdString(FormatDebuggerInputScript(kept));
    } catch (const std::exception&) {
        // A value no script can hold: nothing to copy.
        return {};
    }
}

}  // namespace quenwick::viewer
