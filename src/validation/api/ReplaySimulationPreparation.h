#pragma once

#include "engine/core/Types.h"
#include "simulation/runtime/definition/ReplaySimulationDefinition.h"
#include "validation/planning/ReplayAssetRoute.h"
#include "vantorel/simulation/SimulationBackend.h"
#include "vantorel/validation/ValidationError.h"

#include <memory>

class CGameCtnReplayMapInput;
class ReplaySimulationSession;

namespace DodoFormat {
class ReplayFile;
}

namespace vantorel::detail {

struct PreparedAssets;
struct ValidationState;

// A session ready to run a replay: its map preloaded, its static scene
// active and no run yet, with the run's definition.
struct PreparedReplaySimulation {
    PreparedReplaySimulation();
    PreparedReplaySimulation(PreparedReplaySimulation&&) noexcept;
    PreparedReplaySimulation& operator=(PreparedReplaySimulation&&) noexcept;
    ~PreparedReplaySimulation();

    std::unique_ptr<ReplaySimulationSession> session;
    ReplaySimulationDefinition definition;
};

// The step of a session's preparation that failed, for callers that
// report each step their own way.
enum class ReplaySimulationPreparationStep : u8 {
    MapPreload,
    VehicleDefinition,
};

// The session of that backend with the map preloaded from the assets, and
// the definition; a failure is translated with the identity and, when asked,
// names its step.
Result<PreparedReplaySimulation> PrepareReplaySimulation(const PreparedAssets& assets,
                                                         const CGameCtnReplayMapInput& mapInput,
                                                         const ReplayAssetRoute& route, SimulationBackend backend,
                                                         const ReplayIdentity& identity,
                                                         ReplaySimulationPreparationStep* failedStep = nullptr);
// Prepares the route's assets in the state first.
Result<PreparedReplaySimulation> PrepareReplaySimulation(ValidationState& state, const DodoFormat::ReplayFile& replay,
                                                         const ReplayAssetRoute& route, SimulationBackend backend,
                                                         const ReplayIdentity& identity);

// A GPU session's own account of a failure replaces the error's diagnostic.
ValidationError WithSessionDiagnostic(ValidationError error, const ReplaySimulationSession& session);

}  // namespace vantorel::detail
