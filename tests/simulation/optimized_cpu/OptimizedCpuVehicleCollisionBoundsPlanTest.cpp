/*
 * Checks a flattened bounds refresh for a car's collision tree against the tree's own recursive
 * UpdateBoundingBox. A CarCollisionTree fixture makes a root over surface leaves; a plan is built
 * from that root and later writes boxes back into the same nodes. The comparison tests record the
 * recursive result, overwrite the boxes with junk, run the plan and compare bit for bit. Other
 * tests cover the shapes TryBuild declines, the changes that make TryRefresh refuse, and the tie
 * between a plan and its root.
 */
#include "simulation/optimized_cpu/OptimizedCpuVehicleCollisionBoundsPlan.h"

#include "engine/core/math/GmIso4.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/physics/surface/GmSurfMesh.h"
#include "engine/rendering/CPlugVisualIndexedTriangles.h"
#include "engine/rendering/tree/CPlugTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <functional>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace optimized_cpu_vehicle_collision_bounds_plan_test {

using vantorel::simulation::OptimizedCpuVehicleCollisionBoundsPlan;

// Adds nothing to CPlugTree, so a tree of this type differs from an accepted one by its dynamic
// type alone.
class DerivedTree : public CPlugTree {};

// Compares bytes rather than values, so 0 and -0 count as different and a NaN matches a NaN with
// the same bits. Floating-point equality would get both the other way round.
bool SameBits(const GmBoxAligned& a, const GmBoxAligned& b)
{
    return std::memcmp(&a, &b, sizeof(GmBoxAligned)) == 0;
}

// The identity supplies basisY, so only the x and z axes turn. The translation is passed in to let
// each test choose ordinary, infinite or NaN values.
GmIso4 Turned(float x, float y, float z)
{
    GmIso4 iso;
    iso.SetIdentity();
    // A rotation about y by a little over 30 degrees, so every product rounds.
    iso.rotation.basisX = {0.8571673f, 0.0f, -0.5150381f};
    iso.rotation.basisZ = {0.5150381f, 0.0f, 0.8571673f};
    iso.translation = {x, y, z};
    return iso;
}

// The node's transform, switched on.
void Locate(CPlugTree& tree, const GmIso4& iso)
{
    tree.SetLocation(iso);
    tree.SetUseLocation(1);
}

// An undecorated root over surface leaves, each a triangle mesh of its own;
// the nodes are kept alive by the fixture.
struct CarCollisionTree {
    explicit CarCollisionTree(u32 leafCount = 3)
    {
        for (u32 i = 0; i < leafCount; ++i) {
            AddLeaf(static_cast<float>(i));
        }
    }

    // The offset gives each leaf a box of its own, so mixed-up leaves show in a comparison. An
    // offset of 2 puts the vertices at x 2, 3.3 and 2.4, and the last one at z 2.2. The surface
    // and geometry are also stored in the fixture, where tests can reach them by leaf index.
    CPlugTree& AddLeaf(float offset)
    {
        auto mesh = std::make_unique<GmSurfMesh>();
        GmSurfMeshTriangle triangle;
        triangle.vertexIndex = {0, 1, 2};
        const bool built = mesh->SetGeometry(
            {{offset, 0.1f, -0.3f}, {offset + 1.3f, 0.7f, 0.2f}, {offset + 0.4f, -0.6f, 1.1f * offset}}, {triangle});
        EXPECT_TRUE(built);
        geometries.push_back(MakeMwNod<CPlugSurfaceGeom>());
        geometries.back()->SetGmSurf(std::move(mesh));
        surfaces.push_back(MakeMwNod<CPlugSurface>());
        surfaces.back()->SetGeometry(geometries.back().Get());
        auto leaf = std::make_unique<CPlugTree>();
        leaf->SetSurface(surfaces.back().Get());
        // Taken before the move below empties the unique_ptr; the node itself stays where it is,
        // now held by the root.
        CPlugTree& raw = *leaf;
        root->AddOwnedChild(std::move(leaf));
        return raw;
    }

    CPlugTree& Leaf(u32 i) { return *root->GetChild(i); }

    // Puts the root at index 0 and leaf i at index i + 1, the order ExpectSameBoxes assumes when
    // it names a mismatch.
    std::vector<GmBoxAligned> Boxes() const
    {
        std::vector<GmBoxAligned> boxes{root->Box()};
        for (u32 i = 0; i < root->GetChildCount(); ++i) {
            boxes.push_back(root->GetChild(i)->Box());
        }
        return boxes;
    }

