#pragma once

#include "simulation/runtime/definition/ReplaySimulationDefinition.h"
#include "validation/planning/ReplayAssetRoute.h"
#include "vantorel/simulation/SimulationBackend.h"
#include "vantorel/validation/ValidationError.h"

#include <memory>

class ReplaySimulationSession;

namespace DodoFormat {
class ReplayFile;
}

namespace vantorel::detail {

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

// Prepares the route's assets in the state, then the session of that
// backend and the definition; each failure is translated with the identity.
Result<PreparedReplaySimulation> PrepareReplaySimulation(ValidationState& state, const DodoFormat::ReplayFile& replay,
                                                         const ReplayAssetRoute& route, SimulationBackend backend,
                                                         const ReplayIdentity& identity);

// A GPU session's own account of a failure replaces the error's diagnostic.
ValidationError WithSessionDiagnostic(ValidationError error, const ReplaySimulationSession& session);

}  // namespace vantorel::detail
