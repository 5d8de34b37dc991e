/*
 * Forwards the backend's prepare, certify and step calls to the runtime's optimized CPU routines;
 * only the step makes a choice of its own.
 */
#include "simulation/backends/speculative_ticking/SpeculativeTicking.h"

#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

namespace vantorel::simulation {

void PrepareSpeculativeTicking(ReplaySimulationRuntime& runtime)
{
    runtime.PrepareOptimizedCpuStaticTransforms();
}

void CertifySpeculativeTickingForAdvance(ReplaySimulationRuntime& runtime)
{
    runtime.CertifyOptimizedCpuStaticTransformsForAdvance();
}

ReplaySimulationStepExecution StepSpeculativeTicking(ReplaySimulationRuntime& runtime, const ReplayControlTick& tick)
{
    // Asked at each step and not cached; a path other than X86Sse2 takes StepOptimizedCpu below.
    if (SelectOptimizedCpuBinary32MathPathForActiveExecution() == OptimizedCpuBinary32MathPath::X86Sse2) {
        return runtime.StepOptimizedCpuNativeBinary32(tick);
    }
    return runtime.StepOptimizedCpu(tick);
}

}  // namespace vantorel::simulation
