#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/resources/material/GmLocalMaterialIndex.h"
#include "simulation/optimized_cpu/OptimizedCpuCertifiedStaticMeshPacket.h"

#include <cstddef>

struct LocatedGmSurf;
class CGmCollisionBuffer;
class OptimizedCpuStaticMeshTriangleSidecar;

// Up to eight ellipsoids against one static mesh in 8-lane AVX2 arithmetic.
// Every lane's contacts equal, bit for bit and in order, those of the
// one-ellipsoid inline query with the same mesh inverse and sidecar. An
// entry point either handles every active lane or returns false having
// appended nothing, and the caller then runs the one-ellipsoid query.

struct OptimizedCpuEllipsoidMeshPacketLane {
    const LocatedGmSurf* ellipsoid = nullptr;
    CGmCollisionBuffer* collisionBuffer = nullptr;
};

// Left uninitialised: a prepared packet is always written whole.
struct alignas(32) OptimizedCpuPacketFloatLanes {
    float values[8];
};

// Structure of arrays: element i of every field belongs to lane i. The
// rotation is stored by rows: worldXy is row x, column y (basisY.x).
struct alignas(32) OptimizedCpuPreparedEllipsoidMeshPacket {
    static constexpr std::size_t Width = 8;

    OptimizedCpuPacketFloatLanes worldXx;
    OptimizedCpuPacketFloatLanes worldXy;
    OptimizedCpuPacketFloatLanes worldXz;
    OptimizedCpuPacketFloatLanes worldYx;
    OptimizedCpuPacketFloatLanes worldYy;
    OptimizedCpuPacketFloatLanes worldYz;
    OptimizedCpuPacketFloatLanes worldZx;
    OptimizedCpuPacketFloatLanes worldZy;
    OptimizedCpuPacketFloatLanes worldZz;
    OptimizedCpuPacketFloatLanes worldTx;
    OptimizedCpuPacketFloatLanes worldTy;
    OptimizedCpuPacketFloatLanes worldTz;
    OptimizedCpuPacketFloatLanes radiiX;
    OptimizedCpuPacketFloatLanes radiiY;
    OptimizedCpuPacketFloatLanes radiiZ;
    OptimizedCpuPacketFloatLanes inverseRadiiX;
    OptimizedCpuPacketFloatLanes inverseRadiiY;
    OptimizedCpuPacketFloatLanes inverseRadiiZ;
    GmLocalMaterialIndex materials[Width];
    CGmCollisionBuffer* buffers[Width];
    std::size_t laneCount = 0;
    // Only these lanes may be run.
    u32 preparedMask = 0;
};

// Whether processor and operating system run the packet arithmetic; asked
// of the processor once per process.
bool OptimizedCpuEllipsoidMeshPacketAvailable() noexcept;
// Lets a test take the no-AVX2 road on any machine; it cannot switch the
// packet on where the processor lacks it.
void SetOptimizedCpuEllipsoidMeshPacketDisabledForTesting(bool disabled) noexcept;

// Validates and writes the requested lanes (bits at or above laneCount are
// dropped); false leaves the output untouched.
bool PrepareOptimizedCpuEllipsoidMeshPacket(const OptimizedCpuEllipsoidMeshPacketLane* lanes, std::size_t laneCount,
                                            u32 requestedMask, OptimizedCpuPreparedEllipsoidMeshPacket* prepared) noexcept;

bool GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
    const OptimizedCpuPreparedEllipsoidMeshPacket& packet, u32 activeMask, const LocatedGmSurf& mesh,
    const GmIso4& meshInverse, const OptimizedCpuStaticMeshTriangleSidecar& triangles, u32* hitMask) noexcept;

// The record's inverse and sidecar were certified when the static cache
// built it; only the masks are checked here.
bool GmCollision_PreparedEllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithCertifiedStaticMesh(
    const OptimizedCpuPreparedEllipsoidMeshPacket& packet, u32 activeMask,
    const OptimizedCpuCertifiedStaticMeshPacket& mesh, u32* hitMask) noexcept;

bool GmCollision_EllipsoidPacket_Mesh_InlineMathOptimizedCpuNativeBinary32WithStaticCache(
    const OptimizedCpuEllipsoidMeshPacketLane* lanes, std::size_t laneCount, u32 activeMask, const LocatedGmSurf& mesh,
    const GmIso4& meshInverse, const OptimizedCpuStaticMeshTriangleSidecar& triangles, u32* hitMask) noexcept;
