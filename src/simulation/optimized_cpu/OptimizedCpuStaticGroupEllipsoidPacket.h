#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CHmsCollisionZone.h"

class CPlugTree;
class OptimizedCpuMovingEllipsoidPacketPlan;
class OptimizedCpuStaticSurfaceTransformGroup;

// The static part of one against-group for a moving tree whose surfaces
// are two to eight ellipsoids colliding through sphere-contact buffers:
// the ellipsoids are the lanes of one packet, each candidate static record
// is visited once, certified meshes answer all its lanes in one 8-lane
// query and other records lane by lane. Every buffer receives the per-node
// walk's contacts in the walk's order, and the buffers are queued in the
// walk's order. False, before any contact is written or any buffer queued,
// sends the caller to its walk. The zone's static target and collision
// pass must be selected; the plan may be null.
bool DetectEllipsoidPacketAgainstStaticGroup(CHmsCollisionManager::SZone& zone, const GmIso4& rootIso,
                                             const CPlugTree& rootTree,
                                             const OptimizedCpuMovingEllipsoidPacketPlan* plan,
                                             const OptimizedCpuStaticSurfaceTransformGroup& group);
