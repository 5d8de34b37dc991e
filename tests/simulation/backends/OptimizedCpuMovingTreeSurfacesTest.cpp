#include "simulation/backends/optimized/OptimizedCpuMovingTreeSurfaces.h"

#include "engine/rendering/tree/CPlugTreeVisualMip.h"

#include "support/physics/CollisionSolids.h"
#include "support/physics/ShapeFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace optimized_cpu_moving_tree_surfaces_test {

using physics_support::Sphere;
using physics_support::TurnAboutY;
using physicstest::CollisionNode;
using physicstest::Owned;
using physicstest::PlacedCollisionNode;

template <typename T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

std::unique_ptr<CPlugTree> Leaf(float x)
{
    std::unique_ptr<CPlugTree> leaf = PlacedCollisionNode(TurnAboutY(0.3f, {x, 0.25f, -0.5f}), Owned(Sphere(0.4f)));
    leaf->SetTreeBounds(GmBoxAligned::FromCenterHalfExtents({0.1f, 0.0f, 0.0f}, {0.4f, 0.4f, 0.4f}));
    return leaf;
}

// root (no surface) { a { b }, off (no world box) { hidden }, c }: the walk
// numbers root 0, a 1, b 2, off 3, c 4, and hidden none.
struct Tree {
    std::unique_ptr<CPlugTree> root;
    CPlugTree* a = nullptr;
    CPlugTree* b = nullptr;
    CPlugTree* c = nullptr;

    Tree()
    {
        std::vector<std::unique_ptr<CPlugTree>> aChildren;
        aChildren.push_back(Leaf(0.5f));
        std::unique_ptr<CPlugTree> a_ =
            PlacedCollisionNode(TurnAboutY(1.1f, {1.0f, 0.5f, 0.0f}), Owned(Sphere(0.3f)), nullptr,
                                std::move(aChildren));
        a_->SetTreeBounds(GmBoxAligned::FromCenterHalfExtents({}, {1.0f, 1.0f, 1.0f}));
        std::vector<std::unique_ptr<CPlugTree>> offChildren;
        offChildren.push_back(Leaf(3.0f));
        std::unique_ptr<CPlugTree> off = CollisionNode(nullptr, nullptr, std::move(offChildren));
        off->SetCollisionEnabled(false);
        std::vector<std::unique_ptr<CPlugTree>> children;
        children.push_back(std::move(a_));
        children.push_back(std::move(off));
        children.push_back(Leaf(-2.0f));
        root = CollisionNode(nullptr, nullptr, std::move(children));
        a = root->GetChild(0);
        b = a->GetChild(0);
        c = root->GetChild(2);
    }
};

GmIso4 Location()
{
    return TurnAboutY(0.7f, {10.0f, 2.0f, -3.0f});
}

// Children first, the walk's ordinals, and each placement and box as the
// node's own compose gives them from its parent's placement.
TEST(OptimizedCpuMovingTreeSurfaces, ListsSurfacesInTheWalksOrderWithItsOrdinalsAndPlacements)
{
    Tree tree;
    OptimizedCpuMovingTreeSurfaces surfaces;
    const GmIso4 location = Location();
    ASSERT_TRUE(surfaces.Gather(tree.root.get(), location));
    ASSERT_EQ(surfaces.Count(), 3u);

    GmIso4 rootPlacement;
    tree.root->ComposeCollisionIso(location, rootPlacement);
    GmIso4 aPlacement;
    tree.a->ComposeCollisionIso(rootPlacement, aPlacement);
    struct Expected {
        CPlugTree* node;
        u32 ordinal;
        const GmIso4* parent;
    };
    const Expected expected[] = {{tree.b, 2, &aPlacement}, {tree.a, 1, &rootPlacement}, {tree.c, 4, &rootPlacement}};
    const OptimizedCpuMovingTreeSurfaces::Node* node = surfaces.begin();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.ordinal);
        EXPECT_EQ(node->tree, e.node);
        EXPECT_EQ(node->surface, CPlugSurface::Of(e.node->Surface()));
        EXPECT_EQ(node->ordinal, e.ordinal);
        GmIso4 placement;
        e.node->ComposeCollisionIso(*e.parent, placement);
        GmBoxAligned box;
        e.node->GetTransformedCollisionBox(*e.parent, box);
        EXPECT_TRUE(SameBits(node->placement, placement));
        EXPECT_TRUE(SameBits(node->box, box));
        ++node;
    }
}

