#pragma once

#include "engine/core/math/GmBoxAligned.h"

#include <array>
#include <cstddef>

class CPlugSurface;
class CPlugSurfaceGeom;
class CPlugTree;

namespace vantorel::simulation {

// The car's collision tree is usually an undecorated root over childless
// surface leaves. This plan compiles that shape once and then refreshes the
// leaf and root boxes with the recursive refresh's arithmetic and order,
// without virtual calls or decoration discovery. It holds no ownership: its
// owner rebuilds it whenever the tree changes identity.
class OptimizedCpuVehicleCollisionBoundsPlan final {
public:
    static constexpr std::size_t MaxChildCount = 16;

    // The geometry box as the packed refresh reads it, laid out once: each
    // component over four lanes, for the products with the leaf's rotation,
    // and centre and half extents in lanes, the fourth repeating the first.
    struct GeometryLanes {
        alignas(16) std::array<std::array<float, 4>, 3> centerSplats{};
        alignas(16) std::array<std::array<float, 4>, 3> halfExtentSplats{};
        alignas(16) std::array<float, 4> center{};
        alignas(16) std::array<float, 4> halfExtents{};
    };

    struct Child {
        CPlugTree* tree = nullptr;
        CPlugSurface* surface = nullptr;
        CPlugSurfaceGeom* geometry = nullptr;
        GmBoxAligned geometryBounds;
        GeometryLanes geometryLanes;
    };

    // False, with the plan cleared, for any other shape.
    bool TryBuild(CPlugTree& root) noexcept;
    // Checks that the tree still has the compiled shape and bounds, then
    // refreshes; false with no box written otherwise.
    bool TryRefresh() const noexcept;
    // For an owner that guarantees the tree is unchanged.
    void RefreshRuntimeCertified() const noexcept;
    void Clear() noexcept;

    bool IsAvailable() const noexcept { return root_ != nullptr && childCount_ >= 2; }
    std::size_t ChildCount() const noexcept { return childCount_; }
    bool IsFor(const CPlugTree* root) const noexcept { return IsAvailable() && root_ == root; }

private:
    CPlugTree* root_ = nullptr;
    std::array<Child, MaxChildCount> children_{};
    std::size_t childCount_ = 0;
};

}  // namespace vantorel::simulation
