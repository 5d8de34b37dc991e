/*
 * Checks who owns tree nodes and how the links between parent, child and solid are kept when nodes
 * are attached, detached, replaced, copied or destroyed. A parent deletes its children, and a
 * child destroyed directly first leaves its parent's list. A child with rooted set to 0 is
 * volatile: the generator makes such a child and replaces it on the next run, and recursive copies
 * leave it out. Later tests add a solid, which gives ids to the nodes of its tree, and instances,
 * which take their state from a model node.
 */
#include "engine/physics/surface/CPlugSurface.h"
#include "engine/physics/surface/CPlugSurfaceGeom.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/rendering/tree/CPlugTreeGenSolid.h"
#include "engine/solid/CPlugSolid.h"

#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace plug_tree_hierarchy_test {

using tree_fixtures::AddNamedChild;
using tree_fixtures::Children;
using tree_fixtures::TrackedTree;

// A root with children a, b and c that write their names to the log when destroyed, so tests can
// check the list order and the order of destruction. The log is declared before the root because
// members are destroyed in reverse order, and children that die with the root still write to it.
struct ThreeChildren {
    std::vector<std::string> log;
    std::unique_ptr<CPlugTree> root = std::make_unique<CPlugTree>();
    CPlugTree* a = nullptr;
    CPlugTree* b = nullptr;
    CPlugTree* c = nullptr;

    ThreeChildren()
    {
        for (CPlugTree** slot : {&a, &b, &c}) {
            auto child = std::make_unique<TrackedTree>(std::string(1, static_cast<char>('a' + (slot - &a))), log);
            *slot = child.get();
            // Ownership passes to the root here. The pointer saved above stays usable for as long
            // as the child lives.
            root->AddOwnedChild(std::move(child));
        }
    }
};

// Joins the children's names in list order, so one string shows who is present and in which order.
std::string Names(const CPlugTree& tree)
{
    std::string names;
    for (CPlugTree* child : Children(tree)) {
        names += child->PlugId().Name();
    }
    return names;
}


TEST(CPlugTreeHierarchy, DetachMovesLastChildIntoSlot)
{
    ThreeChildren tree;
    // The last child, c, fills slot 0 and the rest do not shift, so the order becomes c, b. Code
    // that detaches while walking by index has to allow for this.
    std::unique_ptr<CPlugTree> detached = tree.root->DetachChild(0);
    EXPECT_EQ(detached.get(), tree.a);
    EXPECT_EQ(detached->ParentTree(), nullptr);
    EXPECT_EQ(Children(*tree.root), (std::vector<CPlugTree*>{tree.c, tree.b}));

    ThreeChildren other;
    // Detaching the last slot moves nothing, so a and b keep their places. Index 5 is out of range
    // and gives null.
    other.root->DetachChild(2).reset();
    EXPECT_EQ(Children(*other.root), (std::vector<CPlugTree*>{other.a, other.b}));
    EXPECT_EQ(other.root->DetachChild(5), nullptr);
}

