/*
 * Sorts collision shapes by traversalOrder and rewrites each parent index from archive order to
 * the new position, leaving parentless shapes alone.
 */
#pragma once

#include "simulation/gpu_layouts/CudaStaticConfigurationRecords.h"

#include <algorithm>
#include <vector>

namespace gpu_kernels_test {

// The configuration's shapes in the order the kernels walk them, their
// parents renumbered to match.
inline std::vector<vantorel::simulation::CudaVehicleCollisionShape> ShapesInTraversalOrder(
    std::vector<vantorel::simulation::CudaVehicleCollisionShape> shapes)
{
    using vantorel::simulation::CudaNoShapeIndex;
    // Indexed by archiveOrder. The result is a valid index only if traversal orders run from 0
    // without gaps: order 2 must land at element 2.
    std::vector<u32> positionOf(shapes.size());
    for (const auto& shape : shapes) {
        positionOf[shape.archiveOrder] = shape.traversalOrder;
    }
    std::sort(shapes.begin(), shapes.end(), [](const auto& a, const auto& b) { return a.traversalOrder < b.traversalOrder; });
    for (auto& shape : shapes) {
        if (shape.parentShapeIndex != CudaNoShapeIndex) {
            shape.parentShapeIndex = positionOf[shape.parentShapeIndex];
        }
    }
    return shapes;
}

}  // namespace gpu_kernels_test
