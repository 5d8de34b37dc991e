#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticBounds.h"
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshTriangleData.h"

class OptimizedCpuStaticMeshTriangleSidecar;

// The deepest certified hierarchy the packet walks; deeper ones decline.
inline constexpr std::size_t PacketTraversalCapacity = 24;

// The packet walk behind the entry points, which have checked the masks
// (activeMask non-zero, within the prepared lanes) and set *hitMask to 0.
// False, before any record is appended, sends the caller to the
// one-ellipsoid query. AVX2: reached only after the availability check.
bool RunPacketAvx2(const OptimizedCpuPreparedEllipsoidMeshPacket& packet, u32 activeMask, const GmIso4& meshIso,
                   const GmIso4& meshInverse, const OptimizedCpuStaticMeshTriangleSidecar& triangles,
                   const OptimizedCpuStaticMeshTriangleHierarchyView& hierarchy, u32* hitMask) noexcept;

// The group skip's two tests over plain arrays, for checks of their edges.
// AVX2 as above.
struct OptimizedCpuPacketGroupQueryBounds {
    alignas(16) float minimumCenter[4];
    alignas(16) float maximumCenter[4];
    alignas(16) float maximumHalfExtents[4];
};
bool BuildOptimizedCpuPacketGroupQueryBounds(const vantorel::simulation::OptimizedCpuStaticBoundsPacket8& queries,
                                             u32 activeMask, OptimizedCpuPacketGroupQueryBounds* result) noexcept;
bool OptimizedCpuPacketGroupRejectsAll(const OptimizedCpuPacketGroupQueryBounds& queries,
                                       const OptimizedCpuStaticMeshPacketGroup& group) noexcept;
