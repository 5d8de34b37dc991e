#pragma once

#include "vantorel/validation/ValidationTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace quenwick {

// One tick of a sampled run: the fields of the tick's state view that the
// viewer shows, with their types.
struct SearchTimelineSample {
    std::uint64_t timeMs = 0;
    vantorel::Vector3 position;
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationZ = 0.0f;
    float rotationW = 1.0f;
    float accelerate = 0.0f;
    float brake = 0.0f;
    float steering = 0.0f;
    std::uint32_t checkpointsCollected = 0;
    std::uint32_t checkpointsTotal = 0;
    std::uint32_t completedLaps = 0;
    std::uint32_t totalLaps = 0;
    bool raceCompleted = false;
    std::optional<std::uint32_t> finishTimeMs;
    vantorel::Vector3 linearSpeed;
    float signedSpeed = 0.0f;
    float turbo = 0.0f;
    float cameraFlightTransition = 0.0f;
    bool burning = false;
    bool gearChanged = false;
    std::array<bool, 4> wheelContact{};
    std::array<bool, 4> wheelHasSurface{};
    vantorel::Vector3 cameraSupportUp;
};

// The starting tick, then one sample per simulated tick.
using SearchTimeline = std::vector<SearchTimelineSample>;

}  // namespace quenwick
