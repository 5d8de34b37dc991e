/*
 * Manages the tree a solid owns and its tie to a model solid. New roots go through SetOwnedTree,
 * which moves the physical object's bounds pointer along with the root. CreateModelInstance makes
 * a solid and lets SetModel copy the id counter and mass properties and instantiate the model's
 * tree. DisconnectFromModel ends the tie, while SetUseModel can suspend it and later build the
 * tree from the model again.
 */
#include "engine/solid/CPlugSolid.h"

#include "engine/rendering/tree/CPlugTree.h"

#include <typeinfo>
#include <utility>

CPlugSolid::CPlugSolid() = default;

CPlugSolid::~CPlugSolid()
{
    // The physical object does not own the tree, so its pointer is cleared before the tree dies.
    physical_.BindBoundsTree(nullptr);
    collisionTree_.reset();
    model_.Clear();
}

void CPlugSolid::CreateDefaultData()
{
    // Also clears the bounds pointer, before the tree it pointed to is destroyed below.
    physical_ = CPlugPhysicalObject();
    nextGeneratedPlugId_ = 1;
    collisionTree_.reset();
    model_.Clear();
    exclusionEllipsoidRadius_ = 0.0f;
    useModel_ = true;
}

void CPlugSolid::SetOwnedTree(std::unique_ptr<CPlugTree> tree, int refreshFlags)
{
    // The old root lives until the method returns, so the bounds pointer has moved on before it is
    // destroyed.
    const std::unique_ptr<CPlugTree> old = std::exchange(collisionTree_, std::move(tree));
    physical_.BindBoundsTree(collisionTree_.get());
    if (collisionTree_ != nullptr) {
        collisionTree_->Generate(0);
        // This ends in MakeTreeIdsUnique, which reads collisionTree_, so the new root must already
        // be in place.
        InternalConnectSubTree(collisionTree_.get());
        collisionTree_->UpdateBoundingBox(refreshFlags);
    }
}

void CPlugSolid::AddTree(std::unique_ptr<CPlugTree> tree)
{
    if (collisionTree_ == nullptr) {
        SetOwnedTree(std::make_unique<CPlugTree>(), 1);
    } else if (const CPlugTree& root = *collisionTree_; typeid(root) != typeid(CPlugTree)) {
        // A root of a derived kind goes under a plain one.
        std::unique_ptr<CPlugTree> previousRoot = std::move(collisionTree_);
        // The former root was the bounds tree. With collisionTree_ now empty, SetOwnedTree has
        // nothing to destroy and binds the plain root.
        physical_.BindBoundsTree(nullptr);
        SetOwnedTree(std::make_unique<CPlugTree>(), 1);
        collisionTree_->AddOwnedChild(std::move(previousRoot));
    }
    // A refused tree stays ours and dies here.
    if (tree != nullptr && collisionTree_->AddChild(tree.get())) {
        // The root owns the tree from here; releasing it before AddChild succeeded would leak a
        // refused one.
        tree.release()->UpdateBoundingBox(1);
    }
    // Also reached with a null tree, which still leaves the solid with a root.
    collisionTree_->UpdateBoundingBox(0);
}

void CPlugSolid::InternalConnectSubTree(CPlugTree* tree)
{
    if (tree == nullptr) {
        return;
    }
    tree->SetOwningSolidRecursive(this);
    // Covers the whole collision tree, not just the subtree that was connected.
    MakeTreeIdsUnique();
}

void CPlugSolid::InternalDisconnectSubTree(CPlugTree* tree)
{
    if (tree == nullptr) {
        return;
    }
    tree->InternalSetSolid(nullptr);
    const u32 count = tree->GetChildCount();
    for (u32 i = 0; i < count; ++i) {
        InternalDisconnectSubTree(tree->GetChild(i));
    }
}

CMwNodRef<CPlugSolid> CPlugSolid::CreateModelInstance()
{
    CMwNodRef<CPlugSolid> instance = MakeMwNod<CPlugSolid>();
    instance->SetModel(this);
    return instance;
}

void CPlugSolid::SetModel(CPlugSolid* model)
{
    // Stored even when the model is not in use, so that SetUseModel(true) can return to it.
    model_.MwSetNod(model);
    if (model == nullptr || !useModel_) {
        return;
    }
    // Must come before SetOwnedTree, which checks ids against the counter: at its initial 1, a
    // number id of 5 in a tree with several nodes would count as not yet given out and be
    // replaced.
    nextGeneratedPlugId_ = model->nextGeneratedPlugId_;
    physical_.CopyFrom(model->physical_);
    std::unique_ptr<CPlugTree> instance;
    if (model->collisionTree_ != nullptr) {
        instance = model->collisionTree_->InternalCreateSolidModelInstance();
    }
    // Runs for a null instance too, since it replaces the bounds pointer copied above, which still
    // points to the model's tree.
    SetOwnedTree(std::move(instance), 0);
}

void CPlugSolid::DisconnectFromModel(int keepResolvedTree)
{
    if (keepResolvedTree == 0 && collisionTree_ != nullptr) {
        collisionTree_->DisconnectFromModel(1, InvalidEngineIndex);
        collisionTree_->Generate(0);
        collisionTree_->UpdateBoundingBox(1);
    }
    model_.Clear();
}

void CPlugSolid::SetUseModel(bool enabled)
{
    if (useModel_ == enabled) {
        return;
    }
    // Set before SetModel, which stops early while the flag is off. Turning it on destroys the
    // present tree and overwrites the mass properties with the model's.
    useModel_ = enabled;
    if (!model_) {
        return;
    }
    if (useModel_) {
        SetModel(model_.Get());
    } else if (collisionTree_ != nullptr) {
        collisionTree_->DisconnectFromModel(1, InvalidEngineIndex);
    }
}
