#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace vantorel::camera {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Quaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Car (or camera) axes to world axes: +Z forward (the direction of view),
// +Y up. The rotation need not be normalised.
struct Transform {
    Quaternion rotation;
    Vector3 position;
};

// The car as a camera sees it in one frame.
struct RaceCameraVehicleState {
    // A value other than the one the camera last reset to resets it first.
    std::uint32_t targetId = 0;
    // Every smoothing is timed by it.
    std::uint32_t timeMs = 0;
    Transform transform;
    // World velocity, metres per second.
    Vector3 linearSpeed;
    // Forward speed, negative when reversing.
    float signedSpeed = 0.0f;
    float steering = 0.0f;
    float accelerate = 0.0f;
    float brake = 0.0f;
    // Non-zero while a turbo is active.
    float turbo = 0.0f;
    // Non-zero asks the Race3 camera for its low-speed flight view.
    float cameraFlightTransition = 0.0f;
    bool burning = false;
    bool gearChanged = false;
    // When false the inputs and wheel flags are ignored and the camera's
    // state of motion is kept.
    bool isVehicleCar = true;
    std::array<bool, 4> wheelContact = {true, true, true, true};
    std::array<bool, 4> wheelHasSurface = {true, true, true, true};
    // The up direction the Race and Race2 cameras keep.
    Vector3 cameraSupportUp = {0.0f, 1.0f, 0.0f};
};

struct RaceCameraSegment {
    Vector3 start;
    Vector3 end;
};

struct RaceCameraSegmentHit {
    // Where the first hit lies: 0 at the start, 1 at the end.
    float fraction = 0.0f;
};

// Answers whether a segment hits the scene; empty when the caller has no
// collision information.
using SegmentCollisionQuery = std::function<std::optional<RaceCameraSegmentHit>(const RaceCameraSegment&)>;

struct RaceCameraQuery {
    RaceCameraVehicleState vehicle;
    SegmentCollisionQuery segmentCollision;
};

// Clip distances of -1 are not set.
struct RaceCameraLens {
    float fieldOfViewDegrees = 90.0f;
    float parameter1 = 60.0f;
    float parameter2 = 3.0f;
    float nearClipDistance = -1.0f;
    float farClipDistance = -1.0f;
};

struct RaceCameraOutput {
    Transform transform;
    RaceCameraLens lens;
};

}  // namespace vantorel::camera
