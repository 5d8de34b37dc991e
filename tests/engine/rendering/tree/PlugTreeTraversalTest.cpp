/*
 * Covers how a CPlugTree hierarchy is walked and searched, and how CPlugTreeVisualMip keeps its
 * distance levels. The first tests use one four-node tree and compare the visiting order as a
 * string of node names, for iterators, the cursor walk and lookups by id. The mip tests add levels
 * with a far Z and then check sorting, the current level, child numbering, ownership and copying.
 * The two halves meet where levels act as children of the mip, since general tree walks then reach
 * them too.
 */
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/rendering/tree/CPlugTreeIterators.h"
#include "engine/rendering/tree/CPlugTreeVisualMip.h"

#include "TreeFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace plug_tree_traversal_test {

using tree_fixtures::AddNamedChild;
using tree_fixtures::MakeTriangles;
using Iterator = CPlugTree::CIteratorTree;

// A{B{D},C}
struct SmallTree {
    CPlugTree a;
    CPlugTree* b = nullptr;
    CPlugTree* c = nullptr;
    CPlugTree* d = nullptr;

    // B gets its child D before C is added, but the visiting order follows the structure, parent
    // first, and not the order of creation: A, B, D, C. The pointers are borrowed, as the nodes
    // belong to their parents.
    SmallTree()
    {
        a.InternalSetMwId(CMwId::CreateFromLocalName("A"));
        b = AddNamedChild(a, "B");
        d = AddNamedChild(*b, "D");
        c = AddNamedChild(a, "C");
    }
};

// Joins the visited names into one string, so a missing, repeated or misplaced node shows up in a
// single comparison.
std::string Walk(CPlugTree* start, Iterator::EMode mode)
{
    std::string order;
    Iterator it(start, mode);
    while (it.HasNext()) {
        order += it.GetNextTree()->PlugId().Name();
    }
    return order;
}

TEST(CPlugTreeTraversal, IteratorModes)
{
    SmallTree tree;
    EXPECT_EQ(Walk(&tree.a, Iterator::Mode_IncludeRoot), "ABDC");
    EXPECT_EQ(Walk(&tree.a, Iterator::Mode_ExcludeRoot), "BDC");
    EXPECT_EQ(Walk(tree.b, Iterator::Mode_IncludeRoot), "BD") << "the start tree's siblings are never visited";

    tree.d->SetIsRooted(0);
    // B is left out as rooted, yet D below it is still visited: this mode drops the rooted nodes
    // themselves and goes on into their children. The start tree A is returned as well.
    EXPECT_EQ(Walk(&tree.a, Iterator::Mode_SkipRootedSubtrees), "AD");
    tree.c->SetIsRooted(0);
    EXPECT_EQ(Walk(&tree.a, Iterator::Mode_SkipRootedSubtrees), "ADC");

    CPlugTree single;
    single.InternalSetMwId(CMwId::CreateFromLocalName("S"));
    EXPECT_EQ(Walk(&single, Iterator::Mode_IncludeRoot), "S");
    EXPECT_EQ(Walk(&single, Iterator::Mode_ExcludeRoot), "");
}

TEST(CPlugTreeTraversal, CursorWalk)
{
    SmallTree tree;
    std::string order;
    u32 cursor = tree.a.GetAllTreeStart();
    while (cursor != InvalidEngineIndex) {
        CPlugTree* next = tree.a.GetAllTreeNext(cursor);
        order += next->PlugId().Name();
        // The cursor must turn invalid in the same call that returns C. If it did so one call
        // later, the loop would receive a null tree and dereference it.
        if (next == tree.c) {
            EXPECT_EQ(cursor, InvalidEngineIndex) << "the cursor ends with the last tree";
        } else {
            EXPECT_NE(cursor, InvalidEngineIndex);
        }
    }
    EXPECT_EQ(order, "ABDC");
    // Calling again with a finished cursor is allowed and yields null.
    EXPECT_EQ(tree.a.GetAllTreeNext(cursor), nullptr);

    CPlugTree single;
    // Cursor 0 stands for the start tree itself, so a tree without children is returned once and
    // the cursor ends at once.
    cursor = 0;
    EXPECT_EQ(single.GetAllTreeNext(cursor), &single);
    EXPECT_EQ(cursor, InvalidEngineIndex);
    EXPECT_EQ(single.GetAllChildStart(), InvalidEngineIndex);
}

