#pragma once

#include "viewer/batches/BatchAccumulator.h"
#include "viewer/batches/StaticVertexMath.h"

#include <cstdint>
#include <vector>

namespace quenwick::viewer::ground_tiling {

// Cuts the instance's triangles into square texture cells of 1 / scale
// world units, each cell's texture turned by its own quarter turn. With
// clip cells, flat pieces lose what earlier instances of the batch already
// cover at their height, and are stored to cut later ones.
void TileGroundInstance(const std::vector<StaticVisualVertex>& prepared, const std::vector<std::uint32_t>& indices,
                        const static_vertex_math::WorldTransform& transform, float scale,
                        batch_accumulation::BatchAccumulator& batch, batch_accumulation::CellMap* clipCells);

}  // namespace quenwick::viewer::ground_tiling
