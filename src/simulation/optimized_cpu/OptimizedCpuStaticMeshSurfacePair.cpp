#include "simulation/optimized_cpu/OptimizedCpuStaticMeshSurfacePair.h"

#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/SPlugSurfaceLocatedPair.h"

int FinishStaticMeshSurfaceMaterials(const SPlugSurfaceLocatedPair& pair, CGmCollisionBuffer& buffer, u32 firstNew,
                                     int hit)
{
    if (hit == 0) {
        return 0;
    }
    const CPlugSurface& first = pair.FirstSurface();
    const CPlugSurface& second = pair.SecondSurface();
    const u32 count = buffer.GetCurrentCount();
    for (u32 i = firstNew; i < count; ++i) {
        GmCollision& contact = buffer.GetCollision(i);
        contact.materialA = first.SurfaceMaterialIdFromLocalIndex(contact.localMaterialA);
        contact.materialB = second.SurfaceMaterialIdFromLocalIndex(contact.localMaterialB);
    }
    return 1;
}