TEST(CPlugTreeTraversal, VisualIteratorReturnsOnlyCarriers)
{
    SmallTree tree;
    CMwNodRef<CPlugVisualIndexedTriangles> visual = MakeTriangles(3);
    tree.d->SetVisual(visual.Get(), nullptr, nullptr, 0);
    CPlugTree::CIteratorVisual it(&tree.a, Iterator::Mode_IncludeRoot);
    ASSERT_TRUE(it.HasNext());
    CPlugTree* holder = nullptr;
    EXPECT_EQ(it.GetNextVisual(&holder), visual.Get());
    EXPECT_EQ(holder, tree.d);
    EXPECT_FALSE(it.HasNext());
    // Reading past the end returns null and also clears the holder, so a caller cannot keep using
    // the node from the previous call.
    EXPECT_EQ(it.GetNextVisual(&holder), nullptr);
    EXPECT_EQ(holder, nullptr);

    CPlugTree::CIteratorShader shaders(&tree.a, Iterator::Mode_IncludeRoot);
    ASSERT_TRUE(shaders.HasNext());
    // The shader passed for D was null, so the test compares with whatever D reports as its shader
    // and expects D to be the one visited.
    EXPECT_EQ(shaders.GetNextShader(&holder), tree.d->Shader());
    CPlugTree::CIteratorSurface surfaces(&tree.a, Iterator::Mode_IncludeRoot);
    EXPECT_FALSE(surfaces.HasNext());
}

TEST(CPlugTreeTraversal, LookupsById)
{
    SmallTree tree;
    EXPECT_EQ(tree.a.GetPlugFromId(CMwId()), &tree.a) << "an invalid id names a parentless root";
    EXPECT_EQ(tree.a.GetPlugFromId(CMwId::CreateFromLocalName("D")), tree.d);
    EXPECT_EQ(tree.a.GetPlugFromId(CMwId::CreateFromLocalName("X")), nullptr);

    // B still has a valid id, so a search for the invalid id passes over B itself and goes on to
    // D.
    tree.d->InternalSetMwId(CMwId());
    EXPECT_EQ(tree.b->GetPlugFromId(CMwId()), tree.d) << "a child with an id finds the first invalid descendant";

    // Once C is no longer rooted, GetPlugFromId misses it, even when the search starts at C.
    // GetChildFromId still finds it from the parent.
    tree.c->SetIsRooted(0);
    EXPECT_EQ(tree.c->GetPlugFromId(CMwId::CreateFromLocalName("C")), nullptr);
    EXPECT_EQ(tree.a.GetPlugFromId(CMwId::CreateFromLocalName("C")), nullptr);
    EXPECT_EQ(tree.a.GetChildFromId(CMwId::CreateFromLocalName("C")), tree.c);

    // A tree counts as found within itself, and the search only goes downwards, so D does not find
    // A.
    EXPECT_EQ(tree.a.FindTree(&tree.a), 1);
    EXPECT_EQ(tree.a.FindTree(tree.d), 1);
    EXPECT_EQ(tree.d->FindTree(&tree.a), 0);
    EXPECT_EQ(tree.a.FindTree(nullptr), 0);
}

// ---- visual mips ----

std::unique_ptr<CPlugTree> NamedTree(const char* name)
{
    auto tree = std::make_unique<CPlugTree>();
    tree->InternalSetMwId(CMwId::CreateFromLocalName(name));
    return tree;
}

// Levels at far Z 50, 100, 200 named L50, L100, L200.
void AddThreeLevels(CPlugTreeVisualMip& mip)
{
    mip.AddOwnedLevel(NamedTree("L50"), 50.0f);
    mip.AddOwnedLevel(NamedTree("L100"), 100.0f);
    mip.AddOwnedLevel(NamedTree("L200"), 200.0f);
}

TEST(CPlugTreeVisualMip, LevelsStaySortedAndCurrentFollows)
{
    CPlugTreeVisualMip mip;
    EXPECT_TRUE(mip.State().renderBeforeFidParametrization);
    mip.AddOwnedLevel(NamedTree("first"), 100.0f);
    mip.AddOwnedLevel(NamedTree("second"), 50.0f);
    // A level with an equal far Z goes behind the one already there, so "third" follows "first".
    mip.AddOwnedLevel(NamedTree("third"), 100.0f);
    ASSERT_EQ(mip.LevelCount(), 3u);
    EXPECT_EQ(mip.LevelTree(0)->PlugId().Name(), "second");
    EXPECT_EQ(mip.LevelTree(1)->PlugId().Name(), "first");
    EXPECT_EQ(mip.LevelTree(2)->PlugId().Name(), "third");
    // "first" was the only level at the start and so current at index 0. Inserting "second" in
    // front of it moves the index to 1, so that the same tree stays current.
    EXPECT_EQ(mip.CurrentLevel(), 1u);
    EXPECT_EQ(mip.LevelTree(1)->ParentTree(), &mip);
}

