/*
 * Runs one tick of a dynamic zone by handing PhysicsStep2With a routines object that supplies the
 * forces, the detection, the dynamics before and after collision, and the response. The public
 * functions differ only in which object they build and in the flag, cache and force context they
 * put in it. The base struct holds the flag with the dynamics and response that all these ticks
 * share, and the derived structs add forces and detection. The objects refer to the caller's cache
 * and context without owning them, so both must stay alive until the call returns.
 */
#include "simulation/backends/optimized/OptimizedCpuPhysicsStep.h"

#include "engine/physics/world/CHmsZoneDynamicStepBody.h"
#include "simulation/backends/optimized/OptimizedCpuCachedCorpusDetection.h"
#include "simulation/backends/optimized/OptimizedCpuCollisionResponse.h"
#include "simulation/backends/optimized/OptimizedCpuCorpusDetection.h"
#include "simulation/backends/optimized/OptimizedCpuCorpusForces.h"
#include "simulation/backends/optimized/OptimizedCpuDynaIntegration.h"

namespace optimized_cpu_physics_step_detail {

using SZone = CHmsCollisionManager::SZone;

// The optimized ticks' collision response and their dynamics steps, with
// the native leaf's square roots on the native ticks. The flag is fixed for
// the whole call.
struct OptimizedDynamicsAndResponse {
    // Selects the integration here and, in CachedRoutines, the detector too. The other two derived
    // structs have their detector fixed by type, so they must be built with the matching value:
    // false for UncachedRoutines, true for NativeBinary32Routines.
    bool nativeBinary32;

    void DoPreCollisionDynamic(CHmsDyna& dyna, float dt)
    {
        if (nativeBinary32) {
            DoPreCollisionDynamicOptimizedCpuNativeBinary32(dyna, dt);
        } else {
            dyna.DoPreCollisionDynamic(dt);
        }
    }
    void DoPostCollisionDynamic(CHmsDyna& dyna)
    {
        if (nativeBinary32) {
            DoPostCollisionDynamicOptimizedCpuNativeBinary32(dyna);
        } else {
            dyna.DoPostCollisionDynamic();
        }
    }
    void RespondToCollisions(CHmsZoneDynamic&, CHmsCollisionBuffer& buffer)
    {
        // Neither the flag nor the zone plays a part: native and other ticks share this one
        // response.
        ComputeCollisionResponseOptimizedCpu(buffer);
    }
};

struct UncachedRoutines : OptimizedDynamicsAndResponse {
    void ComputeForces(CHmsZoneDynamic& zone, CHmsCorpus& corpus, float dt) { zone.ComputeCorpusForces(corpus, dt); }
    void DetectCollisions(SZone& zone, CHmsCollisionBuffer& buffer, CHmsCorpus& corpus)
    {
        DetectCollisionsCorpusOptimizedCpu(zone, buffer, corpus);
    }
};

// Forces and detection are the native ones whatever the flag holds, so a false flag would pair
// them with the plain integration.
struct NativeBinary32Routines : OptimizedDynamicsAndResponse {
    OptimizedCpuVehicleForceContext& forces;

    void ComputeForces(CHmsZoneDynamic& zone, CHmsCorpus& corpus, float dt)
    {
        ComputeCorpusForcesOptimizedCpuVehicle(zone, corpus, dt, forces);
    }
    void DetectCollisions(SZone& zone, CHmsCollisionBuffer& buffer, CHmsCorpus& corpus)
    {
        DetectCollisionsCorpusOptimizedCpuNativeBinary32(zone, buffer, corpus);
    }
};

// Both cached ticks: the detector and the force routine are fixed for the
// whole call by the flag and by whether a force context is given.
struct CachedRoutines : OptimizedDynamicsAndResponse {
    const OptimizedCpuStaticSurfaceTransformCache& cache;
    // Null selects the zone's own force computation, which is what the cached tick without native
    // math uses; not owned.
    OptimizedCpuVehicleForceContext* forces;

    void ComputeForces(CHmsZoneDynamic& zone, CHmsCorpus& corpus, float dt)
    {
        if (forces != nullptr) {
            ComputeCorpusForcesOptimizedCpuVehicle(zone, corpus, dt, *forces);
        } else {
            zone.ComputeCorpusForces(corpus, dt);
        }
    }
    void DetectCollisions(SZone& zone, CHmsCollisionBuffer& buffer, CHmsCorpus& corpus)
    {
        if (nativeBinary32) {
            DetectCollisionsCorpusOptimizedCpuNativeBinary32Cached(zone, buffer, corpus, cache);
        } else {
            DetectCollisionsCorpusOptimizedCpuCached(zone, buffer, corpus, cache);
        }
    }
};

// The callers keep flag and context paired: false comes with null, true with a context.
void PhysicsStep2OptimizedCpuCachedImpl(CHmsZoneDynamic& zone, const OptimizedCpuStaticSurfaceTransformCache& cache,
                                        bool nativeBinary32, OptimizedCpuVehicleForceContext* forces)
{
    // The inner braces fill the base struct's flag, then the cache and the context follow in
    // declaration order, so reordering the fields means changing this line too.
    CachedRoutines routines{{nativeBinary32}, cache, forces};
    zone.PhysicsStep2With(routines);
}

}  // namespace optimized_cpu_physics_step_detail

void PhysicsStep2OptimizedCpu(CHmsZoneDynamic& zone)
{
    optimized_cpu_physics_step_detail::UncachedRoutines routines{{false}};
    zone.PhysicsStep2With(routines);
}

void PhysicsStep2OptimizedCpuCached(CHmsZoneDynamic& zone, const OptimizedCpuStaticSurfaceTransformCache& cache)
{
    optimized_cpu_physics_step_detail::PhysicsStep2OptimizedCpuCachedImpl(zone, cache, false, nullptr);
}

void PhysicsStep2OptimizedCpuNativeBinary32(CHmsZoneDynamic& zone, OptimizedCpuVehicleForceContext& forces)
{
    optimized_cpu_physics_step_detail::NativeBinary32Routines routines{{true}, forces};
    zone.PhysicsStep2With(routines);
}

void PhysicsStep2OptimizedCpuNativeBinary32Cached(CHmsZoneDynamic& zone,
                                                  const OptimizedCpuStaticSurfaceTransformCache& cache,
                                                  OptimizedCpuVehicleForceContext& forces)
{
    optimized_cpu_physics_step_detail::PhysicsStep2OptimizedCpuCachedImpl(zone, cache, true, &forces);
}
