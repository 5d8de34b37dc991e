#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <cstdint>
#include <functional>

namespace quenwick::viewer {

// One timeout of playback: the tick to show, or the end of the run.
struct PlaybackStep {
    std::int64_t tick = 0;
    bool reachedEnd = false;

    bool operator==(const PlaybackStep&) const = default;
};

// The wall clock sets the tick: missed timeouts skip ticks, never slow
// playback down. The last frame ends it.
PlaybackStep NextPlaybackStep(std::int64_t elapsedMs, std::int64_t startTick, std::size_t frameCount);

// The time shown on the selected run's timeline and, while playing, the
// timer that moves it.
class PlaybackClock {
public:
    // onTimeout runs on the context's thread at each timeout while playing.
    PlaybackClock(QObject* context, std::function<void()> onTimeout);

    std::int64_t timeMs() const { return timeMs_; }
    std::int64_t durationMs() const { return durationMs_; }
    bool playing() const { return playing_; }

    // True when the time changed.
    bool moveTo(std::int64_t timeMs);
    // Sets the time without a change to announce.
    void placeAt(std::int64_t timeMs) { timeMs_ = timeMs; }
    // A new duration, the time kept within it.
    void fitTo(std::int64_t durationMs);
    // Both at once, for a timeline that grows as it is made.
    void setSpan(std::int64_t durationMs, std::int64_t timeMs);

    // A seek's time within the timeline.
    std::int64_t seekTime(std::int64_t requestedMs) const;
    // The time of a tick of a run of that many frames, within the timeline.
    std::int64_t timeOfTick(std::int64_t tick, std::size_t frameCount) const;

    // Starts the wall clock from that tick.
    void start(std::int64_t startTick);
    // True when it was playing.
    bool stop();
    // Playing as something else steps the run (the debugger's session), with
    // no timer of its own; true when it changed.
    bool follow(bool playing);
    PlaybackStep step(std::size_t frameCount) const;

private:
    QTimer timer_;
    QElapsedTimer wallClock_;
    std::int64_t startTick_ = 0;
    std::int64_t timeMs_ = 0;
    std::int64_t durationMs_ = 0;
    bool playing_ = false;
};

}  // namespace quenwick::viewer
