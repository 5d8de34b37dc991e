/*
 * Runs a drive on the runtime's sandbox at wall-clock pace. Keys become events in manualInputs,
 * composeInputs merges them with the base inputs, and applyInputs hands the sandbox the whole
 * list; advance then simulates the ticks that the clock says are due. A drive begins with restart,
 * from the scenario's start, or with takeOver, from a point in another run, and startClock must
 * follow before advance is called. Apart from the methods that test runtime_, the methods here
 * need it to be set. A key, respawn or takeover that the sandbox refuses is taken back from the
 * recorded inputs.
 */
#include "viewer/manual/ManualDriveSession.h"

#include "viewer/loading/LibraryStep.h"
#include "viewer/manual/ManualDriveInputs.h"

#include "inputs/script/DebuggerInputScript.h"

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <utility>

namespace quenwick::viewer {

namespace manual_drive_session_detail {

using vantorel::experimental::PhysicsSandboxInputAction;
using vantorel::experimental::PhysicsSandboxInputEvents;

// Must equal the tickDurationMs that ViewerSandboxOptions gives the sandbox, or drives run at the
// wrong speed and keys land off the tick.
constexpr std::int64_t TickMs = 10;
// Bounds the work of one advance call to 320 ms of race time; ticks beyond that stay due for the
// next call.
constexpr std::int64_t MaximumTicksPerStep = 32;
// One tick ahead of the view must stay a valid race time; a respawn needs two.
constexpr std::int64_t LatestKeyViewTimeMs = 2147483638;
// Both limits are refused themselves. The last view time that takes a respawn is 2147483627, and
// two ticks later is 2147483647, the largest 32-bit time.
constexpr std::int64_t LatestRespawnViewTimeMs = 2147483628;

// The two keys of a channel must stay next to each other in the table, because applyKey clears a
// pair as first and first + 1.
struct ManualKey {
    const char* name;
    ManualDriveChannel channel;
    PhysicsSandboxInputAction action;
};

// In the order of the takeover record's keys.
const std::array<ManualKey, ManualDriveTakeover::KeyCount> ManualKeys = {{
    {"left", ManualDriveChannel::Steering, PhysicsSandboxInputAction::SteerLeft},
    {"right", ManualDriveChannel::Steering, PhysicsSandboxInputAction::SteerRight},
    {"accelerate", ManualDriveChannel::Longitudinal, PhysicsSandboxInputAction::Accelerate},
    {"brake", ManualDriveChannel::Longitudinal, PhysicsSandboxInputAction::Brake},
}};

// The match is case-sensitive and an unknown name gives null. The pointer leads into the static
// table, so its distance from the table's start is the key's index in takeover_.held.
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

}  // namespace manual_drive_session_detail

// Compared with a run's id to tell the live drive, whose inputs are composed on demand, from runs
// that carry their own list.
const QString ManualDriveSession::RunId = QStringLiteral("manual");
const QString ManualDriveSession::RunLabel = QStringLiteral("Manual");

ManualDriveSession::ManualDriveSession(QObject* context, ManualDriveHooks hooks) : hooks_(std::move(hooks))
{
    // Half a tick, so a due tick waits little for the timer. The timer sets no pace: advance
    // counts ticks from the elapsed time, and a timeout may find none due.
    timer_.setInterval(5);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, context, [this] { hooks_.step(); });
}

bool ManualDriveSession::IsKey(const QString& input)
{
    return manual_drive_session_detail::FindKey(input) != nullptr;
}

// An index outside the table throws std::out_of_range.
QString ManualDriveSession::KeyName(std::size_t key)
{
    return QLatin1String(manual_drive_session_detail::ManualKeys.at(key).name);
}

// During a takeover the base is the source run's inputs; otherwise it is the scenario's inputs
// without driving.
vantorel::experimental::PhysicsSandboxInputEvents ManualDriveSession::composeInputs() const
{
    if (!runtime_) {
        return {};
    }
    return ComposeManualDriveInputs(takeover_.active ? takeover_.baseInputs : runtime_->baseInputs, takeover_.active,
                                    takeover_.steeringTimeMs, takeover_.longitudinalTimeMs, runtime_->manualInputs);
}

