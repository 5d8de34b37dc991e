#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The worker's command line: <packs> <replay> <horizonMs> <script>.
namespace quenwick::debug_worker {

inline constexpr int kWorkerArgumentCount = 4;

inline constexpr std::string_view kArgumentCountMessage =
    "worker requires a Packs directory, replay path, Simulation horizon, and input script";

// The sandbox's bounds for a canonical horizon with a 10 ms tick and a
// 2600 ms countdown.
inline constexpr std::uint32_t kMinimumHorizonMs = 10;
inline constexpr std::uint32_t kMaximumHorizonMs = 2147481040;

// Read as the standard unsigned conversion reads it (trailing text is
// ignored); throws what that conversion throws, or std::invalid_argument
// "invalid Simulation horizon" for a value out of bounds or off the tick.
std::uint32_t ParseSimulationHorizon(const std::string& text);

}  // namespace quenwick::debug_worker