TEST(CPlugTreeVisualMip, QualityFromMinZ)
{
    struct Case {
        float minZ;
        u32 level;
    };
    CPlugTreeVisualMip mip;
    AddThreeLevels(mip);
    // The chosen level is the first whose far Z is not below the given Z: 50 still selects level
    // 0, and 60 moves on to level 1. Beyond the last far Z, as with 250, the last level is used.
    for (const Case& c : {Case{10.0f, 0}, Case{50.0f, 0}, Case{60.0f, 1}, Case{250.0f, 2}}) {
        EXPECT_EQ(mip.SetQualityFromMinZ(c.minZ), c.level) << c.minZ;
        EXPECT_EQ(mip.CurrentLevel(), c.level);
    }
    // An index past the end is clamped to the last level, so 7 becomes 2.
    mip.SetQuality(7);
    EXPECT_EQ(mip.CurrentLevel(), 2u);

    CPlugTreeVisualMip empty;
    EXPECT_EQ(empty.SetQualityFromMinZ(10.0f), InvalidEngineIndex);
    EXPECT_FALSE(empty.CurrentLevel().has_value());
}

TEST(CPlugTreeVisualMip, FarZEditsKeepStrictOrder)
{
    CPlugTreeVisualMip mip;
    AddThreeLevels(mip);
    // 40 would put level 1 in front of level 0 at 50, so the edit is ignored and 100 stays. 150
    // lies between the neighbours 50 and 200 and is accepted.
    mip.SetLevelFarZ(1, 40.0f);
    EXPECT_EQ(mip.LevelFarZ(1), 100.0f);
    mip.SetLevelFarZ(1, 150.0f);
    EXPECT_EQ(mip.LevelFarZ(1), 150.0f);
    // The last level has no upper neighbour, so a very large far Z is accepted.
    mip.SetLevelFarZ(2, 1e30f);
    EXPECT_EQ(mip.LevelFarZ(2), 1e30f);
    // Reading past the last level is defined: the far Z is the largest float and the tree is null.
    EXPECT_EQ(mip.LevelFarZ(3), std::numeric_limits<float>::max());
    EXPECT_EQ(mip.LevelTree(3), nullptr);
}

TEST(CPlugTreeVisualMip, LevelsAreNumberedAfterChildren)
{
    CPlugTreeVisualMip mip;
    AddNamedChild(mip, "c0");
    AddNamedChild(mip, "c1");
    AddThreeLevels(mip);
    ASSERT_EQ(mip.GetChildCount(), 5u);
    // The two ordinary children take indices 0 and 1, so level i is child 2 + i, and child 3 is
    // level 1.
    CPlugTree* level1 = mip.GetChild(3);
    EXPECT_EQ(level1, mip.LevelTree(1));
    EXPECT_EQ(mip.GetChildIndex(level1), 3u);
    // GetLastChild looks at ordinary children only, so it gives c1 and not the last level.
    EXPECT_EQ(mip.GetLastChild()->PlugId().Name(), "c1");

    mip.SetQuality(2);
    // Removing level 1 moves L200 from level 2 to level 1. The current index drops with it, so
    // L200 stays current.
    std::unique_ptr<CPlugTree> detached = mip.DetachChild(3);
    EXPECT_EQ(detached.get(), level1);
    EXPECT_EQ(detached->ParentTree(), nullptr);
    EXPECT_EQ(mip.LevelCount(), 2u);
    EXPECT_EQ(mip.CurrentLevel(), 1u);

    // Detaching the current last level makes the new last one current.
    std::unique_ptr<CPlugTree> last = mip.DetachChild(3);
    EXPECT_EQ(mip.CurrentLevel(), 0u);
    std::unique_ptr<CPlugTree> only = mip.DetachChild(2);
    EXPECT_FALSE(mip.CurrentLevel().has_value());
    EXPECT_EQ(mip.GetChildToRenderMip(), &mip);
}

TEST(CPlugTreeVisualMip, RenderMipResolvesNestedLevels)
{
    CPlugTreeVisualMip outer;
    auto inner = std::make_unique<CPlugTreeVisualMip>();
    CPlugTreeVisualMip* innerRaw = inner.get();
    inner->AddOwnedLevel(NamedTree("deep"), 10.0f);
    outer.AddOwnedLevel(std::move(inner), 10.0f);
    // The outer mip's current level is itself a mip, so the lookup goes on into that one until it
    // reaches an ordinary tree.
    EXPECT_EQ(outer.GetChildToRenderMip(), innerRaw->LevelTree(0));
}

