#pragma once

#include "viewer/runs/RaceViewerFrame.h"

#include <QtGui/QQuaternion>
#include <QtGui/QVector3D>

#include <cstddef>
#include <cstdint>

namespace quenwick::viewer {

// One tick is 10 ms; frame n of a run is the state after n ticks.
inline constexpr std::int64_t TickDurationMs = 10;

// The index of the first frame at or after the time; the frame count when
// every frame is earlier. Frames are in increasing time.
std::size_t FirstFrameAtOrAfter(const RaceViewerFrames& frames, std::int64_t timeMs);

// The interpolation weight of a time between two frames, in single precision;
// 0 when the frames do not move forward in time.
float InterpolationWeight(std::int64_t timeMs, const RaceViewerFrame& before, const RaceViewerFrame& after);

struct RunPose {
    QVector3D position;
    QQuaternion rotation;
};

// Where a run's car is at a time: the first or last frame outside the run,
// slerped between frames inside it. No frames give the origin.
RunPose SampleRunPose(const RaceViewerFrames& frames, std::int64_t timeMs);

// The frame telemetry shows at a time: a recorded frame when the time falls
// on one or outside the run, else the frame before it with the time, the
// position, the velocity and the inputs interpolated.
RaceViewerFrame SampleTelemetryFrame(const RaceViewerFrames& frames, std::int64_t timeMs);

// The frame the chase cameras see at a time (frames not empty): as telemetry,
// but always at the asked time and with the rotation slerped too.
RaceViewerFrame SampleCameraFrame(const RaceViewerFrames& frames, std::int64_t timeMs);

// The tick shown at a time: within the run's frames, 0 without any.
std::int64_t TickAtTime(std::size_t frameCount, std::int64_t timeMs);

}  // namespace quenwick::viewer
