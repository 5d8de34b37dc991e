#pragma once

#include "simulation/runtime/ReplaySimulationRuntime.h"
#include "vantorel/simulation/SimulationBackend.h"

// What each backend makes a session do at the start of a run and at every
// tick. Reference and Batched step the reference physics; both optimized
// backends take the same steps and differ in when the math path is chosen.
namespace vantorel::simulation {

using ReplayRuntimeStep = ReplaySimulationStepExecution (*)(ReplaySimulationRuntime& runtime,
                                                            const ReplayControlTick& tick);

// After the runtime of a whole-timeline run has started.
void PrepareBackendForTimeline(ReplaySimulationRuntime& runtime, SimulationBackend backend);
// After a successful incremental start.
void PrepareBackendForIncremental(ReplaySimulationRuntime& runtime, SimulationBackend backend);
// Before the ticks of an incremental advance.
void CertifyBackendForAdvance(ReplaySimulationRuntime& runtime, SimulationBackend backend);
// The step of every tick of one call; the optimized backend's math path is
// chosen here, once. Null for the GPU backend, whose ticks run on the device.
ReplayRuntimeStep SelectBackendStep(SimulationBackend backend);

}  // namespace vantorel::simulation
