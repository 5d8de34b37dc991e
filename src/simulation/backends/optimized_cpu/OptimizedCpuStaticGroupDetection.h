#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/physics/collision/CHmsCollisionManager.h"
#include "engine/physics/collision/SColOctreeCell.h"

class CPlugTree;
class OptimizedCpuMovingEllipsoidPacketPlan;
class OptimizedCpuStaticSurfaceTransformGroup;

// The static part of one against-group for every ellipsoid of a moving
// corpus at once, on the native cached path. True when it did the whole
// part, with the contacts and order of the native cached walk; false before
// it has written anything, and the walk runs instead. The plan may be null.
bool DetectEllipsoidPacketAgainstStaticGroup(CHmsCollisionManager::SZone& zone, const GmIso4& location,
                                             CPlugTree& movingTree, const OptimizedCpuMovingEllipsoidPacketPlan* plan,
                                             const OptimizedCpuStaticSurfaceTransformGroup& group,
                                             const CHmsStaticCollisionOctree& staticTrees);