// The extent's faces are, bit for bit, the least centre minus extent and
// the greatest centre plus extent over the gathered boxes, taken afresh by
// every gather; a NaN among them, or no surface at all, gives none.
TEST(OptimizedCpuMovingTreeSurfaces, ItsExtentHoldsEveryGatheredBoxByTheirOwnFaces)
{
    Tree tree;
    OptimizedCpuMovingTreeSurfaces surfaces;
    for (const GmIso4& location : {Location(), TurnAboutY(-2.0f, {-4.0f, 0.5f, 7.0f})}) {
        ASSERT_TRUE(surfaces.Gather(tree.root.get(), location));
        GmVec3 low;
        GmVec3 high;
        ASSERT_TRUE(surfaces.Extent(low, high));
        const auto faces = [](const GmBoxAligned& box, u32 axis, float sign) {
            const float* c = &box.center.x;
            const float* h = &box.halfExtents.x;
            return sign < 0.0f ? c[axis] - h[axis] : c[axis] + h[axis];
        };
        for (u32 axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(axis);
            float expectedLow = std::numeric_limits<float>::infinity();
            float expectedHigh = -std::numeric_limits<float>::infinity();
            for (const OptimizedCpuMovingTreeSurfaces::Node& node : surfaces) {
                expectedLow = std::min(expectedLow, faces(node.box, axis, -1.0f));
                expectedHigh = std::max(expectedHigh, faces(node.box, axis, 1.0f));
            }
            EXPECT_EQ(std::bit_cast<u32>((&low.x)[axis]), std::bit_cast<u32>(expectedLow));
            EXPECT_EQ(std::bit_cast<u32>((&high.x)[axis]), std::bit_cast<u32>(expectedHigh));
        }
    }

    // A NaN in one node's box, even in its last gathered node, spoils it.
    tree.c->SetTreeBounds(
        GmBoxAligned::FromCenterHalfExtents({0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f}, {1, 1, 1}));
    ASSERT_TRUE(surfaces.Gather(tree.root.get(), Location()));
    GmVec3 low;
    GmVec3 high;
    EXPECT_FALSE(surfaces.Extent(low, high));

    std::unique_ptr<CPlugTree> bare = CollisionNode(nullptr);
    ASSERT_TRUE(surfaces.Gather(bare.get(), Location()));
    ASSERT_EQ(surfaces.Count(), 0u);
    EXPECT_FALSE(surfaces.Extent(low, high));
}

