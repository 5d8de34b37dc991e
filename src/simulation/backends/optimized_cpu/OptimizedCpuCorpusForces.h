#pragma once

class CHmsCorpus;
class CHmsZoneDynamic;
class OptimizedCpuVehicleForceContext;

// The forces of one corpus on the native steps: those of the zone's own
// force computation, bit for bit. Today every corpus takes that
// computation; the compiled vehicle forces take the car's here once the
// context can give them.
void ComputeCorpusForcesOptimizedCpuVehicle(CHmsZoneDynamic& zone, CHmsCorpus& corpus, float dt,
                                            OptimizedCpuVehicleForceContext& forces);