TEST(CPlugTreeVisualMip, SetLevelTreeOwnershipRules)
{
    // The log is declared before the mip, so it outlives the tracked trees that write to it when
    // they are destroyed.
    std::vector<std::string> log;
    CPlugTreeVisualMip mip;
    mip.AddOwnedLevel(std::make_unique<tree_fixtures::TrackedTree>("old", log), 10.0f);
    // There is no level 5, so the owned tree is destroyed during the call instead of being
    // attached, and "beyond" is logged at once.
    mip.SetOwnedLevelTree(5, std::make_unique<tree_fixtures::TrackedTree>("beyond", log));
    EXPECT_EQ(log, (std::vector<std::string>{"beyond"}));

    // The raw-pointer form must leave the tree alone when the index is out of range. This one
    // lives on the stack, so taking ownership of it would be fatal.
    tree_fixtures::TrackedTree kept("kept", log);
    mip.SetLevelTree(5, &kept);
    EXPECT_EQ(kept.ParentTree(), nullptr);

    auto replacement = std::make_unique<CPlugTree>();
    // The test gives up its ownership before the call, because the mip becomes the parent of the
    // new tree. The replaced level is destroyed, which adds "old" to the log.
    CPlugTree* raw = replacement.release();
    mip.SetLevelTree(0, raw);
    EXPECT_EQ(mip.LevelTree(0), raw);
    EXPECT_EQ(raw->ParentTree(), &mip);
    EXPECT_EQ(log, (std::vector<std::string>{"beyond", "old"}));
}

TEST(CPlugTreeVisualMip, VertexCountsOfLastLevel)
{
    CPlugTreeVisualMip mip;
    CMwNodRef<CPlugVisualIndexedTriangles> own = MakeTriangles(10);
    CMwNodRef<CPlugVisualIndexedTriangles> near = MakeTriangles(100);
    CMwNodRef<CPlugVisualIndexedTriangles> far = MakeTriangles(20);
    mip.SetVisual(own.Get(), nullptr, nullptr, 0);
    auto nearTree = std::make_unique<CPlugTree>();
    nearTree->SetVisual(near.Get(), nullptr, nullptr, 0);
    auto farTree = std::make_unique<CPlugTree>();
    farTree->SetVisual(far.Get(), nullptr, nullptr, 0);
    mip.AddOwnedLevel(std::move(nearTree), 10.0f);
    mip.AddOwnedLevel(std::move(farTree), 20.0f);
    // With the second argument 1 only the last level is added to the mip's own visual: 10 + 20 =
    // 30. With 0 all levels count: 10 + 100 + 20 = 130.
    EXPECT_EQ(mip.GetRecursiveVertexCount(0, 1), 30u);
    EXPECT_EQ(mip.GetRecursiveVertexCount(0, 0), 130u);
}

TEST(CPlugTreeVisualMip, CopiesCloneLevels)
{
    CPlugTree root;
    auto mip = std::make_unique<CPlugTreeVisualMip>();
    CPlugTreeVisualMip* source = mip.get();
    AddThreeLevels(*mip);
    AddNamedChild(*mip, "ordinary");
    mip->SetQuality(1);
    root.AddOwnedChild(std::move(mip));

    std::unique_ptr<CPlugTree> copy = root.DuplicateRecursive();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetChildCount(), 1u);
    auto* copied = dynamic_cast<CPlugTreeVisualMip*>(copy->GetChild(0));
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->LevelCount(), 3u);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(copied->LevelFarZ(i), source->LevelFarZ(i));
        ASSERT_NE(copied->LevelTree(i), nullptr);
        // Level trees must be new objects with the copied mip as parent. If the pointers were
        // shared, both mips would own the same trees.
        EXPECT_NE(copied->LevelTree(i), source->LevelTree(i));
        EXPECT_EQ(copied->LevelTree(i)->PlugId(), source->LevelTree(i)->PlugId());
        EXPECT_EQ(copied->LevelTree(i)->ParentTree(), copied);
    }
    EXPECT_EQ(copied->CurrentLevel(), 1u);
    EXPECT_EQ(copied->GetChildCount(), 4u);

    // The cursor walk sees the levels as children.
    u32 count = 0;
    u32 cursor = root.GetAllTreeStart();
    while (cursor != InvalidEngineIndex) {
        ASSERT_NE(root.GetAllTreeNext(cursor), nullptr);
        ++count;
    }
    // The six trees are the root, the mip, its ordinary child and the three levels.
    EXPECT_EQ(count, 6u);
}

}  // namespace plug_tree_traversal_test
