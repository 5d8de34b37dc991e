/*
 * Builds collision trees and solids from bare shapes. CollisionNode makes a tree node from a
 * shape, an optional material and child nodes; PlacedCollisionNode adds a local placement to it.
 * SolidOwning wraps a finished tree in a solid, and SurfaceSolid joins the two steps for a single
 * shape. Shapes and trees are passed by unique_ptr, so the caller gives them up.
 */
#include "support/physics/CollisionSolids.h"

#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/rendering/material/CPlugMaterial.h"

#include <utility>

namespace physicstest {

std::unique_ptr<CPlugTree> CollisionNode(std::unique_ptr<GmSurf> shape, CPlugMaterial* material,
                                         std::vector<std::unique_ptr<CPlugTree>> children)
{
    auto tree = std::make_unique<CPlugTree>();
    // Without a shape the node gets no surface, and any material passed is ignored; it can still
    // group children.
    if (shape != nullptr) {
        const CMwNodRef<CPlugSurfaceGeom> geometry = MakeMwNod<CPlugSurfaceGeom>();
        geometry->SetGmSurf(std::move(shape));
        const CMwNodRef<CPlugSurface> surface = MakeMwNod<CPlugSurface>();
        surface->SetGeometry(geometry.Get());
        if (material != nullptr) {
            surface->AttachSingleMaterial(material);
        }
        tree->SetSurface(surface.Get());
    }
    for (std::unique_ptr<CPlugTree>& child : children) {
        tree->AddOwnedChild(std::move(child));
    }
    // Set on every node, including those without a shape.
    tree->SetCollisionEnabled(true);
    return tree;
}

std::unique_ptr<CPlugTree> PlacedCollisionNode(const GmIso4& local, std::unique_ptr<GmSurf> shape,
                                               CPlugMaterial* material,
                                               std::vector<std::unique_ptr<CPlugTree>> children)
{
    // The placement is applied to this node after its children are attached; their own locations
    // are not touched.
    std::unique_ptr<CPlugTree> tree = CollisionNode(std::move(shape), material, std::move(children));
    tree->SetLocation(local);
    tree->SetUseLocation(1);
    return tree;
}

CMwNodRef<CPlugSolid> SolidOwning(std::unique_ptr<CPlugTree> tree)
{
    CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    solid->SetOwnedTree(std::move(tree), 1);
    return solid;
}

CMwNodRef<CPlugSolid> SurfaceSolid(std::unique_ptr<GmSurf> shape, CPlugMaterial* material)
{
    return SolidOwning(CollisionNode(std::move(shape), material));
}

// A new material on each call, so changing one does not affect another with the same id.
CMwNodRef<CPlugMaterial> OwnMaterial(EPlugSurfaceMaterialId id)
{
    CMwNodRef<CPlugMaterial> material = MakeMwNod<CPlugMaterial>();
    material->SetSurfaceMaterialId(id);
    return material;
}

}  // namespace physicstest
