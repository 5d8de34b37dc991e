/*
 * Checks how a collision surface is classified by the shape it carries. Each shape is moved into a
 * collision node, the surface is fetched back from that node, and the classifier built on it must
 * name the expected kind. A surface with no shape must fall into the same group as a box.
 */
#include "simulation/backends/optimized/OptimizedCpuMovingSurfaceKind.h"

#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace optimized_cpu_moving_surface_kind_test {

using Kind = OptimizedCpuMovingSurfaceKind::Kind;
using physicstest::CollisionNode;
using physicstest::Owned;

// The exact kind picks the cached mesh query a surface runs: a sphere or an
// ellipsoid its own, anything else the general pair.
TEST(OptimizedCpuMovingSurfaceKind, NamesSpheresAndEllipsoidsAndNothingElse)
{
    struct Case {
        const char* name;
        std::unique_ptr<GmSurf> shape;
        Kind kind;
    };
    // Not const, because the loop moves each shape out into its node.
    Case cases[] = {
        {"sphere", Owned(physics_support::Sphere(0.4f)), Kind::Sphere},
        {"ellipsoid", Owned(physics_support::Ellipsoid({0.5f, 0.3f, 0.2f})), Kind::Ellipsoid},
        {"box", Owned(physics_support::Box({}, {1.0f, 1.0f, 1.0f})), Kind::Other},
    };
    for (Case& c : cases) {
        const std::unique_ptr<CPlugTree> node = CollisionNode(std::move(c.shape));
        const CPlugSurface* surface = CPlugSurface::Of(node->Surface());
        ASSERT_NE(surface, nullptr) << c.name;
        OptimizedCpuMovingSurfaceKind kind(*surface);
        EXPECT_EQ(kind.Get(), c.kind) << c.name;
        // A second call on the same object must repeat the first answer, so any state kept between
        // calls may not change it.
        EXPECT_EQ(kind.Get(), c.kind) << c.name << ", asked again";
    }
}

TEST(OptimizedCpuMovingSurfaceKind, ASurfaceWithoutGeometryIsOther)
{
    const CPlugSurface surface;
    OptimizedCpuMovingSurfaceKind kind(surface);
    EXPECT_EQ(kind.Get(), Kind::Other);
}

}  // namespace optimized_cpu_moving_surface_kind_test
