#pragma once

#include "simulation/runtime/ReplayBackend.h"
#include "vantorel/simulation/SimulationBackend.h"

#include <memory>

namespace vantorel::simulation {

// The backend object of a session's backend: Batched and any unknown value
// run as Reference.
std::unique_ptr<ReplayBackend> MakeReplayBackend(SimulationBackend backend);

}  // namespace vantorel::simulation
