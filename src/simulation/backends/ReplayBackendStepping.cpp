/*
 * Maps a backend to the calls that ready a runtime and to the function that advances it by a tick.
 * Readying has two parts, prepare and certify. A timeline run does both at once, while an
 * incremental run prepares after its start and certifies before each advance. Backends without
 * such work pass through untouched.
 */
#include "simulation/backends/ReplayBackendStepping.h"

#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"
#include "simulation/backends/speculative_ticking/SpeculativeTicking.h"

namespace replay_backend_stepping_detail {

// These wrappers give the runtime's member functions the plain signature of ReplayRuntimeStep, so
// a caller can hold any step as one pointer.
ReplaySimulationStepExecution StepReference(ReplaySimulationRuntime& runtime, const ReplayControlTick& tick)
{
    return runtime.Step(tick);
}

ReplaySimulationStepExecution StepOptimizedCpu(ReplaySimulationRuntime& runtime, const ReplayControlTick& tick)
{
    return runtime.StepOptimizedCpu(tick);
}

ReplaySimulationStepExecution StepOptimizedCpuNativeBinary32(ReplaySimulationRuntime& runtime,
                                                             const ReplayControlTick& tick)
{
    return runtime.StepOptimizedCpuNativeBinary32(tick);
}

}  // namespace replay_backend_stepping_detail

namespace vantorel::simulation {

void PrepareBackendForTimeline(ReplaySimulationRuntime& runtime, SimulationBackend backend)
{
    // Preparation comes before certification, the same order an incremental run follows across its
    // two calls.
    if (backend == SimulationBackend::OptimizedCpu) {
        runtime.PrepareOptimizedCpuStaticTransforms();
        runtime.CertifyOptimizedCpuStaticTransformsForAdvance();
    } else if (backend == SimulationBackend::SpeculativeTicking) {
        PrepareSpeculativeTicking(runtime);
        CertifySpeculativeTickingForAdvance(runtime);
    }
}

void PrepareBackendForIncremental(ReplaySimulationRuntime& runtime, SimulationBackend backend)
{
    if (backend == SimulationBackend::OptimizedCpu) {
        runtime.PrepareOptimizedCpuStaticTransforms();
    } else if (backend == SimulationBackend::SpeculativeTicking) {
        PrepareSpeculativeTicking(runtime);
    }
}

void CertifyBackendForAdvance(ReplaySimulationRuntime& runtime, SimulationBackend backend)
{
    if (backend == SimulationBackend::OptimizedCpu) {
        runtime.CertifyOptimizedCpuStaticTransformsForAdvance();
    } else if (backend == SimulationBackend::SpeculativeTicking) {
        CertifySpeculativeTickingForAdvance(runtime);
    }
}

// A caller must test the result for null before stepping with it.
ReplayRuntimeStep SelectBackendStep(SimulationBackend backend)
{
    namespace d = replay_backend_stepping_detail;
    switch (backend) {
    case SimulationBackend::OptimizedCpu:
        // Asked once per selection, not per tick: the returned pointer fixes the path, so a later
        // change of the active path needs a new selection.
        if (SelectOptimizedCpuBinary32MathPathForActiveExecution() == OptimizedCpuBinary32MathPath::X86Sse2) {
            return &d::StepOptimizedCpuNativeBinary32;
        }
        return &d::StepOptimizedCpu;
    case SimulationBackend::SpeculativeTicking:
        return &StepSpeculativeTicking;
    case SimulationBackend::Cuda:
        return nullptr;
    case SimulationBackend::Reference:
    case SimulationBackend::Batched:
        break;
    }
    // Also reached by a value outside the enumeration, which therefore steps as Reference.
    return &d::StepReference;
}

}  // namespace vantorel::simulation
