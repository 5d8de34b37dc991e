#pragma once

#include "vantorel/finish_time/FinishTimeEstimate.h"
#include "vantorel/validation/ValidationTypes.h"

#include <array>
#include <cstdint>
#include <optional>

namespace vantorel::experimental {

// The car at one tick, in the simulation's own single-precision values.
struct PhysicsSandboxCarState {
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationZ = 0.0f;
    float rotationW = 1.0f;
    Vector3 position;
    Vector3 linearSpeed;
    Vector3 angularSpeed;
    Vector3 force;
    Vector3 torque;
    float signedSpeed = 0.0f;
    float turbo = 0.0f;
    float cameraFlightTransition = 0.0f;
    bool burning = false;
    bool gearChanged = false;
    std::array<bool, 4> wheelContact{true, true, true, true};
    std::array<bool, 4> wheelHasSurface{true, true, true, true};
    Vector3 cameraSupportUp{0.0f, 1.0f, 0.0f};
    Vector3 localSpeed;
    bool freeWheeling = false;
    bool lateralContact = false;
    bool sliding = false;
    std::int32_t gear = 0;
    float rpm = 0.0f;
    float turningRate = 0.0f;
    std::uint32_t turboType = 0;
    float turboBoostFactor = 0.0f;
    std::array<bool, 4> wheelSliding{};
    std::array<std::uint16_t, 4> wheelSurface{};
};

// A plain copy of the car and the race at the sandbox's current tick.
struct PhysicsSandboxStateView {
    // The race tick: ticks since the end of the countdown.
    std::uint64_t tick = 0;
    std::uint64_t timeMs = 0;
    // The current horizon.
    std::uint64_t durationMs = 0;
    MapEnvironment mapEnvironment = MapEnvironment::Unknown;
    VehicleModel vehicleModel = VehicleModel::Unknown;
    // Always present in a view read from a sandbox.
    std::optional<PlayMode> playMode;
    PhysicsSandboxCarState car;
    float accelerate = 0.0f;
    float brake = 0.0f;
    float steering = 0.0f;
    std::uint32_t checkpointsCollected = 0;
    std::uint32_t checkpointsTotal = 0;
    std::uint32_t completedLaps = 0;
    std::uint32_t totalLaps = 1;
    bool raceCompleted = false;
    // Race times, counted from the end of the countdown.
    std::optional<std::uint32_t> finishTimeMs;
    std::optional<FinishTimeEstimate> finishTime;
    std::uint32_t respawnCount = 0;
    // Present when stunts are simulated.
    std::optional<std::uint32_t> stuntsScore;
};

}  // namespace vantorel::experimental
