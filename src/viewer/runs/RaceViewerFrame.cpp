/*
 * Converts search timeline samples and sandbox state views into the viewer's frames. A state view
 * is first made into a sample, so both sources go through the same field-by-field copy. The frames
 * hold plain values and keep no reference to their source.
 */
#include "viewer/runs/RaceViewerFrame.h"

#include "search/timeline/TimelineSampling.h"

namespace quenwick::viewer {

namespace race_viewer_frame_detail {

QVector3D ToQt(const vantorel::Vector3& value)
{
    return {value.x, value.y, value.z};
}

}  // namespace race_viewer_frame_detail

// The scalar comes last here but first in QQuaternion's constructor; all four are floats, so a
// mixed-up order would compile and turn the car wrongly. For example 0, 0, 0, 2 becomes scalar 1
// with a zero vector.
QQuaternion NormalisedRotation(float x, float y, float z, float w)
{
    return QQuaternion(w, x, y, z).normalized();
}

// Copied by hand: a field added to RaceViewerFrame keeps its default here until it gets a line of
// its own.
RaceViewerFrame FrameFromTimelineSample(const SearchTimelineSample& sample)
{
    using race_viewer_frame_detail::ToQt;
    RaceViewerFrame frame;
    frame.timeMs = static_cast<std::int64_t>(sample.timeMs);
    frame.position = ToQt(sample.position);
    frame.rotation = NormalisedRotation(sample.rotationX, sample.rotationY, sample.rotationZ, sample.rotationW);
    frame.accelerate = sample.accelerate;
    frame.brake = sample.brake;
    frame.steering = sample.steering;
    frame.checkpointsCollected = sample.checkpointsCollected;
    frame.checkpointsTotal = sample.checkpointsTotal;
    frame.completedLaps = sample.completedLaps;
    frame.totalLaps = sample.totalLaps;
    frame.raceCompleted = sample.raceCompleted;
    frame.finishTimeMs = sample.finishTimeMs;
    frame.linearSpeed = ToQt(sample.linearSpeed);
    frame.signedSpeed = sample.signedSpeed;
    frame.turbo = sample.turbo;
    frame.cameraFlightTransition = sample.cameraFlightTransition;
    frame.burning = sample.burning;
    frame.gearChanged = sample.gearChanged;
    frame.wheelContact = sample.wheelContact;
    frame.wheelHasSurface = sample.wheelHasSurface;
    frame.cameraSupportUp = ToQt(sample.cameraSupportUp);
    return frame;
}

// Gives one frame per sample in the same order, and an empty vector for an empty timeline.
RaceViewerFrames FramesFromTimeline(const SearchTimeline& samples)
{
    RaceViewerFrames frames;
    frames.reserve(samples.size());
    for (const SearchTimelineSample& sample : samples) {
        frames.push_back(FrameFromTimelineSample(sample));
    }
    return frames;
}

RaceViewerFrame FrameFromStateView(const vantorel::experimental::PhysicsSandboxStateView& view)
{
    return FrameFromTimelineSample(TimelineSampleOf(view));
}

}  // namespace quenwick::viewer
