#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/physics/surface/GmSurf.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/resources/material/EPlugSurfaceMaterialId.h"
#include "engine/solid/CPlugSolid.h"

#include <memory>
#include <vector>

// Collision trees and solids built by hand, for the collision zone's tests
// and benchmarks.
namespace physicstest {

// A collision-enabled tree node carrying shape (none for a plain node) with
// one material slot (none for a null material), and the children in order.
std::unique_ptr<CPlugTree> CollisionNode(std::unique_ptr<GmSurf> shape, CPlugMaterial* material = nullptr,
                                         std::vector<std::unique_ptr<CPlugTree>> children = {});
// The same node placed in its parent by a local transform.
std::unique_ptr<CPlugTree> PlacedCollisionNode(const GmIso4& local, std::unique_ptr<GmSurf> shape,
                                               CPlugMaterial* material = nullptr,
                                               std::vector<std::unique_ptr<CPlugTree>> children = {});
// A solid owning the tree, its boxes refreshed from the surfaces.
CMwNodRef<CPlugSolid> SolidOwning(std::unique_ptr<CPlugTree> tree);
CMwNodRef<CPlugSolid> SurfaceSolid(std::unique_ptr<GmSurf> shape, CPlugMaterial* material = nullptr);
// A material of its own for that surface id (the shared default materials
// must not be touched by several simulation threads).
CMwNodRef<CPlugMaterial> OwnMaterial(EPlugSurfaceMaterialId id);

// A heap copy of a shape, for the node builders.
template <typename Shape>
std::unique_ptr<GmSurf> Owned(const Shape& shape)
{
    return std::make_unique<Shape>(shape);
}

}  // namespace physicstest