// Adds no release events and does not apply inputs itself, so the sandbox keeps the list it was
// last given.
void ManualDriveSession::releaseKeys()
{
    if (takeover_.releaseKeys()) {
        hooks_.keysChanged();
    }
}

void ManualDriveSession::clearTakeover()
{
    const bool marked = takeover_.clear();
    // Leaves the pacing origin at tick zero until startClock sets it from the view.
    startTick_ = 0;
    if (marked) {
        hooks_.keysChanged();
    }
}

// Replaces the sandbox's full list rather than adding to it. After a false result the caller has
// to take its new events out of manualInputs again, as applyKey and queueRespawn do.
bool ManualDriveSession::applyInputs()
{
    using manual_drive_session_detail::Failure;
    if (!runtime_) {
        return false;
    }
    auto replaced = runtime_->sandbox.ReplaceInputs(composeInputs());
    if (!replaced) {
        hooks_.status(QStringLiteral("Manual drive failed: %1").arg(Failure(replaced.Error())));
        return false;
    }
    return true;
}

// Only records the presses; they reach the sandbox with the caller's next applyInputs.
void ManualDriveSession::recordHeldKeys(std::int32_t timeMs)
{
    using namespace manual_drive_session_detail;
    for (std::size_t index = 0; index < ManualKeys.size(); ++index) {
        if (takeover_.held[index]) {
            runtime_->manualInputs.push_back(SwitchEvent(timeMs, ManualKeys[index].action, true));
        }
    }
}

// Returns the failure text, or nothing on success. The view and horizon change only after both
// sandbox calls succeed. If the second fails, the sandbox is already back at its start while the
// view is not, which is why takeOver answers a failure with restorePlayback.
std::optional<QString> ManualDriveSession::rewind(std::int64_t horizonMs)
{
    using manual_drive_session_detail::Failure;
    ManualDriveRuntime& runtime = *runtime_;
    auto restored = runtime.sandbox.RestoreState(runtime.initialState);
    if (!restored) {
        return Failure(restored.Error());
    }
    auto horizon = runtime.sandbox.SetSimulationHorizonMs(static_cast<std::uint32_t>(horizonMs));
    if (!horizon) {
        return Failure(horizon.Error());
    }
    runtime.view = std::move(horizon).Value();
    runtime.horizonMs = static_cast<std::int32_t>(horizonMs);
    return std::nullopt;
}

bool ManualDriveSession::restart(std::int64_t horizonMs, bool keepHeldKeys)
{
    if (!runtime_) {
        hooks_.status(QStringLiteral("Manual drive failed: physics runtime is unavailable."));
        return false;
    }
    // Comes first, so a failed rewind leaves the takeover, the recorded keys and the held flags as
    // they were.
    if (const std::optional<QString> failure = rewind(horizonMs)) {
        hooks_.status(QStringLiteral("Manual drive failed: %1").arg(*failure));
        return false;
    }
    clearTakeover();
    runtime_->manualInputs.clear();
    if (keepHeldKeys) {
        // Keys still down are recorded as pressed at the start time itself, since the earlier
        // presses were just cleared.
        recordHeldKeys(static_cast<std::int32_t>(runtime_->view.timeMs));
    } else {
        releaseKeys();
    }
    return applyInputs();
}

// Ties the present tick to the present moment, so time that passed before this call is not caught
// up.
void ManualDriveSession::startClock()
{
    startTick_ = runtime_->view.tick;
    clock_.restart();
    timer_.start();
}