TEST(CPlugTreeHierarchy, DeleteAllChildsOrder)
{
    ThreeChildren tree;
    tree.root->DeleteAllChilds();
    // The order follows from the slot rule: deleting a at index 0 moves c to the front, so c goes
    // next and b last.
    EXPECT_EQ(tree.log, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(tree.root->GetChildCount(), 0u);
}

TEST(CPlugTreeHierarchy, DestroyedChildLeavesItsParent)
{
    ThreeChildren tree;
    // The child's destructor takes it out of the root's list. Otherwise the root would delete b a
    // second time when it goes; the log shows b once.
    delete tree.b;
    EXPECT_EQ(Children(*tree.root), (std::vector<CPlugTree*>{tree.a, tree.c}));
    tree.root.reset();
    EXPECT_EQ(tree.log, (std::vector<std::string>{"b", "a", "c"}));
}

TEST(CPlugTreeHierarchy, DeleteAllVolatileChilds)
{
    CPlugTree root;
    for (const char* name : {"a", "b", "c", "d"}) {
        AddNamedChild(root, name);
    }
    // b and d become volatile. Deleting b can move d into index 1, where a plain forward walk
    // would step past it, so this layout shows that both really go.
    root.GetChild(1)->SetIsRooted(0);
    root.GetChild(3)->SetIsRooted(0);
    EXPECT_EQ(root.GetVolatileChildCount(), 2u);
    root.DeleteAllVolatileChilds();
    EXPECT_EQ(Names(root), "ac");
}

TEST(CPlugTreeHierarchy, RefusedAttaches)
{
    CPlugTree root;
    CPlugTree* child = AddNamedChild(root, "child");
    CPlugTree* grandchild = AddNamedChild(*child, "grandchild");

    EXPECT_FALSE(root.AddChild(nullptr));
    EXPECT_FALSE(root.AddChild(&root));
    EXPECT_FALSE(root.AddChild(grandchild)) << "already has a parent";
    // The root of the node's own tree would make a cycle.
    EXPECT_FALSE(grandchild->AddChild(&root));
    EXPECT_EQ(root.ParentTree(), nullptr);

    std::vector<std::string> log;
    CPlugTree holder;
    auto parented = std::make_unique<TrackedTree>("parented", log);
    TrackedTree* raw = parented.get();
    holder.AddOwnedChild(std::move(parented));
    ASSERT_EQ(raw->ParentTree(), &holder);
    // Handing over a node that another parent owns: refused and destroyed,
    // which first takes it out of its parent's list.
    CPlugTree other;
    other.AddOwnedChild(std::unique_ptr<CPlugTree>(raw));
    EXPECT_EQ(log, (std::vector<std::string>{"parented"}));
    // Both lists end up empty: the node left holder as it was destroyed, and it was not added to
    // other.
    EXPECT_EQ(holder.GetChildCount(), 0u);
    EXPECT_EQ(other.GetChildCount(), 0u);

    // The node's own root is left alone rather than destroyed under it.
    auto top = std::make_unique<CPlugTree>();
    CPlugTree* inner = AddNamedChild(*top, "inner");
    CPlugTree* topRaw = top.get();
    inner->AddOwnedChild(std::move(top));
    EXPECT_EQ(inner->GetChildCount(), 0u);
    EXPECT_EQ(topRaw->GetChild(0), inner);
    // The refused hand-over left this node without an owner, so it is deleted by hand here, and
    // inner goes with it as its child.
    delete topRaw;
}

TEST(CPlugTreeHierarchy, SetChildReplacesAndDestroysOld)
{
    ThreeChildren tree;
    auto replacement = std::make_unique<CPlugTree>();
    CPlugTree* raw = replacement.release();
    // SetChild takes over ownership through a raw pointer, hence the release above. It replaces in
    // place: slot 1 changes, a and c stay, and the old b is destroyed.
    tree.root->SetChild(raw, 1);
    EXPECT_EQ(Children(*tree.root), (std::vector<CPlugTree*>{tree.a, raw, tree.c}));
    EXPECT_EQ(raw->ParentTree(), tree.root.get());
    EXPECT_EQ(tree.log, (std::vector<std::string>{"b"}));
}

TEST(CPlugTreeHierarchy, RootedAndCounts)
{
    CPlugTree root;
    root.SetIsRooted(0);
    EXPECT_EQ(root.GetIsRooted(), 1) << "a parentless node is rooted";
    CPlugTree* first = AddNamedChild(root, "first");
    CPlugTree* second = AddNamedChild(root, "second");
    AddNamedChild(*second, "under-second");
    AddNamedChild(*first, "under-first");
    second->SetIsVisible(0);
    // The root, first, second and the two nodes under them make 5. second is hidden, so a count of
    // visible nodes drops it along with under-second and gives 3.
    EXPECT_EQ(root.GetRecursiveTreeCount(0, 0), 5u);
    EXPECT_EQ(root.GetRecursiveTreeCount(1, 0), 3u);
    first->SetIsRooted(0);
    // first is now volatile and drops out with under-first. What remains is the root, the hidden
    // second and under-second: 3 again, but a different set.
    EXPECT_EQ(root.GetRecursiveTreeCount(0, 1), 3u);
    EXPECT_EQ(root.GetRootedChildCount(), 1u);
}

TEST(CPlugTreeHierarchy, DecorationFlags)
{
    CPlugTree root;
    CPlugTree* child = AddNamedChild(root, "child");
    child->SetShadowCaster(false);
    root.ApplyDecorationFlags(false, true, false, true, false);
    EXPECT_FALSE(root.IsVisible());
    // Hiding the root reaches the child, and the child's shadow setting, turned off beforehand, is
    // still off.
    EXPECT_FALSE(child->IsVisible());
    EXPECT_FALSE(child->IsShadowCaster());
    child->ApplyDecorationFlags(true, true, true, false, false);
    EXPECT_TRUE(root.State().collisionEnabled);
}

TEST(CPlugTreeHierarchy, CopyFromModelFlags)
{
    CPlugTree source;
    source.SetLocation(tree_fixtures::Translation(1, 2, 3));
    source.SetUseLocation(1);
    source.SetIsVisible(0);
    source.State().groupingMarker = true;
    source.State().requiresMatchingShaderState = true;

    CPlugTree shallow;
    // With 0 the new node takes the flag for matching shader state, but keeps its own defaults for
    // location use, visibility and grouping marker.
    shallow.CopyFromModel(&source, 0);
    EXPECT_FALSE(shallow.UsesLocation());
    EXPECT_TRUE(shallow.IsVisible());
    EXPECT_TRUE(shallow.State().requiresMatchingShaderState);
    EXPECT_FALSE(shallow.State().groupingMarker);

    CPlugTree deep;
    // A new node starts with this flag set, so clear it first; otherwise the check below could not
    // show that the copy sets it.
    deep.State().locationDirty = false;
    deep.CopyFromModel(&source, 1);
    EXPECT_TRUE(deep.UsesLocation());
    EXPECT_FALSE(deep.IsVisible());
    EXPECT_TRUE(deep.State().locationDirty);
    EXPECT_TRUE(tree_fixtures::SameBits(deep.LocalIso().translation, {1.0f, 2.0f, 3.0f}));
}

TEST(CPlugTreeHierarchy, SurfaceCopySharesGeometry)
{
    CPlugTree source;
    CMwNodRef<CPlugSurface> surface = MakeMwNod<CPlugSurface>();
    CMwNodRef<CPlugSurfaceGeom> geometry = MakeMwNod<CPlugSurfaceGeom>();
    surface->SetGeometry(geometry.Get());
    ASSERT_EQ(surface->SetMaterialCount(2), 1);
    source.SetSurface(surface.Get());

    std::unique_ptr<CPlugTree> copy = source.DuplicateThis();
    const CPlugSurface* copied = CPlugSurface::Of(copy->Surface());
    ASSERT_NE(copied, nullptr);
    // The copy gets a surface object of its own with the same number of material slots, but both
    // surfaces point at one geometry node, so a change to that geometry shows in both.
    EXPECT_NE(copied, surface.Get());
    EXPECT_EQ(copied->GeometryNode(), geometry.Get());
    EXPECT_EQ(copied->MaterialCount(), 2u);
}

TEST(CPlugTreeHierarchy, ModelInstancesFollowTheirModel)
{
    CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    auto root = std::make_unique<CPlugTree>();
    root->InternalSetMwId(CMwId::CreateFromNumber(0));
    CPlugTree* wheel = AddNamedChild(*root, "Wheel");
    wheel->SetIsVisible(0);
    CPlugTree* rootRaw = root.get();
    solid->SetOwnedTree(std::move(root), 0);

    std::unique_ptr<CPlugTree> rootInstance = rootRaw->CreateModelInstance();
    EXPECT_TRUE(rootInstance->ModelNodeId().IsInvalid()) << "a numbered root links to the model's root";
    EXPECT_EQ(rootInstance->GetModelTree(), rootRaw);

    std::unique_ptr<CPlugTree> wheelInstance = wheel->CreateModelInstance();
    EXPECT_EQ(wheelInstance->ModelSolidReference(), solid.Get());
    EXPECT_EQ(wheelInstance->GetModelTree(), wheel);
    // The instance is made visible while its model is hidden, so the state of the copy tells which
    // of the two it came from.
    wheelInstance->SetIsVisible(1);
    std::unique_ptr<CPlugTree> copy = wheelInstance->DuplicateThis();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsVisible()) << "a copy of an instance takes the model's state";

    // Holding the instance under a parent: once the model node is gone, no copy.
    CPlugTree holder;
    CPlugTree* held = wheelInstance.get();
    holder.AddOwnedChild(std::move(wheelInstance));
    rootRaw->DeleteChildPtr(wheel);
    // The instance outlives its model node but cannot be copied without it. One such child is
    // enough to make the recursive copy of the whole holder give null.
    EXPECT_EQ(held->DuplicateThis(), nullptr);
    EXPECT_EQ(holder.DuplicateRecursive(), nullptr);
}