    // Gives the root and its direct children one junk box, covering 2 to 16 on each axis. A
    // refresh that skips a node leaves this box behind and fails the comparison.
    void Scramble()
    {
        const GmBoxAligned junk = GmBoxAligned::FromCenterHalfExtents({9.0f, 9.0f, 9.0f}, {7.0f, 7.0f, 7.0f});
        root->SetTreeBounds(junk);
        for (u32 i = 0; i < root->GetChildCount(); ++i) {
            root->GetChild(i)->SetTreeBounds(junk);
        }
    }

    // Members are destroyed in reverse order, so the root and its leaves go before the surfaces,
    // and the surfaces before the geometries. The root's initializer also runs before the
    // constructor body, which already needs it in AddLeaf.
    std::vector<CMwNodRef<CPlugSurfaceGeom>> geometries;
    std::vector<CMwNodRef<CPlugSurface>> surfaces;
    std::unique_ptr<CPlugTree> root = std::make_unique<CPlugTree>();
};

void ExpectSameBoxes(const std::vector<GmBoxAligned>& expected, const std::vector<GmBoxAligned>& actual)
{
    // The sizes must match before the loop indexes both vectors. A fatal failure here returns from
    // this helper, not from the test that called it.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(SameBits(expected[i], actual[i])) << (i == 0 ? "root" : "leaf ") << (i == 0 ? 0 : i - 1);
    }
}

