/*
 * Passes the corpus straight to the zone's own force computation and leaves the force context
 * unused.
 */
#include "simulation/backends/optimized_cpu/OptimizedCpuCorpusForces.h"

#include "engine/physics/world/CHmsZoneDynamic.h"

void ComputeCorpusForcesOptimizedCpuVehicle(CHmsZoneDynamic& zone, CHmsCorpus& corpus, float dt,
                                            OptimizedCpuVehicleForceContext& /*forces*/)
{
    zone.ComputeCorpusForces(corpus, dt);
}
