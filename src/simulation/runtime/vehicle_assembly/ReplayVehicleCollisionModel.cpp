/*
 * Builds the car's collision shapes into a tree of plug nodes and remembers which node belongs to
 * which wheel role. Build turns the definition's entries into child trees in archive order,
 * hanging them under the root or under an earlier shape. ReleaseTree then hands the finished tree
 * to a new owner, while Shape keeps answering from raw pointers into it. Those pointers must not
 * be used once that owner has dropped the tree.
 */
#include "simulation/runtime/vehicle_assembly/ReplayVehicleCollisionModel.h"

#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/vehicle_definition/VehicleCollisionModelDefinition.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/physics/surface/GmSurfBox.h"
#include "engine/physics/surface/GmSurfEllipsoid.h"
#include "engine/physics/surface/GmSurfSphere.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/tree/CPlugTree.h"

#include <new>
#include <vector>

namespace replay_vehicle_collision_model_detail {

// Root and shapes share these flags except for visibility: Build asks for a visible root,
// ShapeTree for hidden shapes. The location flag goes with the SetLocation call that follows in
// both places.
CPlugTree::SFlags CollisionTreeState(bool visible)
{
    CPlugTree::SFlags flags;
    flags.visible = visible;
    flags.modelInstance = true;
    flags.collisionEnabled = true;
    flags.usesLocation = true;
    return flags;
}

// The shape's surface in its local frame; none for a type the car's shapes
// never use.
std::unique_ptr<GmSurf> SurfaceOf(const VehicleCollisionShapeDefinition& shape)
{
    switch (static_cast<GmSurf::EGmSurfType>(shape.surfaceType)) {
    case GmSurf::EGmSurfType::Sphere: {
        auto sphere = std::make_unique<GmSurfSphere>();
        // A sphere has one radius, taken from the vertical half extent: half extents (0.2, 0.35,
        // 0.35) give 0.35. Like the ellipsoid it ignores the centre of the bounds, so its place
        // comes from the shape's local pose alone; only the box carries its own centre.
        sphere->radius = shape.localBounds.halfExtents.y;
        return sphere;
    }
    case GmSurf::EGmSurfType::Ellipsoid: {
        auto ellipsoid = std::make_unique<GmSurfEllipsoid>();
        ellipsoid->radii = shape.localBounds.halfExtents;
        return ellipsoid;
    }
    case GmSurf::EGmSurfType::Box: {
        auto box = std::make_unique<GmSurfBox>();
        box->center = shape.localBounds.center;
        box->halfExtents = shape.localBounds.halfExtents;
        return box;
    }
    default:
        return nullptr;
    }
}

// Makes one hidden collision node, or null when the surface type is unsupported. The surface is
// made first, so an unsupported type returns before any node is created.
std::unique_ptr<CPlugTree> ShapeTree(const VehicleCollisionShapeDefinition& shape)
{
    std::unique_ptr<GmSurf> surface = SurfaceOf(shape);
    if (surface == nullptr) {
        return nullptr;
    }
    // The definition's own local material is not used: every shape has one.
    surface->material = GmLocalMaterialIndex::FromIndex(0);
    auto tree = std::make_unique<CPlugTree>();
    tree->ApplyLoadedState(CollisionTreeState(false));
    tree->SetLocation(shape.localPose);
    const CMwNodRef<CPlugSurfaceGeom> geometry = MakeMwNod<CPlugSurfaceGeom>();
    geometry->SetGmSurf(std::move(surface));
    const CMwNodRef<CPlugMaterial> material = MakeMwNod<CPlugMaterial>();
    material->SetSurfaceMaterialId(shape.surfaceMaterial);
    const CMwNodRef<CPlugSurface> plugSurface = MakeMwNod<CPlugSurface>();
    plugSurface->SetGeometry(geometry.Get());
    plugSurface->AttachSingleMaterial(material.Get());
    tree->SetSurface(plugSurface.Get());
    // The box is updated last, once the location and the surface are in place.
    tree->UpdateBoundingBox(0);
    return tree;
}

}  // namespace replay_vehicle_collision_model_detail

ReplayVehicleCollisionModel::ReplayVehicleCollisionModel() = default;
ReplayVehicleCollisionModel::~ReplayVehicleCollisionModel() = default;

// Tree and pointers are dropped together, because the pointers refer to nodes inside the tree.
void ReplayVehicleCollisionModel::Clear()
{
    tree_.reset();
    shapes_.fill(nullptr);
}

// Works on a local root and stores it in the model only on success. The role pointers are filled
// along the way, so the failure exits inside the loop and the handler clear them again before the
// half-built nodes can be mistaken for a result.
bool ReplayVehicleCollisionModel::Build(const VehicleCollisionModelDefinition& definition)
{
    using namespace replay_vehicle_collision_model_detail;
    Clear();
    if (!definition.IsComplete()) {
        return false;
    }
    try {
        auto root = std::make_unique<CPlugTree>();
        root->ApplyLoadedState(CollisionTreeState(true));
        GmIso4 identity;
        identity.SetIdentity();
        root->SetLocation(identity);
        const std::vector<VehicleCollisionShapeEntry>& entries = definition.ShapesInArchiveOrder();
        std::vector<CPlugTree*> built(entries.size(), nullptr);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const VehicleCollisionShapeEntry& entry = entries[i];
            std::unique_ptr<CPlugTree> tree = ShapeTree(entry.shape);
            if (tree == nullptr) {
                Clear();
                return false;
            }
            CPlugTree* parent = root.get();
            if (entry.parentShapeIndex.has_value()) {
                const u32 parentIndex = *entry.parentShapeIndex;
                // Comparing with i also keeps the index inside the array. Entry 2 may hang under 0
                // or 1; a parent of 2 or 7 fails the build, which rules out cycles and forward
                // references.
                if (parentIndex >= i || built[parentIndex] == nullptr) {
                    Clear();
                    return false;
                }
                parent = built[parentIndex];
            }
            // The raw pointer is noted before ownership moves to the parent below; afterwards the
            // local owner is null.
            built[i] = tree.get();
            if (entry.wheelRole.has_value()) {
                const u32 slot = VehicleCollisionRoleIndex(*entry.wheelRole);
                // A role without a slot is skipped and does not fail the build; the shape still
                // joins the tree. If two entries carry the same role, the later one is kept.
                if (slot < shapes_.size()) {
                    shapes_[slot] = tree.get();
                }
            }
            parent->AddOwnedChild(std::move(tree));
        }
        // Runs after the last child has been added, so that the root's box can take them into
        // account.
        root->UpdateBoundingBox(0);
        tree_ = std::move(root);
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    return true;
}

CPlugTree* ReplayVehicleCollisionModel::Shape(VehicleCollisionRole role) const
{
    const u32 slot = VehicleCollisionRoleIndex(role);
    return slot < shapes_.size() ? shapes_[slot] : nullptr;
}

// After this the model holds no tree, so Tree() and a second call both give null until the next
// successful Build. Collision is enabled first, while the tree is still held here.
std::unique_ptr<CPlugTree> ReplayVehicleCollisionModel::ReleaseTree()
{
    if (tree_ != nullptr) {
        tree_->EnableCollisionOnAncestors();
    }
    return std::move(tree_);
}
