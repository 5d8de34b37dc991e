#include "simulation/backends/optimized_cpu/OptimizedCpuStaticGroupDetection.h"

// No packet kernel yet: every against-group goes to the native cached walk.
bool DetectEllipsoidPacketAgainstStaticGroup(CHmsCollisionManager::SZone& /*zone*/, const GmIso4& /*location*/,
                                             CPlugTree& /*movingTree*/,
                                             const OptimizedCpuMovingEllipsoidPacketPlan* /*plan*/,
                                             const OptimizedCpuStaticSurfaceTransformGroup& /*group*/,
                                             const CHmsStaticCollisionOctree& /*staticTrees*/)
{
    return false;
}