// True means that nothing went wrong, which includes an unknown key or one already in that state.
// After a refusal the recorded keys, held flags and takeover time are as before.
bool ManualDriveSession::applyKey(const QString& input, bool active)
{
    using namespace manual_drive_session_detail;
    const ManualKey* key = FindKey(input);
    if (!key) {
        return true;
    }
    bool& flag = takeover_.held[static_cast<std::size_t>(key - ManualKeys.data())];
    std::optional<std::int32_t>& takeoverTime = takeover_.takenAt(key->channel);
    // The first key of a channel goes on even if its flag would not change, because it also has to
    // hand the channel over.
    const bool firstTakeover = takeover_.active && !takeoverTime;
    if (!firstTakeover && flag == active) {
        return true;
    }
    ManualDriveRuntime& runtime = *runtime_;
    const std::uint64_t viewTimeMs = runtime.view.timeMs;
    if (viewTimeMs >= static_cast<std::uint64_t>(LatestKeyViewTimeMs)) {
        hooks_.status(QStringLiteral("Manual drive failed: input time is outside the supported race range."));
        return false;
    }
    // One tick ahead, as the tick in view is already simulated: a key pressed at view time 5000 is
    // recorded at 5010.
    const std::int32_t recordAt = static_cast<std::int32_t>(viewTimeMs + TickMs);
    const std::size_t recordedBefore = runtime.manualInputs.size();
    const auto heldBefore = takeover_.held;
    const std::optional<std::int32_t> takeoverTimeBefore = takeoverTime;

    if (firstTakeover) {
        takeoverTime = recordAt;
        const std::size_t first = key->channel == ManualDriveChannel::Steering ? ManualDriveTakeover::Left
                                                                               : ManualDriveTakeover::Accelerate;
        // flag refers to one of these entries or to the other channel's pair never, so clearing
        // them resets it too. A press of a key already marked as held therefore still differs from
        // its flag below and is recorded after the releases.
        takeover_.held[first] = takeover_.held[first + 1] = false;
        const PhysicsSandboxInputEvents released = TakeoverReleaseEvents(takeover_.baseInputs, key->channel, recordAt);
        runtime.manualInputs.insert(runtime.manualInputs.end(), released.begin(), released.end());
    }
    if (flag != active) {
        flag = active;
        runtime.manualInputs.push_back(SwitchEvent(recordAt, key->action, active));
    }
    if (applyInputs()) {
        return true;
    }
    // New events were appended at the end, so cutting back to the old size removes just those.
    // ReplaceInputs was refused, so no second apply follows.
    runtime.manualInputs.resize(recordedBefore);
    takeover_.held = heldBefore;
    takeoverTime = takeoverTimeBefore;
    return false;
}

bool ManualDriveSession::queueRespawn()
{
    using namespace manual_drive_session_detail;
    ManualDriveRuntime& runtime = *runtime_;
    const std::uint64_t viewTimeMs = runtime.view.timeMs;
    if (viewTimeMs >= static_cast<std::uint64_t>(LatestRespawnViewTimeMs)) {
        hooks_.status(QStringLiteral("Manual drive failed: respawn time is outside the supported race range."));
        return false;
    }
    const std::size_t recordedBefore = runtime.manualInputs.size();
    runtime.manualInputs.push_back(
        SwitchEvent(static_cast<std::int32_t>(viewTimeMs + TickMs), PhysicsSandboxInputAction::Respawn, true));
    // With the view at 5000 the respawn falls at 5010 and the keys still held are pressed again at
    // 5020, one tick after it.
    recordHeldKeys(static_cast<std::int32_t>(viewTimeMs + 2 * TickMs));
    if (!applyInputs()) {
        runtime.manualInputs.resize(recordedBefore);
        return false;
    }
    hooks_.status(QStringLiteral("Manual drive: respawn queued"));
    return true;
}

