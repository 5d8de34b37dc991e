#pragma once

#include "engine/core/Types.h"
#include "engine/physics/collision/CHmsCollisionManager.h"

#include <array>

class CHmsCollisionBuffer;
class CHmsCorpus;
class CHmsZoneDynamic;
class OptimizedCpuStaticSurfaceTransformCache;
class OptimizedCpuVehicleForceContext;

// The five ways one physics tick can run. They differ only in how the
// collisions and the car's forces are found, and give the same bits.
enum class ReplayPhysicsStepPath : u8 {
    Reference = 0,
    OptimizedCpu = 1,
    OptimizedCpuCached = 2,
    OptimizedCpuNativeBinary32 = 3,
    OptimizedCpuNativeBinary32Cached = 4,
};

inline constexpr u32 ReplayPhysicsStepPathCount = 5;

// What the optimized paths read besides the zone; null where a path does
// not use it.
struct ReplayPhysicsStepInputs {
    const OptimizedCpuStaticSurfaceTransformCache* staticTransforms = nullptr;
    OptimizedCpuVehicleForceContext* vehicleForces = nullptr;
};

using ReplayPhysicsStepFunction = void (*)(CHmsZoneDynamic& zone, const ReplayPhysicsStepInputs& inputs);
// The collisions of one corpus as the path's tick detects them, for the
// probes that run a single substep; the native ones need the thread's
// native square-root switch set.
using ReplayCorpusDetectionFunction = void (*)(CHmsCollisionManager::SZone& zone, CHmsCollisionBuffer& buffer,
                                               CHmsCorpus& corpus, const ReplayPhysicsStepInputs& inputs);

// The zone's tick on each path, as a backend gives it. Every entry reads the
// tick length from the thread's current command-buffer core and tells the
// zone's substep observer of every collision substep.
struct ReplayPhysicsStepTable {
    std::array<ReplayPhysicsStepFunction, ReplayPhysicsStepPathCount> steps;
    std::array<ReplayCorpusDetectionFunction, ReplayPhysicsStepPathCount> detections;

    // The reference tick, or detection, for a path outside the table.
    ReplayPhysicsStepFunction For(ReplayPhysicsStepPath path) const;
    ReplayCorpusDetectionFunction DetectionFor(ReplayPhysicsStepPath path) const;
};

void ReferencePhysicsStep(CHmsZoneDynamic& zone, const ReplayPhysicsStepInputs& inputs);
void ReferenceCorpusDetection(CHmsCollisionManager::SZone& zone, CHmsCollisionBuffer& buffer, CHmsCorpus& corpus,
                              const ReplayPhysicsStepInputs& inputs);

// Every path on the reference tick.
const ReplayPhysicsStepTable& ReferencePhysicsSteps();
