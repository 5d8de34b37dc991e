/*
 * Connects the replay runtime to the optimized physics. SelectStep picks a runtime step function
 * by math path, and the table from PhysicsSteps supplies the zone ticks and corpus detectors, with
 * the reference entry first in each list. The table's functions share one signature per list, so
 * each unpacks from the inputs only what its path needs and falls back to a simpler path when a
 * pointer is null. The prepare and certify methods forward to the runtime, which holds the static
 * transforms, so the backend itself keeps no state here.
 */
#include "simulation/backends/optimized/OptimizedCpuReplayBackend.h"

#include "simulation/backends/optimized/OptimizedCpuCachedCorpusDetection.h"
#include "simulation/backends/optimized/OptimizedCpuCorpusDetection.h"
#include "simulation/backends/optimized/OptimizedCpuPhysicsStep.h"
#include "simulation/optimized_cpu/OptimizedCpuBinary32Math.h"

namespace optimized_cpu_replay_backend_detail {

// A missing cache or force context (never given by the world's own steps)
// takes the path that does without it: the same bits either way.
void StepZoneOptimizedCpu(CHmsZoneDynamic& zone, const ReplayPhysicsStepInputs& /*inputs*/)
{
    PhysicsStep2OptimizedCpu(zone);
}

void StepZoneOptimizedCpuCached(CHmsZoneDynamic& zone, const ReplayPhysicsStepInputs& inputs)
{
    if (inputs.staticTransforms == nullptr) {
        PhysicsStep2OptimizedCpu(zone);
        return;
    }
    PhysicsStep2OptimizedCpuCached(zone, *inputs.staticTransforms);
}

void StepZoneOptimizedCpuNativeBinary32(CHmsZoneDynamic& zone, const ReplayPhysicsStepInputs& inputs)
{
    // The native tick takes the context by reference, so without one the whole tick drops to the
    // plain optimized path, not just its forces.
    if (inputs.vehicleForces == nullptr) {
        PhysicsStep2OptimizedCpu(zone);
        return;
    }
    PhysicsStep2OptimizedCpuNativeBinary32(zone, *inputs.vehicleForces);
}

void StepZoneOptimizedCpuNativeBinary32Cached(CHmsZoneDynamic& zone, const ReplayPhysicsStepInputs& inputs)
{
    // Either pointer missing rules out the cached native tick, and the function called here then
    // tests the context again. With a context but no cache, the native uncached tick runs; with a
    // cache but no context, the plain uncached tick runs and the cache goes unused.
    if (inputs.vehicleForces == nullptr || inputs.staticTransforms == nullptr) {
        StepZoneOptimizedCpuNativeBinary32(zone, inputs);
        return;
    }
    PhysicsStep2OptimizedCpuNativeBinary32Cached(zone, *inputs.staticTransforms, *inputs.vehicleForces);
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

using SZone = CHmsCollisionManager::SZone;

void DetectOptimizedCpu(SZone& zone, CHmsCollisionBuffer& buffer, CHmsCorpus& corpus,
                        const ReplayPhysicsStepInputs& /*inputs*/)
{
    DetectCollisionsCorpusOptimizedCpu(zone, buffer, corpus);
}

void DetectOptimizedCpuCached(SZone& zone, CHmsCollisionBuffer& buffer, CHmsCorpus& corpus,
                              const ReplayPhysicsStepInputs& inputs)
{
    if (inputs.staticTransforms == nullptr) {
        DetectCollisionsCorpusOptimizedCpu(zone, buffer, corpus);
        return;
    }
    DetectCollisionsCorpusOptimizedCpuCached(zone, buffer, corpus, *inputs.staticTransforms);
}

// Detection needs no force context, so unlike the native zone tick this has nothing to test and no
// fallback.
void DetectOptimizedCpuNativeBinary32(SZone& zone, CHmsCollisionBuffer& buffer, CHmsCorpus& corpus,
                                      const ReplayPhysicsStepInputs& /*inputs*/)
{
    DetectCollisionsCorpusOptimizedCpuNativeBinary32(zone, buffer, corpus);
}

void DetectOptimizedCpuNativeBinary32Cached(SZone& zone, CHmsCollisionBuffer& buffer, CHmsCorpus& corpus,
                                            const ReplayPhysicsStepInputs& inputs)
{
    // Only the cache is lost here: the fallback stays on the native detector, so the math path
    // does not change within the detection.
    if (inputs.staticTransforms == nullptr) {
        DetectCollisionsCorpusOptimizedCpuNativeBinary32(zone, buffer, corpus);
        return;
    }
    DetectCollisionsCorpusOptimizedCpuNativeBinary32Cached(zone, buffer, corpus, *inputs.staticTransforms);
}

}  // namespace optimized_cpu_replay_backend_detail

namespace vantorel::simulation {

const ReplayPhysicsStepTable& OptimizedCpuPhysicsSteps()
{
    namespace d = optimized_cpu_replay_backend_detail;
    // Both lists keep the same order: reference, plain, cached, native, native cached. An entry
    // moved in one list only would pair a tick with another path's detector. Static storage lets
    // the function return a reference that stays valid after the call.
    static constexpr ReplayPhysicsStepTable Steps{
        {
            ReferencePhysicsStep,
            &d::StepZoneOptimizedCpu,
            &d::StepZoneOptimizedCpuCached,
            &d::StepZoneOptimizedCpuNativeBinary32,
            &d::StepZoneOptimizedCpuNativeBinary32Cached,
        },
        {
            ReferenceCorpusDetection,
            &d::DetectOptimizedCpu,
            &d::DetectOptimizedCpuCached,
            &d::DetectOptimizedCpuNativeBinary32,
            &d::DetectOptimizedCpuNativeBinary32Cached,
        },
    };
    return Steps;
}

const ReplayPhysicsStepTable& OptimizedCpuReplayBackend::PhysicsSteps() const
{
    return OptimizedCpuPhysicsSteps();
}

// Prepares and certifies in a single runtime call, so the transforms need no separate
// CertifyForAdvance before the first run of steps.
void OptimizedCpuReplayBackend::PrepareForTimeline(ReplaySimulationRuntime& runtime) const
{
    runtime.PrepareAndCertifyOptimizedCpuStaticTransforms();
}

// Prepares without certifying; certification is left to CertifyForAdvance.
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
    // Any path other than X86Sse2 gets the plain step. The result is a bare function pointer, so
    // the choice holds for as long as the caller keeps it and is not made again per tick.
    if (SelectOptimizedCpuBinary32MathPathForActiveExecution() == OptimizedCpuBinary32MathPath::X86Sse2) {
        return &d::StepOptimizedCpuNativeBinary32;
    }
    return &d::StepOptimizedCpu;
}

}  // namespace vantorel::simulation