// Returns the new frames and, if the drive ended, a status; it does not stop the timer itself.
ManualDriveAdvance ManualDriveSession::advance(std::int64_t horizonMs)
{
    using namespace manual_drive_session_detail;
    ManualDriveAdvance result;
    ManualDriveRuntime& runtime = *runtime_;
    // With startTick_ 260, 57 ms elapsed and the view at tick 263, 260 + 5 - 263 leaves 2 ticks
    // due.
    const std::int64_t due = startTick_ + clock_.elapsed() / TickMs - runtime.view.tick;
    // A view ahead of the clock gives 0 ticks. With 50 due, 32 run now and 18 remain, because due
    // is worked out from the clock each time.
    const std::int64_t ticks = std::clamp<std::int64_t>(due, 0, MaximumTicksPerStep);
    for (std::int64_t tick = 0; tick < ticks; ++tick) {
        // Tested before advancing, so no tick starts at or beyond the horizon.
        if (static_cast<std::int64_t>(runtime.view.timeMs) >= horizonMs) {
            result.endStatus = QStringLiteral("Manual drive complete");
            result.releaseKeys = true;
            break;
        }
        // One tick per call gives each tick its own frame and lets the loop stop on the very tick
        // that completes the race. Frames made before a failure are still returned.
        auto advanced = runtime.sandbox.AdvanceTicks(1);
        if (!advanced) {
            result.endStatus = QStringLiteral("Manual drive failed: %1").arg(Failure(advanced.Error()));
            break;
        }
        runtime.view = std::move(advanced).Value();
        result.frames.push_back(FrameFromStateView(runtime.view));
        if (result.frames.back().raceCompleted) {
            result.endStatus = QStringLiteral("Manual drive complete");
            result.releaseKeys = true;
            break;
        }
    }
    return result;
}

// To be called before takeOver, which rewinds the sandbox. The view is not saved, since
// restorePlayback reads it afresh.
std::optional<ManualDriveSavedPlayback> ManualDriveSession::savePlayback()
{
    auto state = runtime_->sandbox.CaptureState();
    auto inputs = runtime_->sandbox.ReadInputs();
    if (!state || !inputs) {
        hooks_.status(QStringLiteral("Manual takeover failed while saving the current simulation."));
        return std::nullopt;
    }
    return ManualDriveSavedPlayback{std::move(state).Value(), std::move(inputs).Value()};
}

bool ManualDriveSession::restorePlayback(const ManualDriveSavedPlayback& saved)
{
    using manual_drive_session_detail::Failure;
    ManualDriveRuntime& runtime = *runtime_;
    auto restored = runtime.sandbox.RestoreState(saved.state);
    if (!restored) {
        hooks_.status(
            QStringLiteral("Restoring playback after a failed takeover failed: %1").arg(Failure(restored.Error())));
        return false;
    }
    auto replaced = runtime.sandbox.ReplaceInputs(saved.inputs);
    if (!replaced) {
        hooks_.status(QStringLiteral("Restoring playback inputs after a failed takeover failed: %1")
                          .arg(Failure(replaced.Error())));
        return false;
    }
    auto view = runtime.sandbox.ReadState();
    if (!view) {
        hooks_.status(QStringLiteral("Reading restored playback after a failed takeover failed: %1")
                          .arg(Failure(view.Error())));
        return false;
    }
    // Reached only when state, inputs and view all came back, so the view is not replaced by a
    // half-restored one.
    runtime.view = std::move(view).Value();
    return true;
}

vantorel::experimental::PhysicsSandboxInputEvents ManualDriveSession::takeoverBaseInputsFor(
    const RaceViewerRun& run) const
{
    if (!runtime_) {
        return {};
    }
    // The live drive uses its composed list and other runs their own; a run without inputs has
    // them rebuilt from its frames.
    vantorel::experimental::PhysicsSandboxInputEvents source = run.id == RunId ? composeInputs() : run.inputs;
    if (source.empty()) {
        source = InputsFromFrames(run.frames);
    }
    // Merging skips events that both lists share, so the scenario's own events are not doubled.
    return WithMissingEventsOf(runtime_->baseInputs, source);
}

