#pragma once

#include "viewer/manual/ManualDriveTakeover.h"
#include "viewer/runs/ManualDriveRuntime.h"
#include "viewer/runs/RaceViewerRun.h"

#include "vantorel/experimental/PhysicsSandboxInputs.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quenwick::viewer {

// What one real-time step of a drive simulated, and whether the drive ends
// there.
struct ManualDriveAdvance {
    RaceViewerFrames frames;
    // The drive's closing status when it ends after these frames.
    std::optional<QString> endStatus;
    // A drive that ended well lets go of its keys; a failed one keeps them.
    bool releaseKeys = false;
};

// How a takeover of a playing run went.
enum class ManualTakeoverOutcome { Taken, Refused, RefusedPlaybackRestored };

// The sandbox's copy before a takeover, to return to when it fails.
struct ManualDriveSavedPlayback {
    vantorel::experimental::PhysicsSandboxState state;
    vantorel::experimental::PhysicsSandboxInputEvents inputs;
};

// What a drive tells the viewer, each as it happens.
struct ManualDriveHooks {
    // At each timeout of the drive's clock.
    std::function<void()> step;
    // Every status the drive reports, failures included.
    std::function<void(const QString&)> status;
    // The held keys or the channels taken over changed.
    std::function<void()> keysChanged;
};

// Manual drive on the loaded map's live simulation: the keys become inputs
// one tick ahead, the sandbox steps in real time, and a takeover continues a
// run from a tick with the keys. Reports what went wrong as status texts; the
// viewer puts the frames it makes into its run "manual".
class ManualDriveSession {
public:
    static const QString RunId;
    static const QString RunLabel;

    // The clock's timeouts run on the context's thread.
    ManualDriveSession(QObject* context, ManualDriveHooks hooks);

    // The loaded map's runtime, or null; whatever was held or taken over stays.
    void useRuntime(std::shared_ptr<ManualDriveRuntime> runtime) { runtime_ = std::move(runtime); }
    const std::shared_ptr<ManualDriveRuntime>& runtime() const { return runtime_; }
    bool driving() const { return driving_; }
    void setDriving(bool driving) { driving_ = driving; }
    const ManualDriveTakeover& takeover() const { return takeover_; }

    static bool IsKey(const QString& input);
    static QString KeyName(std::size_t key);

    // The inputs the sandbox runs: the base or taken-over run's, then the keys.
    vantorel::experimental::PhysicsSandboxInputEvents composeInputs() const;
    void releaseKeys();
    // Forgets the run taken over and the clock's start.
    void clearTakeover();

    // Back to the race start with nothing recorded, the held keys pressed
    // again at once when kept.
    bool restart(std::int64_t horizonMs, bool keepHeldKeys);
    // Records a key one tick ahead; a key the simulation refuses leaves the
    // drive as it was. A first key of a taken-over channel releases what the
    // run held on it.
    bool applyKey(const QString& input, bool active);
    // A respawn one tick ahead, the held keys pressed again after it.
    bool queueRespawn();
    // The ticks the wall clock asks for since the last step, at most a few.
    ManualDriveAdvance advance(std::int64_t horizonMs);
    // Real time counts from the sandbox's tick now.
    void startClock();
    void stopClock() { timer_.stop(); }

    std::optional<ManualDriveSavedPlayback> savePlayback();
    // What a takeover of the run replays: its inputs, or those its frames
    // give, over the scenario's.
    vantorel::experimental::PhysicsSandboxInputEvents takeoverBaseInputsFor(const RaceViewerRun& run) const;
    // Replays the base inputs of the run of that id to the tick from the
    // race start and hands the channel of the key to the keys. A refused
    // takeover leaves the sandbox at the saved playback when it can.
    ManualTakeoverOutcome takeOver(vantorel::experimental::PhysicsSandboxInputEvents baseInputs,
                                   const QString& sourceRunId, std::int64_t tick, std::int64_t horizonMs,
                                   const QString& input, bool active, const ManualDriveSavedPlayback& saved);
    // The run's script up to the time; the drive's own run reads the keys.
    QString scriptOf(const RaceViewerRun& run, std::int64_t timeMs) const;

private:
    bool applyInputs();
    void recordHeldKeys(std::int32_t timeMs);
    // The sandbox at the race start under the horizon; the failure otherwise.
    std::optional<QString> rewind(std::int64_t horizonMs);
    bool restorePlayback(const ManualDriveSavedPlayback& saved);

    ManualDriveHooks hooks_;
    std::shared_ptr<ManualDriveRuntime> runtime_;
    ManualDriveTakeover takeover_;
    bool driving_ = false;
    std::int64_t startTick_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
};

}  // namespace quenwick::viewer
