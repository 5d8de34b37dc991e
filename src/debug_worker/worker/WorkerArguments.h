#pragma once

#include "vantorel/experimental/PhysicsSandboxOptions.h"

#include <cstdint>
#include <string>
#include <string_view>

// The worker's command line: <packs> <replay> <horizonMs> <script>.
namespace quenwick::debug_worker {

inline constexpr int kWorkerArgumentCount = 4;

inline constexpr std::string_view kArgumentCountMessage =
    "worker requires a Packs directory, replay path, Simulation horizon, and input script";

// The worker's sandbox runs 10 ms ticks after a 2600 ms countdown.
inline constexpr std::uint32_t kWorkerTickMs = 10;
inline constexpr std::uint32_t kWorkerPrestartMs = 2600;

// The sandbox's bounds for a canonical horizon of the worker's sandbox.
inline constexpr std::uint32_t kMinimumHorizonMs = kWorkerTickMs;
inline constexpr std::uint32_t kMaximumHorizonMs =
    vantorel::experimental::PhysicsSandboxMaximumHorizonMs(kWorkerPrestartMs, kWorkerTickMs);

// Plain decimal digits only (no sign, blank, fraction or suffix), within the
// bounds and on the tick; throws std::invalid_argument "invalid Simulation
// horizon" otherwise.
std::uint32_t ParseSimulationHorizon(std::string_view text);

}  // namespace quenwick::debug_worker
