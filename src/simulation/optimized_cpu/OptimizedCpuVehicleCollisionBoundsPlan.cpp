#include "simulation/optimized_cpu/OptimizedCpuVehicleCollisionBoundsPlan.h"

#include "engine/core/math/GmMath.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/rendering/tree/CPlugTree.h"

#include <cstring>
#include <typeinfo>

namespace vantorel::simulation {

namespace vehicle_collision_bounds_plan_detail {

bool IsPlainTree(const CPlugTree& tree)
{
    return typeid(tree) == typeid(CPlugTree);
}

bool SameBits(const GmBoxAligned& a, const GmBoxAligned& b)
{
    return std::memcmp(&a, &b, sizeof(GmBoxAligned)) == 0;
}

inline GmBoxAligned Transformed(const GmBoxAligned& box, const CPlugTree& tree)
{
    if (!tree.HasLocalTransform()) {
        return box;
    }
    GmBoxAligned result;
    result.SetMult(box, tree.LocalIso());
    return result;
}

}  // namespace vehicle_collision_bounds_plan_detail

bool OptimizedCpuVehicleCollisionBoundsPlan::TryBuild(CPlugTree& root) noexcept
{
    using vehicle_collision_bounds_plan_detail::IsPlainTree;
    OptimizedCpuVehicleCollisionBoundsPlan fresh;
    const u32 count = root.GetChildCount();
    if (!IsPlainTree(root) || root.Visual() != nullptr || root.Surface() != nullptr || count < 2
        || count > MaxChildCount) {
        Clear();
        return false;
    }
    for (u32 i = 0; i < count; ++i) {
        CPlugTree* child = root.GetChild(i);
        CPlugSurface* surface = child != nullptr ? CPlugSurface::Of(child->Surface()) : nullptr;
        CPlugSurfaceGeom* geometry = surface != nullptr ? surface->GeometryNode() : nullptr;
        if (child == nullptr || !IsPlainTree(*child) || child->GetChildCount() != 0 || child->Visual() != nullptr
            || geometry == nullptr || geometry->Bounds().IsValidForPlugTreeRefresh() == 0) {
            Clear();
            return false;
        }
        fresh.children_[i] = {child, surface, geometry, geometry->Bounds()};
    }
    fresh.root_ = &root;
    fresh.childCount_ = count;
    *this = fresh;
    return true;
}

bool OptimizedCpuVehicleCollisionBoundsPlan::TryRefresh() const noexcept
{
    using vehicle_collision_bounds_plan_detail::SameBits;
    if (!IsAvailable() || root_->GetChildCount() != childCount_ || root_->Visual() != nullptr
        || root_->Surface() != nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < childCount_; ++i) {
        const Child& compiled = children_[i];
        CPlugTree* child = root_->GetChild(static_cast<u32>(i));
        if (child != compiled.tree || child->GetChildCount() != 0 || child->Visual() != nullptr
            || CPlugSurface::Of(child->Surface()) != compiled.surface
            || compiled.surface->GeometryNode() != compiled.geometry
            || !SameBits(compiled.geometry->Bounds(), compiled.geometryBounds)) {
            return false;
        }
    }
    RefreshRuntimeCertified();
    return true;
}

// A leaf box that a transform made invalid is left out of the union, as the
// recursive refresh leaves it out; with none left the root is invalid.
void OptimizedCpuVehicleCollisionBoundsPlan::RefreshRuntimeCertified() const noexcept
{
    using vehicle_collision_bounds_plan_detail::Transformed;
    GmBoxAligned united;
    bool started = false;
    for (std::size_t i = 0; i < childCount_; ++i) {
        const Child& child = children_[i];
        const GmBoxAligned box = Transformed(child.geometryBounds, *child.tree);
        child.tree->SetTreeBounds(box);
        if (box.IsValidForPlugTreeRefresh() == 0) {
            continue;
        }
        if (!started) {
            united = box;
            started = true;
        } else {
            united.HullWith(box);
        }
    }
    if (!started) {
        united.SetInvalidForPlugTree();
        root_->SetTreeBounds(united);
        return;
    }
    root_->SetTreeBounds(Transformed(united, *root_));
}

void OptimizedCpuVehicleCollisionBoundsPlan::Clear() noexcept
{
    root_ = nullptr;
    childCount_ = 0;
}

}  // namespace vantorel::simulation
