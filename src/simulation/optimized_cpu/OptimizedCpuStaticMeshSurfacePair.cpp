/*
 * Stamps surface materials on new contacts after a hit, leaves the buffer alone otherwise, and
 * reduces hit to 0 or 1.
 */
#include "simulation/optimized_cpu/OptimizedCpuStaticMeshSurfacePair.h"

#include "engine/physics/surface/SurfacePairCollision.h"

int FinishStaticMeshSurfaceMaterials(const SPlugSurfaceLocatedPair& pair, CGmCollisionBuffer& buffer, u32 firstNew,
                                     int hit)
{
    if (hit == 0) {
        return 0;
    }
    StampPairSurfaceMaterials(pair, buffer, firstNew);
    return 1;
}
