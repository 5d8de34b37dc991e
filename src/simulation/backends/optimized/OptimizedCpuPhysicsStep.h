#pragma once

class CHmsZoneDynamic;
class OptimizedCpuStaticSurfaceTransformCache;
class OptimizedCpuVehicleForceContext;

// The optimized ticks of a dynamic zone: the reference tick with the
// integration, the detection of each moving corpus (and, on the native
// steps, the forces) exchanged; corpus order, substep count and split, observer calls and
// collision response are the reference's, as are the contacts and states.
// The native steps need the thread's native square-root switch set, which
// the world's native steps do; the cached ones need a cache certified for
// the zone's collision zone, which the caller checks.
void PhysicsStep2OptimizedCpu(CHmsZoneDynamic& zone);
void PhysicsStep2OptimizedCpuCached(CHmsZoneDynamic& zone, const OptimizedCpuStaticSurfaceTransformCache& cache);
void PhysicsStep2OptimizedCpuNativeBinary32(CHmsZoneDynamic& zone, OptimizedCpuVehicleForceContext& forces);
void PhysicsStep2OptimizedCpuNativeBinary32Cached(CHmsZoneDynamic& zone,
                                                  const OptimizedCpuStaticSurfaceTransformCache& cache,
                                                  OptimizedCpuVehicleForceContext& forces);
