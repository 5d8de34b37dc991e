#pragma once

#include "viewer/batches/StaticVisualBatch.h"

#include "vantorel/experimental/PhysicsSandboxRenderScene.h"

#include <vector>

namespace quenwick::viewer::mesh_preparation {

// The mesh's vertices in the batch layout, each with texture coordinates,
// a normal and a tangent: made from the positions where the mesh has none.
std::vector<StaticVisualVertex> PrepareMesh(const vantorel::experimental::PhysicsSandboxRenderMesh& mesh);

}  // namespace quenwick::viewer::mesh_preparation
