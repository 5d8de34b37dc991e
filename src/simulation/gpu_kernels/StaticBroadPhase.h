#pragma once

#include "engine/core/HostDevice.h"
#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "simulation/gpu_layouts/CudaSceneRecords.h"

// The static broad phase of one moving box against one collision group's
// tree, as the engine walks its static collision tree: cells in pre-order,
// a missed cell's subtree skipped, each met surface visited in turn.
namespace vantorel::simulation::gpu_kernels {

// The groups whose static trees the car's group (the dynamic one) is tested
// against, in the collision zone's order of its against-groups.
// (A function: a namespace-scope array is not visible to device code.)
inline constexpr u32 CarStaticTargetGroupCount = 3;
VANTOREL_HOST_DEVICE constexpr u32 CarStaticTargetGroup(u32 index)
{
    return index == 0 ? 1u : index == 1 ? 3u : 4u;
}

// A group's tree always holds its root; only one with more is walked.
VANTOREL_HOST_DEVICE inline bool StaticGroupHasSurfaces(const CudaSceneAccelerationRange& group)
{
    return group.cellCount > 1;
}

// visit(surfaceIndex) for each surface whose cell box meets the box, in the
// tree's order.
template <typename Visit>
VANTOREL_HOST_DEVICE void ForEachStaticSurfaceMet(const CudaSceneAccelerationCell* cells,
                                                  const CudaSceneAccelerationRange& group, const GmBoxAligned& box,
                                                  Visit&& visit)
{
    const CudaSceneAccelerationCell* tree = cells + group.firstCell;
    u32 i = 0;
    while (i < group.cellCount) {
        const CudaSceneAccelerationCell& cell = tree[i];
        if (box.TestInter(cell.bounds) == 0) {
            i += cell.subtreeEntryCount;
            continue;
        }
        if (cell.surfaceIndex != CudaNoIndex) {
            visit(cell.surfaceIndex);
        }
        i += 1;
    }
}

}  // namespace vantorel::simulation::gpu_kernels
