/*
 * Turns elapsed wall time into ticks of a run and holds the time and duration shown on the
 * timeline. start fixes the first tick and restarts the wall clock; step then adds the elapsed
 * ticks to it at a timeout. The result can go through timeOfTick to become a time that moveTo
 * stores.
 */
#include "viewer/playback/PlaybackClock.h"

#include "viewer/playback/FrameSampling.h"

#include <algorithm>

namespace quenwick::viewer {

PlaybackStep NextPlaybackStep(std::int64_t elapsedMs, std::int64_t startTick, std::size_t frameCount)
{
    // Whole ticks, the rest dropped: 37 ms after a start at tick 100 gives 37 / 10 + 100 = 103.
    const std::int64_t tick = elapsedMs / TickDurationMs + startTick;
    const std::int64_t last = static_cast<std::int64_t>(frameCount) - 1;
    // Without frames last is -1, so tick 0 already ends playback. The tick itself is not clamped
    // and may lie past the last frame.
    return {tick, tick >= last};
}

PlaybackClock::PlaybackClock(QObject* context, std::function<void()> onTimeout)
{
    // Half a tick, so that punctual timeouts skip none.
    timer_.setInterval(5);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, context, std::move(onTimeout));
}

bool PlaybackClock::moveTo(std::int64_t timeMs)
{
    if (timeMs == timeMs_) {
        return false;
    }
    timeMs_ = timeMs;
    return true;
}

void PlaybackClock::fitTo(std::int64_t durationMs)
{
    durationMs_ = durationMs;
    timeMs_ = timeMs_ > durationMs_ ? durationMs_ : std::max<std::int64_t>(timeMs_, 0);
}

void PlaybackClock::setSpan(std::int64_t durationMs, std::int64_t timeMs)
{
    durationMs_ = durationMs;
    timeMs_ = timeMs;
}

std::int64_t PlaybackClock::seekTime(std::int64_t requestedMs) const
{
    return requestedMs > durationMs_ ? durationMs_ : std::max<std::int64_t>(requestedMs, 0);
}

std::int64_t PlaybackClock::timeOfTick(std::int64_t tick, std::size_t frameCount) const
{
    if (frameCount == 0) {
        return std::min<std::int64_t>(0, durationMs_);
    }
    const std::int64_t last = static_cast<std::int64_t>(frameCount) - 1;
    const std::int64_t ms = TickDurationMs * std::clamp<std::int64_t>(tick, 0, last);
    return std::max<std::int64_t>(std::min(ms, durationMs_), 0);
}

void PlaybackClock::start(std::int64_t startTick)
{
    startTick_ = startTick;
    wallClock_.restart();
    timer_.start();
    playing_ = true;
}

bool PlaybackClock::stop()
{
    timer_.stop();
    const bool wasPlaying = playing_;
    playing_ = false;
    return wasPlaying;
}

bool PlaybackClock::follow(bool playing)
{
    // The timer and the wall clock stay untouched.
    if (playing == playing_) {
        return false;
    }
    playing_ = playing;
    return true;
}

PlaybackStep PlaybackClock::step(std::size_t frameCount) const
{
    return NextPlaybackStep(wallClock_.elapsed(), startTick_, frameCount);
}

}  // namespace quenwick::viewer