TEST(CPlugTreeHierarchy, DuplicateRecursiveSkipsVolatileChildren)
{
    CPlugTree root;
    AddNamedChild(root, "kept");
    AddNamedChild(root, "generated")->SetIsRooted(0);
    // A volatile child is passed over without failing the copy, unlike an instance whose model is
    // gone.
    std::unique_ptr<CPlugTree> copy = root.DuplicateRecursive();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Names(*copy), "kept");
}

TEST(CPlugTreeHierarchy, SolidGeneratorMakesOneVolatileChild)
{
    CPlugTree node;
    AddNamedChild(node, "a");
    AddNamedChild(node, "b");
    CMwNodRef<CPlugTreeGenSolid> generator = MakeMwNod<CPlugTreeGenSolid>();
    node.SetGenerator(generator.Get(), 0);
    // Generation is asked for by hand here, as 0 was passed to SetGenerator. With 1, as further
    // down, the child is there straight after that call.
    node.Generate(0);
    ASSERT_EQ(node.GetChildCount(), 3u);
    EXPECT_EQ(node.GetVolatileChildCount(), 1u);
    // The generated node comes after a and b and holds copies of both, while the originals stay in
    // place.
    CPlugTree* generated = node.GetChild(2);
    EXPECT_EQ(Names(*generated), "ab");
    node.Generate(0);
    EXPECT_EQ(node.GetChildCount(), 3u) << "regeneration replaces the volatile child";

    std::unique_ptr<CPlugTree> single = std::make_unique<CPlugTree>();
    AddNamedChild(*single, "only");
    single->SetGenerator(generator.Get(), 1);
    ASSERT_EQ(single->GetChildCount(), 2u);
    EXPECT_EQ(single->GetChild(1)->PlugId().Name(), "only") << "one copy is attached as it is";
}

