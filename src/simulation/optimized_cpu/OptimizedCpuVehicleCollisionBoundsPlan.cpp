#include "simulation/optimized_cpu/OptimizedCpuVehicleCollisionBoundsPlan.h"

#include "engine/core/math/GmMath.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/rendering/tree/CPlugTree.h"

#include <cstring>
#include <typeinfo>

// The packed min and max signal on a quiet NaN as gcc's ordered compares in
// the recursive refresh do; clang compiles those compares quiet, so its
// builds take the scalar form, compiled as the refresh itself is.
#if defined(__SSE2__) && !defined(__clang__)
#define VANTOREL_PACKED_BOUNDS_REFRESH 1
#include "simulation/optimized_cpu/OptimizedCpuInlinePackedIso.h"

#include <emmintrin.h>
#else
#define VANTOREL_PACKED_BOUNDS_REFRESH 0
#endif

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

OptimizedCpuVehicleCollisionBoundsPlan::GeometryLanes LanesOf(const GmBoxAligned& box)
{
    const auto splat = [](float v) { return std::array<float, 4>{v, v, v, v}; };
    const auto lanes = [](const GmVec3& v) { return std::array<float, 4>{v.x, v.y, v.z, v.x}; };
    OptimizedCpuVehicleCollisionBoundsPlan::GeometryLanes out;
    out.centerSplats = {splat(box.center.x), splat(box.center.y), splat(box.center.z)};
    out.halfExtentSplats = {splat(box.halfExtents.x), splat(box.halfExtents.y), splat(box.halfExtents.z)};
    out.center = lanes(box.center);
    out.halfExtents = lanes(box.halfExtents);
    return out;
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
        fresh.children_[i] = {child, surface, geometry, geometry->Bounds(),
                              vehicle_collision_bounds_plan_detail::LanesOf(geometry->Bounds())};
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

#if VANTOREL_PACKED_BOUNDS_REFRESH
namespace vehicle_collision_bounds_plan_detail {

// Vectors in four lanes, the fourth repeating the first: every lane then
// computes what some scalar component computes, so the packed arithmetic
// leaves the scalar's bits and status flags.
struct BoxLanes {
    __m128 center;
    __m128 halfExtents;
};

// The box's six floats from two stores, the centre with the first half
// extent and the other two: shuffles in place of a trip through memory.
inline GmBoxAligned Box(const BoxLanes& lanes)
{
    const __m128 centerZHalfX = _mm_shuffle_ps(lanes.center, lanes.halfExtents, _MM_SHUFFLE(0, 0, 2, 2));
    const __m128 first = _mm_shuffle_ps(lanes.center, centerZHalfX, _MM_SHUFFLE(2, 0, 1, 0));
    const __m128 rest = _mm_shuffle_ps(lanes.halfExtents, lanes.halfExtents, _MM_SHUFFLE(2, 1, 2, 1));
    static_assert(sizeof(GmBoxAligned) == 6 * sizeof(float));
    GmBoxAligned box;
    float* out = &box.center.x;
    _mm_storeu_ps(out, first);
    _mm_storel_pi(reinterpret_cast<__m64*>(out + 4), rest);
    return box;
}

// A box's components, each over four lanes.
struct SplatLanes {
    __m128 center[3];
    __m128 halfExtents[3];
};

// GmBoxAligned::SetMult, from the splatted components.
inline BoxLanes TransformedLanes(const SplatLanes& box, const GmIso4& iso)
{
    namespace packed = optimized_cpu_inline_packed_iso;
    const packed::MatLanes rotation = packed::RotationLanes(iso);
    const __m128 rotated = packed::TransformDirection(rotation, box.center[0], box.center[1], box.center[2]);
    const __m128 halfExtents = packed::TransformDirection(packed::Absolute(rotation), box.halfExtents[0],
                                                          box.halfExtents[1], box.halfExtents[2]);
    return {_mm_add_ps(rotated, packed::TranslationLanes(iso)), halfExtents};
}

inline __m128 Loaded(const std::array<float, 4>& lanes)
{
    return _mm_load_ps(lanes.data());
}

// A leaf's box from the geometry's lanes laid out at build.
inline BoxLanes LeafLanes(const OptimizedCpuVehicleCollisionBoundsPlan::GeometryLanes& box, const CPlugTree& tree)
{
    if (!tree.HasLocalTransform()) {
        return {Loaded(box.center), Loaded(box.halfExtents)};
    }
    const SplatLanes splats{{Loaded(box.centerSplats[0]), Loaded(box.centerSplats[1]), Loaded(box.centerSplats[2])},
                            {Loaded(box.halfExtentSplats[0]), Loaded(box.halfExtentSplats[1]),
                             Loaded(box.halfExtentSplats[2])}};
    return TransformedLanes(splats, tree.LocalIso());
}

// The root's box: the union stays in lanes unless the root has a transform.
inline BoxLanes RootLanes(const BoxLanes& box, const CPlugTree& tree)
{
    using optimized_cpu_inline_packed_iso::Splat;
    if (!tree.HasLocalTransform()) {
        return box;
    }
    const SplatLanes splats{{Splat<0>(box.center), Splat<1>(box.center), Splat<2>(box.center)},
                            {Splat<0>(box.halfExtents), Splat<1>(box.halfExtents), Splat<2>(box.halfExtents)}};
    return TransformedLanes(splats, tree.LocalIso());
}

// GmBoxAligned::HullWith: minss and maxss keep the running corner unless the
// other's is strictly beyond, lane by lane.
inline void HullWith(BoxLanes& united, const BoxLanes& other)
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 minimum = _mm_sub_ps(united.center, united.halfExtents);
    const __m128 maximum = _mm_add_ps(united.center, united.halfExtents);
    const __m128 otherMinimum = _mm_sub_ps(other.center, other.halfExtents);
    const __m128 otherMaximum = _mm_add_ps(other.center, other.halfExtents);
    const __m128 lo = _mm_min_ps(otherMinimum, minimum);
    const __m128 hi = _mm_max_ps(otherMaximum, maximum);
    united.center = _mm_mul_ps(_mm_add_ps(lo, hi), half);
    united.halfExtents = _mm_mul_ps(_mm_sub_ps(hi, lo), half);
}

// The packed boxes: they stay in lanes between the transforms and the hull.
struct RefreshBoxes {
    using Box = BoxLanes;
    static Box Leaf(const OptimizedCpuVehicleCollisionBoundsPlan::Child& child)
    {
        return LeafLanes(child.geometryLanes, *child.tree);
    }
    static Box Root(const Box& united, const CPlugTree& root) { return RootLanes(united, root); }
    static GmBoxAligned Plain(const Box& lanes) { return vehicle_collision_bounds_plan_detail::Box(lanes); }
    // GmBoxAligned::IsValidForPlugTreeRefresh on the lanes, with the same
    // ordered compare: the box need not come back from memory to be tested.
    static bool IsValid(const Box& lanes) { return _mm_comilt_ss(lanes.halfExtents, _mm_setzero_ps()) == 0; }
    static void HullWith(Box& united, const Box& other)
    {
        vehicle_collision_bounds_plan_detail::HullWith(united, other);
    }
};

}  // namespace vehicle_collision_bounds_plan_detail
#else
namespace vehicle_collision_bounds_plan_detail {

// The scalar boxes, compiled as the recursive refresh is.
struct RefreshBoxes {
    using Box = GmBoxAligned;
    static Box Leaf(const OptimizedCpuVehicleCollisionBoundsPlan::Child& child)
    {
        return Transformed(child.geometryBounds, *child.tree);
    }
    static Box Root(const Box& united, const CPlugTree& root) { return Transformed(united, root); }
    static const GmBoxAligned& Plain(const Box& box) { return box; }
    static bool IsValid(const Box& box) { return box.IsValidForPlugTreeRefresh() != 0; }
    static void HullWith(Box& united, const Box& other) { united.HullWith(other); }
};

}  // namespace vehicle_collision_bounds_plan_detail
#endif

