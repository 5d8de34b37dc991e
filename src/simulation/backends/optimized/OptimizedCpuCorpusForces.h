#pragma once

class CHmsCorpus;
class CHmsZoneDynamic;
class OptimizedCpuVehicleForceContext;

// The forces of one corpus on the native steps, bit for bit those of the
// zone's own force computation: the car's come from the compiled vehicle
// force model where it covers the car, everything else from the zone.
void ComputeCorpusForcesOptimizedCpuVehicle(CHmsZoneDynamic& zone, CHmsCorpus& corpus, float dt,
                                            OptimizedCpuVehicleForceContext& forces);
// The car's own forces alone, as the pass above computes them after the
// zone's fields and damping.
void ComputeOwnerForcesOptimizedCpuVehicle(CHmsCorpus& corpus, float dt, OptimizedCpuVehicleForceContext& forces);
