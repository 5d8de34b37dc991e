#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The worker's two kinds of output line. A reader finds them by their
// markers among whatever else a debugger makes the process print:
//
//   @QUENWICK_STATE {"tick":0,"timeMs":0,"horizonMs":1000,"position":[...],...}
//   @QUENWICK_ERROR {"message":"reading replay failed: could not open replay file"}
namespace quenwick::debug_worker {

// What one state line carries: the car and the race after one tick.
struct WorkerStateLine {
    std::uint64_t tick = 0;
    std::uint64_t timeMs = 0;
    std::uint32_t horizonMs = 0;
    std::array<float, 3> position{};
    // x, y, z, w.
    std::array<float, 4> rotation{};
    std::array<float, 3> linearSpeed{};
    std::array<float, 3> angularSpeed{};
    std::array<float, 3> force{};
    std::array<float, 3> torque{};
    float accelerate = 0.0F;
    float brake = 0.0F;
    float steering = 0.0F;
    std::uint32_t checkpointsCollected = 0;
    std::uint32_t checkpointsTotal = 0;
    std::uint32_t completedLaps = 0;
    std::uint32_t totalLaps = 0;
    bool raceCompleted = false;
    std::uint32_t respawnCount = 0;
    std::optional<std::uint32_t> finishTimeMs;
    std::optional<std::uint32_t> stuntsScore;
};

// The marker, a blank, the JSON object without blanks and a line feed. Reals
// are widened to double and written with "%.17g"; one that is not finite is
// written as 0.
std::string FormatStateLine(const WorkerStateLine& state);

// The message as a JSON string, byte by byte: the short escapes, \u00XX for
// other bytes below 32, every other byte (UTF-8 included) as it is.
std::string FormatErrorLine(std::string_view message);

}  // namespace quenwick::debug_worker
