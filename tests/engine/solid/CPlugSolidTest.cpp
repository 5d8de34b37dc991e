/*
 * Checks how a solid owns its plug tree, keeps the root as the bounds tree of its physical object,
 * and passes a copy on to instances made from it. Trees are handed over as unique_ptr, so the
 * tests take the raw pointer first and use it for comparison once ownership has moved. A change of
 * root has to reach both CollisionTree and the physical object's BoundsTree.
 */
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/rendering/tree/CPlugTreeVisualMip.h"
#include "engine/solid/CPlugSolid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace c_plug_solid_test {

// The id is set before the tree is handed to a solid, so it is already there when the solid looks
// for duplicate names.
std::unique_ptr<CPlugTree> NamedTree(const char* name)
{
    auto tree = std::make_unique<CPlugTree>();
    tree->InternalSetMwId(CMwId::CreateFromLocalName(name));
    return tree;
}

// Lists the direct children only, in index order. The pointers are borrowed from the tree.
std::vector<CPlugTree*> Children(const CPlugTree& tree)
{
    std::vector<CPlugTree*> children;
    for (u32 i = 0; i < tree.GetChildCount(); ++i) {
        children.push_back(tree.GetChild(i));
    }
    return children;
}

TEST(CPlugSolid, TheRootIsTheBoundsTreeAndIsConnected)
{
    const CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    EXPECT_EQ(solid->Physical().BoundsTree(), nullptr);
    auto root = NamedTree("Root");
    CPlugTree* raw = root.get();
    solid->SetOwnedTree(std::move(root), 1);
    EXPECT_EQ(solid->CollisionTree(), raw);
    EXPECT_EQ(solid->Physical().BoundsTree(), raw);
    EXPECT_EQ(raw->OwningSolid(), solid.Get());
    EXPECT_EQ(solid->GetPlugFromId(CMwId::CreateFromLocalName("Root")), raw);
    EXPECT_EQ(solid->GetPlugFromId(CMwId()), nullptr);

    // Moved off the default of 1 so that the reset can be seen. CreateDefaultData also drops the
    // tree, so the raw pointer isn't used afterwards.
    solid->Physical().Parameters().mass = 5.0f;
    solid->CreateDefaultData();
    EXPECT_EQ(solid->CollisionTree(), nullptr);
    EXPECT_EQ(solid->Physical().BoundsTree(), nullptr);
    EXPECT_EQ(solid->Physical().Parameters().mass, 1.0f);
    EXPECT_EQ(solid->NextGeneratedPlugId(), 1u);
}

TEST(CPlugSolid, AddTreeMakesAPlainRootFirst)
{
    const CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    auto wheel = NamedTree("Wheel");
    CPlugTree* wheelRaw = wheel.get();
    // The solid has no root yet, so AddTree has to make one. The wheel becomes its only child, not
    // the root itself.
    solid->AddTree(std::move(wheel));
    ASSERT_NE(solid->CollisionTree(), nullptr);
    EXPECT_EQ(Children(*solid->CollisionTree()), (std::vector<CPlugTree*>{wheelRaw}));
    EXPECT_EQ(wheelRaw->OwningSolid(), solid.Get());
}

TEST(CPlugSolid, AddTreeOnADerivedRootPutsAPlainTreeOnTop)
{
    const CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    auto mip = std::make_unique<CPlugTreeVisualMip>();
    CPlugTree* mipRaw = mip.get();
    solid->SetOwnedTree(std::move(mip), 0);
    auto added = NamedTree("Body");
    CPlugTree* addedRaw = added.get();
    // The present root is of a derived type, so it doesn't receive the new tree as a child. A
    // plain root goes above it, with the old root as child 0 and the added tree as child 1, and
    // the bounds tree moves up to the new root.
    solid->AddTree(std::move(added));
    CPlugTree* root = solid->CollisionTree();
    EXPECT_NE(root, mipRaw);
    EXPECT_EQ(Children(*root), (std::vector<CPlugTree*>{mipRaw, addedRaw}));
    EXPECT_EQ(solid->Physical().BoundsTree(), root);
}

TEST(CPlugSolid, ModelInstancesFollowTheirModelUntilToldOtherwise)
{
    const CMwNodRef<CPlugSolid> model = MakeMwNod<CPlugSolid>();
    auto root = NamedTree("Root");
    root->AddOwnedChild(NamedTree("Body"));
    model->SetOwnedTree(std::move(root), 0);
    model->Physical().Parameters().mass = 7.0f;

    const CMwNodRef<CPlugSolid> instance = model->CreateModelInstance();
    EXPECT_EQ(instance->Model(), model.Get());
    // One reference is held by this test and one by the instance. Disconnecting gives the second
    // back, so the count ends at 1.
    EXPECT_EQ(model->RefCount(), 2u);
    EXPECT_EQ(instance->Physical().Parameters().mass, 7.0f);
    EXPECT_EQ(instance->NextGeneratedPlugId(), model->NextGeneratedPlugId());
    ASSERT_NE(instance->CollisionTree(), nullptr);
    // The instance has its own copy of the tree, with the same child below it.
    EXPECT_NE(instance->CollisionTree(), model->CollisionTree());
    EXPECT_EQ(instance->Physical().BoundsTree(), instance->CollisionTree());
    EXPECT_EQ(instance->CollisionTree()->GetChildCount(), 1u);

    // Cleared: the tree stays (now independent), so does the reference.
    const CPlugTree* first = instance->CollisionTree();
    instance->SetUseModel(false);
    EXPECT_EQ(instance->Model(), model.Get());
    EXPECT_EQ(instance->CollisionTree(), first);
    // Set again: a new instance of the model's tree.
    instance->SetUseModel(true);
    ASSERT_NE(instance->CollisionTree(), nullptr);
    EXPECT_NE(instance->CollisionTree(), first);
    EXPECT_EQ(instance->CollisionTree()->GetChildCount(), 1u);

    instance->DisconnectFromModel(1);
    EXPECT_EQ(instance->Model(), nullptr);
    EXPECT_EQ(model->RefCount(), 1u);
}

TEST(CPlugSolid, DuplicateRootedNamesGetSpaceSuffixes)
{
    const CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    auto root = std::make_unique<CPlugTree>();
    for (int i = 0; i < 3; ++i) {
        root->AddOwnedChild(NamedTree("Body"));
    }
    CPlugTree* rootRaw = root.get();
    // The first child keeps its name and the later ones get a suffix with a running number. The
    // root was given no id, so it ends up with a numeric one.
    solid->SetOwnedTree(std::move(root), 0);
    const std::vector<CPlugTree*> children = Children(*rootRaw);
    EXPECT_EQ(children[0]->PlugId().Name(), "Body");
    EXPECT_EQ(children[1]->PlugId().Name(), "Body_ 1");
    EXPECT_EQ(children[2]->PlugId().Name(), "Body_ 2");
    EXPECT_TRUE(rootRaw->PlugId().HasNumberName());
}

TEST(CPlugSolid, PackBrotherShadersParameterId)
{
    EXPECT_EQ(CPlugSolid::s_ParamId_PackBrotherShaders.Name(), "PlugSolidPackBrotherShaders");
}

}  // namespace c_plug_solid_test