// A later gather keeps the list only for the same tree and the same location
// bits: any other bit pattern, a NaN payload or the other zero among them,
// gathers again (seen through a node moved in between).
TEST(OptimizedCpuMovingTreeSurfaces, KeepsTheListOnlyForTheSameTreeAndLocationBits)
{
    struct Case {
        const char* name;
        std::function<void(GmIso4&)> first;
        std::function<void(GmIso4&)> second;
        bool otherTree;
        bool kept;
    };
    const auto same = [](GmIso4&) {};
    const Case cases[] = {
        {"same tree and location", same, same, false, true},
        {"another tree", same, same, true, false},
        {"last translation bit", same,
         [](GmIso4& t) { t.translation.z = std::nextafter(t.translation.z, 4.0f); }, false, false},
        {"the other zero", [](GmIso4& t) { t.translation.x = 0.0f; }, [](GmIso4& t) { t.translation.x = -0.0f; },
         false, false},
        {"a NaN's payload", [](GmIso4& t) { t.translation.y = std::numeric_limits<float>::quiet_NaN(); },
         [](GmIso4& t) { t.translation.y = std::bit_cast<float>(0x7FC00001u); }, false, false},
        {"the same NaN", [](GmIso4& t) { t.translation.y = std::numeric_limits<float>::quiet_NaN(); }, same, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        Tree other;
        GmIso4 first = Location();
        c.first(first);
        OptimizedCpuMovingTreeSurfaces surfaces;
        ASSERT_TRUE(surfaces.Gather(tree.root.get(), first));
        const GmIso4 before = surfaces.begin()->placement;
        tree.b->SetLocation(TurnAboutY(2.0f, {0.0f, 1.0f, 0.0f}));
        other.b->SetLocation(TurnAboutY(2.0f, {0.0f, 1.0f, 0.0f}));
        GmIso4 second = first;
        c.second(second);
        ASSERT_TRUE(surfaces.Gather(c.otherTree ? other.root.get() : tree.root.get(), second));
        EXPECT_EQ(SameBits(surfaces.begin()->placement, before), c.kept);
        EXPECT_EQ(surfaces.begin()->tree, c.otherTree ? other.b : tree.b);
    }
}

// A node whose class lists more than its own children (a visual mip lists
// its levels after them) hands all of them to the gather, as to the walk.
TEST(OptimizedCpuMovingTreeSurfaces, GathersEveryChildANodeListsBeyondItsOwn)
{
    auto mip = std::make_unique<CPlugTreeVisualMip>();
    mip->SetCollisionEnabled(true);
    mip->AddOwnedChild(Leaf(0.5f));
    mip->AddOwnedLevel(Leaf(1.5f), 50.0f);
    CPlugTreeVisualMip* mipNode = mip.get();
    std::vector<std::unique_ptr<CPlugTree>> children;
    children.push_back(std::move(mip));
    children.push_back(Leaf(-2.0f));
    std::unique_ptr<CPlugTree> root = CollisionNode(nullptr, nullptr, std::move(children));
    ASSERT_EQ(mipNode->GetChildCount(), 2u);

    OptimizedCpuMovingTreeSurfaces surfaces;
    ASSERT_TRUE(surfaces.Gather(root.get(), Location()));
    ASSERT_EQ(surfaces.Count(), 3u);
    const CPlugTree* expected[] = {mipNode->GetChild(0), mipNode->GetChild(1), root->GetChild(1)};
    const u32 ordinals[] = {2, 3, 4};
    const OptimizedCpuMovingTreeSurfaces::Node* node = surfaces.begin();
    for (u32 i = 0; i < 3; ++i, ++node) {
        SCOPED_TRACE(i);
        EXPECT_EQ(node->tree, expected[i]);
        EXPECT_EQ(node->ordinal, ordinals[i]);
    }
}

// A leaf without a world box still takes its number, and a leaf's
// placement and box come from its parent's placement.
TEST(OptimizedCpuMovingTreeSurfaces, LeavesTakeTheWalksOrdinalsAndPlacements)
{
    std::vector<std::unique_ptr<CPlugTree>> children;
    children.push_back(Leaf(1.0f));
    children.back()->SetCollisionEnabled(false);
    children.push_back(Leaf(-1.0f));
    std::unique_ptr<CPlugTree> root =
        PlacedCollisionNode(TurnAboutY(0.9f, {0.0f, 1.0f, 2.0f}), nullptr, nullptr, std::move(children));
    CPlugTree* leaf = root->GetChild(1);
    ASSERT_NE(leaf, nullptr);

    OptimizedCpuMovingTreeSurfaces surfaces;
    const GmIso4 location = Location();
    ASSERT_TRUE(surfaces.Gather(root.get(), location));
    ASSERT_EQ(surfaces.Count(), 1u);
    const OptimizedCpuMovingTreeSurfaces::Node& node = *surfaces.begin();
    EXPECT_EQ(node.tree, leaf);
    EXPECT_EQ(node.ordinal, 2u);
    GmIso4 rootPlacement;
    root->ComposeCollisionIso(location, rootPlacement);
    GmIso4 placement;
    leaf->ComposeCollisionIso(rootPlacement, placement);
    GmBoxAligned box;
    leaf->GetTransformedCollisionBox(rootPlacement, box);
    EXPECT_TRUE(SameBits(node.placement, placement));
    EXPECT_TRUE(SameBits(node.box, box));
}

// More surfaces than it holds: the caller must walk the tree itself, also
// when asked again for the same tree.
TEST(OptimizedCpuMovingTreeSurfaces, ATreeWithMoreSurfacesThanTheCapacityIsNotGathered)
{
    for (const u32 leaves : {OptimizedCpuMovingTreeSurfaces::Capacity, OptimizedCpuMovingTreeSurfaces::Capacity + 1}) {
        SCOPED_TRACE(leaves);
        std::vector<std::unique_ptr<CPlugTree>> children;
        for (u32 i = 0; i < leaves; ++i) {
            children.push_back(Leaf(static_cast<float>(i)));
        }
        std::unique_ptr<CPlugTree> root = CollisionNode(nullptr, nullptr, std::move(children));
        OptimizedCpuMovingTreeSurfaces surfaces;
        const bool fits = leaves <= OptimizedCpuMovingTreeSurfaces::Capacity;
        EXPECT_EQ(surfaces.Gather(root.get(), Location()), fits);
        EXPECT_EQ(surfaces.Gather(root.get(), Location()), fits);
        if (fits) {
            EXPECT_EQ(surfaces.Count(), leaves);
        }
    }
}

}  // namespace optimized_cpu_moving_tree_surfaces_test