// Rebuilds the source run's state by simulating its inputs from the start up to tick, then applies
// the first key on top. The takeover record is swapped only after the simulation succeeds. On
// failure the outcome tells whether the saved playback could be put back.
ManualTakeoverOutcome ManualDriveSession::takeOver(vantorel::experimental::PhysicsSandboxInputEvents baseInputs,
                                                   const QString& sourceRunId, std::int64_t tick,
                                                   std::int64_t horizonMs, const QString& input, bool active,
                                                   const ManualDriveSavedPlayback& saved)
{
    using namespace manual_drive_session_detail;
    const auto refuse = [&](const QString& text) {
        hooks_.status(text);
        return restorePlayback(saved) ? ManualTakeoverOutcome::RefusedPlaybackRestored : ManualTakeoverOutcome::Refused;
    };
    ManualDriveRuntime& runtime = *runtime_;
    if (const std::optional<QString> failure = rewind(horizonMs)) {
        return refuse(QStringLiteral("Manual takeover failed: %1").arg(*failure));
    }
    auto replaced = runtime.sandbox.ReplaceInputs(baseInputs);
    if (!replaced) {
        return refuse(QStringLiteral("Manual takeover failed: %1").arg(Failure(replaced.Error())));
    }
    const std::int64_t restoredTick = runtime.view.tick;
    // A tick at or before the start needs no simulation, and the drive then begins from the start
    // state.
    if (restoredTick < tick) {
        const std::int64_t ticks = tick - restoredTick;
        // Checked before the cast below, which would otherwise cut a larger count down to its low
        // 32 bits.
        if (ticks > std::numeric_limits<std::uint32_t>::max()) {
            return refuse(QStringLiteral(
                "Manual takeover failed because the selected time is outside the supported race range."));
        }
        auto advanced = runtime.sandbox.AdvanceTicks(static_cast<std::uint32_t>(ticks));
        if (!advanced) {
            return refuse(QStringLiteral("Manual takeover failed: %1").arg(Failure(advanced.Error())));
        }
        runtime.view = std::move(advanced).Value();
    }

    // Kept for a key that cannot be applied: the takeover is then undone.
    ManualDriveTakeover previousTakeover = std::exchange(takeover_, ManualDriveTakeover{});
    PhysicsSandboxInputEvents previousManualInputs = std::move(runtime.manualInputs);
    takeover_.baseInputs = std::move(baseInputs);
    takeover_.sourceRunId = sourceRunId;
    takeover_.active = true;
    // A moved-from list has no promised content, so it is cleared before the first key is
    // recorded.
    runtime.manualInputs.clear();
    if (!applyKey(input, active)) {
        // applyKey has undone its own changes by now; this puts back the takeover and keys from
        // before the attempt.
        takeover_ = std::move(previousTakeover);
        runtime.manualInputs = std::move(previousManualInputs);
        return restorePlayback(saved) ? ManualTakeoverOutcome::RefusedPlaybackRestored : ManualTakeoverOutcome::Refused;
    }
    return ManualTakeoverOutcome::Taken;
}

// timeMs counts from the race start, while event times are on the sandbox's timeline. With the
// earliest RaceRunning at 2600 and timeMs 5000, the script holds events up to 7600, or up to 7610
// for the live drive. Without a RaceRunning event the race start is taken as 0.
QString ManualDriveSession::scriptOf(const RaceViewerRun& run, std::int64_t timeMs) const
{
    using namespace manual_drive_session_detail;
    const bool manual = run.id == RunId;
    if (manual && !runtime_) {
        return {};
    }
    const PhysicsSandboxInputEvents events = manual ? composeInputs() : run.inputs;
    std::optional<std::int64_t> raceStart;
    for (const auto& event : events) {
        if (event.action == PhysicsSandboxInputAction::RaceRunning) {
            raceStart = raceStart ? std::min<std::int64_t>(*raceStart, event.timeMs) : event.timeMs;
        }
    }
    // The drive's keys are recorded one tick ahead of the time shown.
    std::int64_t cutoff = raceStart.value_or(0) + timeMs + (manual ? TickMs : 0);
    // Holds the cutoff at the smallest 32-bit time, so events placed exactly there are kept
    // however early the requested time is.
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
