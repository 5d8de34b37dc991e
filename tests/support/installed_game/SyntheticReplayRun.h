#pragma once

// The synthetic installed game's replays prepared for the simulation the way
// the library prepares a replay: the one preparation that the end-to-end
// tests and the benchmarks share (the demo writes the same game and replay).
//
//   auto game = gametest::SyntheticInstalledGame::Create();
//   std::string failure;
//   std::optional<gametest::PreparedReplayRun> run =
//       gametest::PrepareReplayRun(*game, gametest::SyntheticReplayBytes(gametest::SmallCircuit()), &failure);
//   dodo::simulation::DeterministicExecutionScope scope;
//   run->session->SimulateTimeline(run->definition, run->plan.ticks, run->validationSeed);
//
// The map and the car: the library's own preparation of a replay's session
// over the game's Packs folder (the routed packs, the map preloaded with its
// water and static scene, the car's definition), with the race configured
// from the map's play mode and laps. The inputs: the replay's input
// timeline as a control plan of 10 ms ticks after the sandbox's 2600 ms
// pre-start, observed once at the horizon, with stunt scoring on a stunts
// map.

#include "engine/core/Types.h"
#include "format/replay/ReplayFile.h"
#include "simulation/control/ReplayControlTick.h"
#include "simulation/runtime/definition/ReplaySimulationDefinition.h"
#include "simulation/runtime/session/ReplaySimulationSession.h"
#include "support/installed_game/SyntheticInstalledGame.h"
#include "vantorel/simulation/SimulationBackend.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gametest {

// The sandbox's defaults (PhysicsSandboxOptions): the tick and the pre-start
// before the race start, in simulation time.
inline constexpr u32 ReplayRunTickMs = 10;
inline constexpr u32 ReplayRunPrestartMs = 2600;
// The input time of the race start in the replays' input timelines.
inline constexpr u32 ReplayRunInputTimeBaseMs = 100000;
// The horizon of a run past the end of the replay's inputs.
inline constexpr u32 ReplayRunHorizonMarginMs = 200;

// A session with the replay's map prepared, activated and its race
// configured; null at the first step that fails, with its name in failure.
std::unique_ptr<ReplaySimulationSession> PrepareReplaySession(const SyntheticInstalledGame& game,
                                                              const DodoFormat::ReplayFile& replay,
                                                              vantorel::SimulationBackend backend,
                                                              std::string* failure = nullptr);

struct PreparedReplayRun {
    DodoFormat::ReplayFile replay;
    ReplaySimulationDefinition definition;
    // The replay's inputs, from the first tick to the horizon (the end of
    // the recorded inputs plus ReplayRunHorizonMarginMs after the pre-start).
    ReplayControlPlan plan;
    u32 validationSeed = 0;
    std::unique_ptr<ReplaySimulationSession> session;
};

// The replay decoded and prepared for a run; no value at the first step
// that fails, with its name in failure.
std::optional<PreparedReplayRun> PrepareReplayRun(const SyntheticInstalledGame& game, const std::vector<u8>& replayBytes,
                                                  std::string* failure = nullptr,
                                                  vantorel::SimulationBackend backend =
                                                      vantorel::SimulationBackend::Reference);

// The control plan of the replay's inputs up to horizonMs after the pre-start.
std::optional<ReplayControlPlan> ReplayRunControlPlan(const DodoFormat::ReplayFile& replay, u32 horizonMs);

}  // namespace gametest
