#pragma once

#include "simulation/runtime/ReplaySimulationRuntime.h"

// The speculative-ticking backend: the optimized steps, with the binary32
// math path chosen afresh at every tick.
namespace vantorel::simulation {

void PrepareSpeculativeTicking(ReplaySimulationRuntime& runtime);
void CertifySpeculativeTickingForAdvance(ReplaySimulationRuntime& runtime);
ReplaySimulationStepExecution StepSpeculativeTicking(ReplaySimulationRuntime& runtime, const ReplayControlTick& tick);

}  // namespace vantorel::simulation
