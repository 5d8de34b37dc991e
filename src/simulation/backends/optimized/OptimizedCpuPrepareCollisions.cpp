#include "simulation/backends/optimized/OptimizedCpuPrepareCollisions.h"

#include "engine/physics/collision/CHmsCollisionManager.h"

namespace optimized_cpu_prepare_collisions_detail {

using SGroup = CHmsCollisionManager::SGroup;

// Where both group steps return at once.
inline bool HasWork(const SGroup& group)
{
    return !group.IsDisabled() && group.NonStaticCorpusCount() != 0;
}

}  // namespace optimized_cpu_prepare_collisions_detail

void PrepareCollisionsOptimizedCpu(CHmsCollisionManager::SZone& zone)
{
    namespace d = optimized_cpu_prepare_collisions_detail;
    // Noting speeds changes no group's flag nor corpora, so the groups with
    // work are found once. Every group's speeds before any group's pairs, as
    // the reference does.
    d::SGroup* working[CHmsCollisionManager_GroupCount];
    u32 count = 0;
    for (u32 g = 0; g < CHmsCollisionManager_GroupCount; ++g) {
        if (d::SGroup* group = zone.GroupAtOrNull(g); group != nullptr && d::HasWork(*group)) {
            group->ComputeNonStaticCorpusInfos();
            working[count++] = group;
        }
    }
    for (u32 i = 0; i < count; ++i) {
        working[i]->ComputeIsToPerformCollisions();
    }
}
