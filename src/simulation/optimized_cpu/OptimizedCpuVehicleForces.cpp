/*
 * Starts a tick for the routing context by clearing a single flag; the arguments are not read.
 */
#include "simulation/optimized_cpu/OptimizedCpuVehicleForces.h"

void OptimizedCpuVehicleForceContext::BeginTick(const CSceneVehicleCar&,
                                                vantorel::simulation::OptimizedCpuBinary32MathPath,
                                                const CHmsItem::CCallback*) noexcept
{
    compiledThisTick_ = false;
}