TEST(CPlugTreeHierarchy, DroppingGeneratorKeepsOrDeletesGeneratedChildren)
{
    CMwNodRef<CPlugTreeGenSolid> generator = MakeMwNod<CPlugTreeGenSolid>();
    CPlugTree deleting;
    AddNamedChild(deleting, "a");
    deleting.SetGenerator(generator.Get(), 1);
    ASSERT_EQ(deleting.GetChildCount(), 2u);
    // When a generator is dropped, the second argument decides what becomes of its children: 1
    // deletes them and leaves a, while 0 keeps them, as below.
    deleting.SetGenerator(nullptr, 1);
    EXPECT_EQ(deleting.GetChildCount(), 1u);

    CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    auto root = std::make_unique<CPlugTree>();
    CPlugTree* rootRaw = root.get();
    AddNamedChild(*root, "a");
    solid->SetOwnedTree(std::move(root), 0);
    rootRaw->SetGenerator(generator.Get(), 1);
    ASSERT_EQ(rootRaw->GetChildCount(), 2u);
    rootRaw->SetGenerator(nullptr, 0);
    ASSERT_EQ(rootRaw->GetChildCount(), 2u);
    CPlugTree* kept = rootRaw->GetChild(1);
    // A kept child turns from volatile into rooted, so later removals of volatile children no
    // longer touch it.
    EXPECT_EQ(kept->GetIsRooted(), 1);
    EXPECT_TRUE(kept->PlugId().HasNumberName()) << "the solid assigns a fresh id";
}

TEST(CPlugSolid, MakeTreeIdsUniqueSuffixesNames)
{
    CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    auto root = std::make_unique<CPlugTree>();
    CPlugTree* rootRaw = root.get();
    for (int i = 0; i < 3; ++i) {
        AddNamedChild(*root, "Body");
    }
    solid->SetOwnedTree(std::move(root), 0);
    EXPECT_TRUE(rootRaw->PlugId().HasNumberName());
    // The first use of a name stays as it is. Later ones get an underscore, a space and a number,
    // and that space is part of the name.
    EXPECT_EQ(Children(*rootRaw)[0]->PlugId().Name(), "Body");
    EXPECT_EQ(Children(*rootRaw)[1]->PlugId().Name(), "Body_ 1");
    EXPECT_EQ(Children(*rootRaw)[2]->PlugId().Name(), "Body_ 2");

    // A number at or above the counter is replaced by a fresh one.
    const u32 next = solid->NextGeneratedPlugId();
    // The id next + 5 is swapped for next, and the counter moves on to next + 1. Had it been
    // accepted, the counter could later reach the same number and give it out twice.
    rootRaw->GetChild(0)->SetPlugId(CMwId::CreateFromNumber(next + 5));
    u32 number = 0;
    ASSERT_TRUE(rootRaw->GetChild(0)->PlugId().TryGetNumber(number));
    EXPECT_EQ(number, next);
    EXPECT_EQ(solid->NextGeneratedPlugId(), next + 1);
}

TEST(CPlugSolid, SingleTreeOnlyFillsInvalidRootId)
{
    CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    auto root = std::make_unique<CPlugTree>();
    root->InternalSetMwId(CMwId::CreateFromLocalName("Root"));
    CPlugTree* rootRaw = root.get();
    solid->SetOwnedTree(std::move(root), 0);
    // This root came with a name, so the solid leaves it alone, whereas the unnamed root in the
    // test above was given a number.
    EXPECT_EQ(rootRaw->PlugId().Name(), "Root");
    EXPECT_EQ(rootRaw->OwningSolid(), solid.Get());
    std::unique_ptr<CPlugTree> detached;
    CPlugTree* child = AddNamedChild(*rootRaw, "child");
    // A child attached after the solid took over the tree still finds that solid. Detaching it
    // breaks the link, although the node itself lives on in detached.
    EXPECT_EQ(child->OwningSolid(), solid.Get());
    detached = rootRaw->DetachChildPtr(child);
    EXPECT_EQ(detached->OwningSolid(), nullptr);
}

}  // namespace plug_tree_hierarchy_test
