/*
 * Connects the replay runtime to the optimized paths while every table entry is still the
 * reference tick. SelectStep chooses the runtime step by math path, so the native and plain steps
 * differ in the runtime call they make, not in the zone tick found in this table. The remaining
 * methods forward the preparing and certifying of static transforms to the runtime.
 */
#include "simulation/backends/optimized_cpu/OptimizedCpuReplayBackend.h"

#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

namespace optimized_cpu_replay_backend_detail {

ReplaySimulationStepExecution StepOptimizedCpu(ReplaySimulationRuntime& runtime, const ReplayControlTick& tick)
{
    return runtime.StepOptimizedCpu(tick);
}

ReplaySimulationStepExecution StepOptimizedCpuNativeBinary32(ReplaySimulationRuntime& runtime,
                                                             const ReplayControlTick& tick)
{
    return runtime.StepOptimizedCpuNativeBinary32(tick);
}

}  // namespace optimized_cpu_replay_backend_detail

namespace vantorel::simulation {

const ReplayPhysicsStepTable& OptimizedCpuPhysicsSteps()
{
    // The optimized kernels take their entries here. Until they are built,
    // each optimized path runs the reference tick, whose bits they must match
    // anyway.
    static constexpr ReplayPhysicsStepTable Steps{{
        ReferencePhysicsStep,  // Reference
        ReferencePhysicsStep,  // OptimizedCpu
        ReferencePhysicsStep,  // OptimizedCpuCached
        ReferencePhysicsStep,  // OptimizedCpuNativeBinary32
        ReferencePhysicsStep,  // OptimizedCpuNativeBinary32Cached
    }};
    return Steps;
}

const ReplayPhysicsStepTable& OptimizedCpuReplayBackend::PhysicsSteps() const
{
    return OptimizedCpuPhysicsSteps();
}

void OptimizedCpuReplayBackend::PrepareForTimeline(ReplaySimulationRuntime& runtime) const
{
    // Preparation comes first because certification applies to the transforms it has just set up.
    runtime.PrepareOptimizedCpuStaticTransforms();
    runtime.CertifyOptimizedCpuStaticTransformsForAdvance();
}

// Leaves the transforms uncertified, so CertifyForAdvance has to follow before steps rely on them.
void OptimizedCpuReplayBackend::PrepareForIncremental(ReplaySimulationRuntime& runtime) const
{
    runtime.PrepareOptimizedCpuStaticTransforms();
}

void OptimizedCpuReplayBackend::CertifyForAdvance(ReplaySimulationRuntime& runtime) const
{
    runtime.CertifyOptimizedCpuStaticTransformsForAdvance();
}

ReplayBackend::Step OptimizedCpuReplayBackend::SelectStep() const
{
    namespace d = optimized_cpu_replay_backend_detail;
    // Every result but X86Sse2 takes the plain step, which makes it the default for other math
    // paths.
    if (SelectOptimizedCpuBinary32MathPathForActiveExecution() == OptimizedCpuBinary32MathPath::X86Sse2) {
        return &d::StepOptimizedCpuNativeBinary32;
    }
    return &d::StepOptimizedCpu;
}

}  // namespace vantorel::simulation
