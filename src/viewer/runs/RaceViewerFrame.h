#pragma once

#include "search/records/SearchTimelineSample.h"

#include "vantorel/experimental/PhysicsSandboxStateView.h"

#include <QtGui/QQuaternion>
#include <QtGui/QVector3D>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace quenwick::viewer {

// The car and the race at one tick of a run. The rotation is scalar first
// and normalised. The defaults are what a state view without a car holds,
// which is also what the viewer shows when it has no frame.
struct RaceViewerFrame {
    std::int64_t timeMs = 0;
    QVector3D position;
    QQuaternion rotation;
    float accelerate = 0.0f;
    float brake = 0.0f;
    float steering = 0.0f;
    std::uint32_t checkpointsCollected = 0;
    std::uint32_t checkpointsTotal = 0;
    std::uint32_t completedLaps = 0;
    std::uint32_t totalLaps = 1;
    bool raceCompleted = false;
    std::optional<std::uint32_t> finishTimeMs;
    QVector3D linearSpeed;
    float signedSpeed = 0.0f;
    float turbo = 0.0f;
    float cameraFlightTransition = 0.0f;
    bool burning = false;
    bool gearChanged = false;
    std::array<bool, 4> wheelContact{true, true, true, true};
    std::array<bool, 4> wheelHasSurface{true, true, true, true};
    QVector3D cameraSupportUp{0.0f, 1.0f, 0.0f};
};

using RaceViewerFrames = std::vector<RaceViewerFrame>;

// Library and search samples hold the rotation as x, y, z, w.
QQuaternion NormalisedRotation(float x, float y, float z, float w);

RaceViewerFrame FrameFromTimelineSample(const SearchTimelineSample& sample);
RaceViewerFrames FramesFromTimeline(const SearchTimeline& samples);
RaceViewerFrame FrameFromStateView(const vantorel::experimental::PhysicsSandboxStateView& view);

}  // namespace quenwick::viewer
