/*
 * Reads a run's recorded frames at arbitrary times. A binary search finds the first frame at or
 * after the time, and that frame and its predecessor are blended by how far the time lies between
 * them; times outside the recording use the nearest end frame. The frames must be sorted by
 * ascending time for the search to work. The pose, telemetry and camera samplers share these steps
 * but differ in how they treat rotation and the frame's time.
 */
#include "viewer/playback/FrameSampling.h"

#include <algorithm>

namespace quenwick::viewer {

namespace frame_sampling_detail {

template <typename Value>
Value Blend(const Value& before, const Value& after, float weight)
{
    return before * (1.0f - weight) + after * weight;
}

// Copies the frame before and moves what changes smoothly between ticks.
RaceViewerFrame BlendedFrame(const RaceViewerFrame& before, const RaceViewerFrame& after, std::int64_t timeMs,
                             float weight)
{
    // What is not blended below, the rotation included, keeps the earlier frame's value until the
    // later frame's time is reached.
    RaceViewerFrame frame = before;
    frame.timeMs = timeMs;
    frame.position = Blend(before.position, after.position, weight);
    frame.linearSpeed = Blend(before.linearSpeed, after.linearSpeed, weight);
    frame.signedSpeed = Blend(before.signedSpeed, after.signedSpeed, weight);
    frame.accelerate = Blend(before.accelerate, after.accelerate, weight);
    frame.brake = Blend(before.brake, after.brake, weight);
    frame.steering = Blend(before.steering, after.steering, weight);
    return frame;
}

}  // namespace frame_sampling_detail

std::size_t FirstFrameAtOrAfter(const RaceViewerFrames& frames, std::int64_t timeMs)
{
    // With frames at 0, 10 and 20 ms, time 10 gives index 1, 15 gives 2, and 25 gives 3, the frame
    // count, which callers must check before indexing.
    const auto found = std::lower_bound(frames.begin(), frames.end(), timeMs,
                                        [](const RaceViewerFrame& frame, std::int64_t time) { return frame.timeMs < time; });
    return static_cast<std::size_t>(found - frames.begin());
}

float InterpolationWeight(std::int64_t timeMs, const RaceViewerFrame& before, const RaceViewerFrame& after)
{
    const std::int64_t span = after.timeMs - before.timeMs;
    // Frames with equal times would divide by zero; weight 0 keeps the earlier one. Otherwise 1004
    // between 1000 and 1010 gives 0.4.
    if (span <= 0) {
        return 0.0f;
    }
    return static_cast<float>(timeMs - before.timeMs) / static_cast<float>(span);
}

RunPose SampleRunPose(const RaceViewerFrames& frames, std::int64_t timeMs)
{
    if (frames.empty()) {
        return {};
    }
    const std::size_t index = FirstFrameAtOrAfter(frames, timeMs);
    // Handled first because the blend reads the frame at index - 1.
    if (index == 0) {
        return {frames.front().position, frames.front().rotation};
    }
    if (index == frames.size()) {
        return {frames.back().position, frames.back().rotation};
    }
    const RaceViewerFrame& before = frames[index - 1];
    const RaceViewerFrame& after = frames[index];
    const float weight = InterpolationWeight(timeMs, before, after);
    return {frame_sampling_detail::Blend(before.position, after.position, weight),
            QQuaternion::slerp(before.rotation, after.rotation, weight)};
}

RaceViewerFrame SampleTelemetryFrame(const RaceViewerFrames& frames, std::int64_t timeMs)
{
    if (frames.empty()) {
        return {};
    }
    const std::size_t index = FirstFrameAtOrAfter(frames, timeMs);
    if (index == frames.size()) {
        return frames.back();
    }
    // An exact hit returns the recorded frame with its own rotation; between frames the rotation
    // is the earlier frame's. Outside the recording the end frame keeps its own time.
    if (index == 0 || frames[index].timeMs == timeMs) {
        return frames[index];
    }
    const RaceViewerFrame& before = frames[index - 1];
    const RaceViewerFrame& after = frames[index];
    return frame_sampling_detail::BlendedFrame(before, after, timeMs, InterpolationWeight(timeMs, before, after));
}

RaceViewerFrame SampleCameraFrame(const RaceViewerFrames& frames, std::int64_t timeMs)
{
    // Needs at least one frame, as index 0 reads the front. Unlike telemetry, an end frame is
    // stamped with the time asked for.
    const std::size_t index = FirstFrameAtOrAfter(frames, timeMs);
    if (index == 0 || index == frames.size()) {
        RaceViewerFrame frame = index == 0 ? frames.front() : frames.back();
        frame.timeMs = timeMs;
        return frame;
    }
    if (frames[index].timeMs == timeMs) {
        return frames[index];
    }
    const RaceViewerFrame& before = frames[index - 1];
    const RaceViewerFrame& after = frames[index];
    const float weight = InterpolationWeight(timeMs, before, after);
    RaceViewerFrame frame = frame_sampling_detail::BlendedFrame(before, after, timeMs, weight);
    // Replaces the earlier frame's rotation that the blend copied, so the camera turns smoothly
    // between ticks.
    frame.rotation = QQuaternion::slerp(before.rotation, after.rotation, weight).normalized();
    return frame;
}

std::int64_t TickAtTime(std::size_t frameCount, std::int64_t timeMs)
{
    if (frameCount == 0) {
        return 0;
    }
    const std::int64_t last = static_cast<std::int64_t>(frameCount) - 1;
    // Clamped to valid indices: with 5 frames a negative time gives 0 and a time past the end
    // gives 4.
    return std::min(last, std::max<std::int64_t>(timeMs / TickDurationMs, 0));
}

}  // namespace quenwick::viewer