namespace vehicle_collision_bounds_plan_detail {

// A leaf box that a transform made invalid is left out of the union, as the
// recursive refresh leaves it out; with none left the root is invalid.
template <typename Boxes, typename Child>
void RefreshBounds(CPlugTree& root, const Child* children, std::size_t count)
{
    typename Boxes::Box united{};
    bool started = false;
    for (std::size_t i = 0; i < count; ++i) {
        const Child& child = children[i];
        const typename Boxes::Box transformed = Boxes::Leaf(child);
        child.tree->SetTreeBounds(Boxes::Plain(transformed));
        if (!Boxes::IsValid(transformed)) {
            continue;
        }
        if (!started) {
            united = transformed;
            started = true;
        } else {
            Boxes::HullWith(united, transformed);
        }
    }
    if (!started) {
        GmBoxAligned invalid;
        invalid.SetInvalidForPlugTree();
        root.SetTreeBounds(invalid);
        return;
    }
    root.SetTreeBounds(Boxes::Plain(Boxes::Root(united, root)));
}

}  // namespace vehicle_collision_bounds_plan_detail

void OptimizedCpuVehicleCollisionBoundsPlan::RefreshRuntimeCertified() const noexcept
{
    namespace detail = vehicle_collision_bounds_plan_detail;
    detail::RefreshBounds<detail::RefreshBoxes>(*root_, children_.data(), childCount_);
}

void OptimizedCpuVehicleCollisionBoundsPlan::Clear() noexcept
{
    root_ = nullptr;
    childCount_ = 0;
}

}  // namespace vantorel::simulation
