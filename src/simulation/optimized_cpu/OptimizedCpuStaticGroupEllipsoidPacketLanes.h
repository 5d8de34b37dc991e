#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/LocatedGmSurf.h"
#include "simulation/optimized_cpu/OptimizedCpuEllipsoidMeshPacket.h"

#include <cstddef>

class CGmCollisionBuffer;
class CPlugSurface;
class CPlugTree;
class GmSurfEllipsoid;
class OptimizedCpuMovingEllipsoidPacketPlan;

// The ellipsoids of one moving collision tree as packet lanes, numbered in
// the order the per-node walk meets them (children first), each with the
// placement and moving box that walk would compute for it.

inline constexpr std::size_t EllipsoidPacketWidth = 8;

struct EllipsoidPacketTraversalLane {
    const CPlugTree* tree = nullptr;
    const CPlugSurface* surface = nullptr;
    // The node's composed collision iso.
    GmIso4 location;
    // The node's box under its parent's iso: the walk's moving box.
    GmBoxAligned bounds;
    u32 temporalSlotOrdinal = 0;
};

using EllipsoidPacketTraversalLanes = EllipsoidPacketTraversalLane[EllipsoidPacketWidth];

// Recursive, without a plan. False for a surface that is not an exact
// ellipsoid using a sphere-contact buffer, or for a ninth ellipsoid.
bool CollectEllipsoidPacketTraversalLanes(const GmIso4& parentIso, const CPlugTree& node,
                                          EllipsoidPacketTraversalLanes& lanes, std::size_t* laneCount,
                                          u32* ordinalCounter) noexcept;
// Any plan; returns the lanes emitted.
std::size_t CollectCompiledPlanTraversalLanes(const GmIso4& rootIso, const OptimizedCpuMovingEllipsoidPacketPlan& plan,
                                              EllipsoidPacketTraversalLanes& lanes) noexcept;
// A direct lane star; with bounded set and eight lanes the boxes are made
// in one AVX2 step, and 0 lanes come back when a box value is not bounded.
std::size_t CollectDirectLaneStarTraversalLanes(const GmIso4& rootIso, const OptimizedCpuMovingEllipsoidPacketPlan& plan,
                                                bool bounded, EllipsoidPacketTraversalLanes& lanes) noexcept;

// Writes lane `lane` of a packet as the preparation would, for a lane the
// caller has certified itself.
void PopulateCertifiedPacketLane(OptimizedCpuPreparedEllipsoidMeshPacket& packet, std::size_t lane,
                                 const GmIso4& ellipsoidWorld, const GmSurfEllipsoid& ellipsoid,
                                 CGmCollisionBuffer* buffer) noexcept;

// The surface materials the packet leaves to its caller, for the records
// from firstNew on.
void CompletePacketCollisionMaterials(CGmCollisionBuffer& buffer, u32 firstNew, const CPlugSurface& movingSurface,
                                      const CPlugSurface& staticSurface);

// For differential checks: the eight lane boxes of a full direct lane star
// made by the AVX2 collector. False unless boxes is set, bounded is true,
// the plan is a star of exactly eight lanes, the packet is available and
// every box value is bounded.
bool OptimizedCpuCollectDirectLaneStarBoundsForDifferential(const GmIso4& rootIso,
                                                            const OptimizedCpuMovingEllipsoidPacketPlan* plan,
                                                            bool bounded, GmBoxAligned* boxes) noexcept;