// Uses the recursive refresh as the reference for both of the plan's entry points, with transforms
// on the leaves, the root, both or neither. Transforms are set before TryBuild so that the plan
// sees them.
TEST(OptimizedCpuVehicleCollisionBoundsPlan, RefreshGivesTheRecursiveRefreshsBoxes)
{
    struct Case {
        const char* name;
        bool leafTransforms;
        bool rootTransform;
    };
    const Case cases[] = {
        {"no transforms", false, false},
        {"turned leaves", true, false},
        {"a turned root", false, true},
        {"both", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarCollisionTree tree(4);
        if (c.leafTransforms) {
            Locate(tree.Leaf(1), Turned(0.25f, -1.5f, 3.0f));
            Locate(tree.Leaf(3), Turned(-2.0f, 0.5f, 0.125f));
        }
        if (c.rootTransform) {
            Locate(*tree.root, Turned(10.0f, 0.3f, -7.0f));
        }
        OptimizedCpuVehicleCollisionBoundsPlan plan;
        ASSERT_TRUE(plan.TryBuild(*tree.root));
        EXPECT_EQ(plan.ChildCount(), 4u);

        // The reference boxes are copied out before Scramble destroys them in the tree.
        ASSERT_EQ(tree.root->UpdateBoundingBox(0), 1);
        const std::vector<GmBoxAligned> expected = tree.Boxes();
        tree.Scramble();
        plan.RefreshRuntimeCertified();
        ExpectSameBoxes(expected, tree.Boxes());
        if (!c.leafTransforms) {
            // A leaf without a transform takes its geometry's bounds as they are.
            EXPECT_TRUE(SameBits(tree.Leaf(0).Box(), tree.geometries[0]->Bounds()));
        }
        // Scrambling again keeps the second refresh from passing on the boxes the first one left.
        tree.Scramble();
        EXPECT_TRUE(plan.TryRefresh());
        ExpectSameBoxes(expected, tree.Boxes());
    }
}

#if defined(__SSE2__)
// The six status flags the refresh can leave, denormal included.
unsigned StatusFlagsAfter(const std::function<void()>& refresh)
{
    // These flag bits are sticky: an operation sets them and nothing clears them until the
    // register is written. They are cleared first so that older exceptions do not count, and once
    // more after reading so that none leak into the next measurement.
    _mm_setcsr(_mm_getcsr() & ~0x3Fu);
    refresh();
    const unsigned flags = _mm_getcsr() & 0x3Fu;
    _mm_setcsr(_mm_getcsr() & ~0x3Fu);
    return flags;
}

// Extreme transforms: the plan's boxes and status flags are the recursive
// refresh's, NaN corners in the hull included.
TEST(OptimizedCpuVehicleCollisionBoundsPlan, ExtremeTransformsGiveTheRecursiveRefreshsBoxesAndFlags)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using Change = std::function<void(CarCollisionTree&)>;
    struct Case {
        const char* name;
        Change change;
    };
    // The inner lambda captures by value because it is called after this one has returned, when x,
    // y and z no longer exist.
    const auto withTranslation = [](float x, float y, float z) {
        return [=](CarCollisionTree& t) { Locate(t.Leaf(1), Turned(x, y, z)); };
    };
    // 3.4e38 lies just below the largest float, about 3.4028e38, so adding two values of that size
    // overflows. With NaN, an ordered comparison is false either way round, so the result of a
    // minimum or maximum can depend on operand order; comparing bits makes the plan match that
    // too.
    const Case cases[] = {
        {"an overflowing translation", withTranslation(3.4e38f, -3.4e38f, 1.0f)},
        {"a NaN translation", withTranslation(nan, 0.5f, nan)},
        {"a NaN in the first leaf",
         [=](CarCollisionTree& t) {
             Locate(t.Leaf(0), Turned(0.0f, nan, 0.0f));
             Locate(t.Leaf(2), Turned(1.0f, 2.0f, 3.0f));
         }},
        {"an infinite rotation",
         [=](CarCollisionTree& t) {
             GmIso4 iso = Turned(0.5f, 0.5f, 0.5f);
             iso.rotation.basisX.x = inf;
             Locate(t.Leaf(2), iso);
         }},
        {"an infinite leaf under a root turned on every axis",
         [=](CarCollisionTree& t) {
             Locate(t.Leaf(1), Turned(inf, 0.5f, 0.5f));
             GmIso4 iso;
             iso.rotation.basisX = {0.6f, 0.5f, 0.4f};
             iso.rotation.basisY = {0.3f, 0.7f, 0.2f};
             iso.rotation.basisZ = {0.1f, 0.2f, 0.9f};
             iso.translation = {1.0f, 2.0f, 3.0f};
             Locate(*t.root, iso);
         }},
        {"a subnormal rotation under a turned root",
         [=](CarCollisionTree& t) {
             GmIso4 iso = Turned(0.5f, 0.5f, 0.5f);
             // 1.0e-40 is below the smallest normal float, about 1.18e-38, so these components are
             // subnormal and can raise the denormal flag.
             iso.rotation.basisY = {1.0e-40f, 1.0f, -1.0e-40f};
             Locate(t.Leaf(1), iso);
             Locate(*t.root, Turned(1.0e30f, -2.0f, 7.0f));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarCollisionTree tree(4);
        c.change(tree);
        OptimizedCpuVehicleCollisionBoundsPlan plan;
        ASSERT_TRUE(plan.TryBuild(*tree.root));
        // Only the refresh runs inside the measured call; copying and scrambling boxes stay
        // outside, so they cannot add flags. The return value is ignored because the boxes and
        // flags are what is compared.
        const unsigned expectedFlags = StatusFlagsAfter([&] { tree.root->UpdateBoundingBox(0); });
        const std::vector<GmBoxAligned> expected = tree.Boxes();
        tree.Scramble();
        EXPECT_EQ(StatusFlagsAfter([&] { plan.RefreshRuntimeCertified(); }), expectedFlags);
        ExpectSameBoxes(expected, tree.Boxes());
    }
}
#endif

// Each case changes one thing about a fixture tree before TryBuild sees it. A declined build must
// also leave the plan unavailable and tied to no root, so a caller cannot go on to use it by
// mistake.
TEST(OptimizedCpuVehicleCollisionBoundsPlan, AnyOtherShapeGivesNoPlan)
{
    using Change = std::function<void(CarCollisionTree&)>;
    struct Case {
        const char* name;
        u32 leaves;
        Change change;
    };
    const Case cases[] = {
        {"one leaf", 1, [](CarCollisionTree&) {}},
        {"seventeen leaves", 17, [](CarCollisionTree&) {}},
        {"a root with a visual",
         3,
         [](CarCollisionTree& t) {
             // Static, so the visual is still referenced after this lambda returns and for as long
             // as the tree points at it.
             static CMwNodRef<CPlugVisualIndexedTriangles> visual = MakeMwNod<CPlugVisualIndexedTriangles>();
             t.root->SetVisual(visual.Get(), nullptr, nullptr, 0);
         }},
        {"a root with a surface", 3, [](CarCollisionTree& t) { t.root->SetSurface(t.surfaces[0].Get()); }},
        {"a derived root",
         3,
         [](CarCollisionTree& t) {
             // The new root's leaves carry the fixture's own surfaces, leaving the root's type as
             // the point of the case. Assigning it to t.root destroys the old root and leaves, but
             // the surfaces live on in the fixture.
             auto derived = std::make_unique<DerivedTree>();
             for (u32 i = 0; i < 2; ++i) {
                 auto leaf = std::make_unique<CPlugTree>();
                 leaf->SetSurface(t.surfaces[i].Get());
                 derived->AddOwnedChild(std::move(leaf));
             }
             t.root = std::move(derived);
         }},
        {"a leaf with a child", 3, [](CarCollisionTree& t) { t.Leaf(1).AddOwnedChild(std::make_unique<CPlugTree>()); }},
        {"a leaf with a visual",
         3,
         [](CarCollisionTree& t) {
             static CMwNodRef<CPlugVisualIndexedTriangles> visual = MakeMwNod<CPlugVisualIndexedTriangles>();
             t.Leaf(2).SetVisual(visual.Get(), nullptr, nullptr, 0);
         }},
        {"a leaf without a surface", 3, [](CarCollisionTree& t) { t.Leaf(0).SetSurface(nullptr); }},
        {"a surface without geometry", 3, [](CarCollisionTree& t) { t.surfaces[1]->SetGeometry(nullptr); }},
        {"a geometry without a box", 3, [](CarCollisionTree& t) { t.geometries[2]->CreateDefaultData(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarCollisionTree tree(c.leaves);
        c.change(tree);
        OptimizedCpuVehicleCollisionBoundsPlan plan;
        EXPECT_FALSE(plan.TryBuild(*tree.root));
        EXPECT_FALSE(plan.IsAvailable());
        EXPECT_FALSE(plan.IsFor(tree.root.get()));
    }
}

// The second build is declined because its tree has a single leaf. Had the first plan stayed in
// place, a later refresh could still write into the earlier tree.
TEST(OptimizedCpuVehicleCollisionBoundsPlan, ADeclinedRebuildClearsAnEarlierPlan)
{
    CarCollisionTree good;
    CarCollisionTree single(1);
    OptimizedCpuVehicleCollisionBoundsPlan plan;
    ASSERT_TRUE(plan.TryBuild(*good.root));
    EXPECT_FALSE(plan.TryBuild(*single.root));
    EXPECT_FALSE(plan.IsFor(good.root.get()));
}

// The tree changes after the plan was built, and TryRefresh has to notice and leave all the boxes
// alone. The replacement surface in the second case is itself usable, so it is the change of
// surface that counts, not a missing geometry.
TEST(OptimizedCpuVehicleCollisionBoundsPlan, TheVerifiedRefreshRefusesAChangedTreeWithoutWriting)
{
    using Change = std::function<void(CarCollisionTree&)>;
    struct Case {
        const char* name;
        Change change;
    };
    const Case cases[] = {
        {"geometry moved", [](CarCollisionTree& t) { t.geometries[1]->TranslateMeshVerticesAbove(-100.0f, 1.0e-6f); }},
        {"another surface", [](CarCollisionTree& t) { t.Leaf(0).SetSurface(t.surfaces[2].Get()); }},
        {"a leaf added", [](CarCollisionTree& t) { t.AddLeaf(5.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarCollisionTree tree;
        OptimizedCpuVehicleCollisionBoundsPlan plan;
        ASSERT_TRUE(plan.TryBuild(*tree.root));
        c.change(tree);
        // Comes after the change so that an added leaf is scrambled as well. If the refresh wrote
        // anything before refusing, it would replace this junk and differ from the copy taken
        // next.
        tree.Scramble();
        const std::vector<GmBoxAligned> before = tree.Boxes();
        EXPECT_FALSE(plan.TryRefresh());
        ExpectSameBoxes(before, tree.Boxes());
    }
}

// The other tree has the same shape and the same geometry values, so the plan must tell roots
// apart by identity. After Clear, even its own root is no longer matched and the verified refresh
// refuses.
TEST(OptimizedCpuVehicleCollisionBoundsPlan, IsForOnlyItsOwnRootUntilCleared)
{
    CarCollisionTree tree;
    CarCollisionTree other;
    OptimizedCpuVehicleCollisionBoundsPlan plan;
    ASSERT_TRUE(plan.TryBuild(*tree.root));
    EXPECT_TRUE(plan.IsFor(tree.root.get()));
    EXPECT_FALSE(plan.IsFor(other.root.get()));
    plan.Clear();
    EXPECT_FALSE(plan.IsFor(tree.root.get()));
    EXPECT_FALSE(plan.TryRefresh());
}

}  // namespace optimized_cpu_vehicle_collision_bounds_plan_test
