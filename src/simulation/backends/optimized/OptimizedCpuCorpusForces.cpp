/*
 * Forwards both force computations to the vehicle routing and keeps no state of its own; what must
 * persist between calls belongs in the caller's force context.
 */
#include "simulation/backends/optimized/OptimizedCpuCorpusForces.h"

#include "simulation/optimized_cpu/OptimizedCpuVehicleForceRouting.h"

void ComputeCorpusForcesOptimizedCpuVehicle(CHmsZoneDynamic& zone, CHmsCorpus& corpus, float dt,
                                            OptimizedCpuVehicleForceContext& forces)
{
    OptimizedCpuComputeCorpusForcesWithVehicleRouting(zone, &corpus, dt, forces);
}

void ComputeOwnerForcesOptimizedCpuVehicle(CHmsCorpus& corpus, float dt, OptimizedCpuVehicleForceContext& forces)
{
    OptimizedCpuComputeOwnerForcesWithVehicleRouting(corpus, dt, forces);
}
