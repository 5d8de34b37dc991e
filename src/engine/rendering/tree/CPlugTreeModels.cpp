/*
 * Copies tree nodes and keeps the link from an instance to its model node. CopyFromModel moves the
 * shared content and flags, and the factories around it decide which node is the source, what name
 * the copy gets and whether it stays linked. InternalRecursiveCreate applies one such factory to a
 * whole subtree, giving all of it or nothing. A linked node stores the model solid and an id, and
 * GetModelTree looks the node up again from these whenever it is needed.
 */
#include "engine/rendering/CPlugVisual.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/shader/CPlugShader.h"
#include "engine/rendering/tree/CFuncTree.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/rendering/tree/CPlugTreeGenerator.h"
#include "engine/rendering/tree/CPlugTreeOwner.h"
#include "engine/rendering/tree/CPlugTreeVisualMip.h"
#include "engine/resources/system/CSystemFidParameters.h"

#include <new>
#include <utility>

namespace plug_tree_models_detail {

// A node loaded from a file is reloaded through the current fid parameters.
CMwNodRef<CMwNod> ParametrizedNode(CMwNod* node, CMwNod* owner)
{
    CMwNodRef<CMwNod> result;
    if (node == nullptr) {
        return result;
    }
    // Without a fid there is nothing to reload, so the result refers to the very same node, not to
    // a copy.
    if (node->Fid() == nullptr) {
        result.MwSetNod(node);
        return result;
    }
    CSystemFidParameters::RemappedLoadFromFid(result, node->Fid(), owner);
    return result;
}

// A new surface sharing the source's geometry node, with its materials
// passed through the fid parameters; null when the slots cannot be had.
CMwNodRef<CPlugTreeSurface> CloneSurfaceForCopy(const CPlugTreeSurface& source, CMwNod* owner)
{
    return source.CopySharingGeometry([owner](CPlugMaterial* material) {
        const CMwNodRef<CMwNod> node = ParametrizedNode(material, owner);
        // A reloaded node of another class fails the cast and leaves the slot's material null.
        return CMwNodRef<CPlugMaterial>(dynamic_cast<CPlugMaterial*>(node.Get()));
    });
}

}  // namespace plug_tree_models_detail

std::unique_ptr<CPlugTree> CPlugTree::NewEmptyNodeOfSameKind() const
{
    // Two kinds are told apart here; a node of any other derived class gets a plain CPlugTree.
    if (dynamic_cast<const CPlugTreeVisualMip*>(this) != nullptr) {
        return std::make_unique<CPlugTreeVisualMip>();
    }
    return std::make_unique<CPlugTree>();
}

void CPlugTree::ApplyCurrentFidParameters()
{
    // The output parameters and the list of loaded fids are locals, dropped when the call returns;
    // the lasting effect is on this node.
    CSystemFidParameters out;
    ManuallyLoadedFids fids;
    ApplyFidParameters(&CSystemFidParameters::GetCurrentParameters(), &out, fids);
}

// Takes over the source's content but not its id, model link or children, so a linked node stays
// linked when it is refreshed. With deepCopy 0 the location, visibility, collision, model instance
// and fid order flags of this node are kept; with another value they come from the source too. A
// null source leaves the node as it is.
void CPlugTree::CopyFromModel(const CPlugTree* source, int deepCopy)
{
    if (source == nullptr) {
        return;
    }
    // Held while relinking: the source may be this node itself.
    const CMwNodRef<CPlugVisual> visual = source->visual_;
    const CMwNodRef<CPlugShader> shader = source->shader_;
    const CMwNodRef<CPlugMaterial> material = source->material_;
    // A material takes precedence: when the source has one, its shader is not passed on
    // separately.
    if (material) {
        SetVisual(visual.Get(), nullptr, material.Get(), 0);
    } else {
        SetVisual(visual.Get(), shader.Get(), nullptr, 0);
    }

    if (source->surface_) {
        surface_ = plug_tree_models_detail::CloneSurfaceForCopy(*source->surface_, this);
    } else {
        surface_.Clear();
    }

    // The generator is not copied from the source; any generator set on this node is dropped.
    SetGenerator(nullptr, 1);

    const CMwNodRef<CMwNod> funcTree = plug_tree_models_detail::ParametrizedNode(source->funcTree_.Get(), this);
    funcTree_.MwSetNod(dynamic_cast<CFuncTree*>(funcTree.Get()));

    const SFlags& from = source->state_;
    state_.requiresMatchingShaderState = from.requiresMatchingShaderState;
    state_.requiresMatchingMaterialState = from.requiresMatchingMaterialState;
    state_.groupingBoundary = from.groupingBoundary;
    state_.castsShadows = from.castsShadows;
    state_.rooted = from.rooted;
    if (deepCopy != 0) {
        // The location is replaced just below, so it is marked dirty whatever the source's own
        // dirty flag says.
        state_.locationDirty = true;
        state_.usesLocation = from.usesLocation;
        localIso_ = source->localIso_;
        state_.visible = from.visible;
        state_.collisionEnabled = from.collisionEnabled;
        state_.modelInstance = from.modelInstance;
        state_.renderBeforeFidParametrization = from.renderBeforeFidParametrization;
    }
    UpdateBoundingBox(0);
}

// Builds a copy linked back to this node through the owning solid and an id. It leaves the copy's
// own id unset, which DuplicateThis fills in afterwards. The fid parameters are applied last, once
// the content they act on is in place.
std::unique_ptr<CPlugTree> CPlugTree::CreateModelInstance() const
{
    std::unique_ptr<CPlugTree> copy = NewEmptyNodeOfSameKind();
    copy->modelSolid_.MwSetNod(owningSolid_);
    // A parentless node whose id is not a local name gets an invalid model id.
    if (parent_ != nullptr || id_.IsLocalName()) {
        copy->modelId_ = id_;
    } else {
        copy->modelId_.SetInvalid();
    }
    copy->CopyFromModel(this, 1);
    copy->ApplyCurrentFidParameters();
    return copy;
}

// Unlike CreateModelInstance, this sets no model link and gives the copy this node's own id.
std::unique_ptr<CPlugTree> CPlugTree::InternalCreateSolidModelInstanceThis() const
{
    std::unique_ptr<CPlugTree> copy = NewEmptyNodeOfSameKind();
    copy->CopyFromModel(this, 1);
    copy->InternalSetMwId(id_);
    copy->SetIsRooted(GetIsRooted());
    copy->ApplyCurrentFidParameters();
    return copy;
}

std::unique_ptr<CPlugTree> CPlugTree::DuplicateThis() const
{
    std::unique_ptr<CPlugTree> copy;
    // A linked node is duplicated from its model node, so what was changed on the instance is not
    // carried over, apart from its id and rooted flag. When the model node can't be found the
    // duplicate fails with null, which makes a recursive copy fail as well.
    if (modelSolid_) {
        const CPlugTree* model = GetModelTree();
        if (model == nullptr) {
            return nullptr;
        }
        copy = model->CreateModelInstance();
    } else {
        copy = NewEmptyNodeOfSameKind();
        copy->CopyFromModel(this, 1);
    }
    copy->InternalSetMwId(id_);
    copy->SetIsRooted(GetIsRooted());
    copy->ApplyCurrentFidParameters();
    return copy;
}

bool CPlugTree::CloneOwnChildrenInto(CPlugTree& root, CloneFactory factory, int includeResolvable) const
{
    for (const std::unique_ptr<CPlugTree>& child : children_) {
        // The flag selects one of two disjoint sets: nonzero copies the rooted children, zero the
        // others. A child passed over takes its whole subtree with it.
        if ((includeResolvable != 0) != (child->GetIsRooted() != 0)) {
            continue;
        }
        std::unique_ptr<CPlugTree> copy;
        if (!child->InternalRecursiveCreate(factory, includeResolvable, copy)) {
            return false;
        }
        root.AddOwnedChild(std::move(copy));
    }
    return true;
}

bool CPlugTree::InternalRecursiveCreate(CloneFactory factory, int includeResolvable,
                                        std::unique_ptr<CPlugTree>& root) const
{
    // A caller may pass in a root of its own, and then just the children are added to it. On
    // failure a root made here is destroyed, while a caller's root stays, along with the children
    // added before the failure.
    const bool madeHere = root == nullptr;
    if (madeHere) {
        root = (this->*factory)();
        if (root == nullptr) {
            return false;
        }
    }
    if (!CloneOwnChildrenInto(*root, factory, includeResolvable)) {
        if (madeHere) {
            root.reset();
        }
        return false;
    }
    return true;
}

std::unique_ptr<CPlugTree> CPlugTree::InternalCreateSolidModelInstance() const
{
    std::unique_ptr<CPlugTree> copy;
    // The result can be ignored because a failed call leaves copy null.
    InternalRecursiveCreate(&CPlugTree::InternalCreateSolidModelInstanceThis, 1, copy);
    return copy;
}

std::unique_ptr<CPlugTree> CPlugTree::DuplicateRecursive() const
{
    std::unique_ptr<CPlugTree> copy;
    if (InternalRecursiveCreate(&CPlugTree::DuplicateThis, 1, copy)) {
        // Generation and the box update wait until all children are attached, so both see the
        // complete subtree.
        copy->Generate(0);
        copy->UpdateBoundingBox(1);
    }
    return copy;
}

CPlugTree* CPlugTree::GetModelTree() const
{
    // Null means either no link or a solid without a collision tree; callers have to check for it.
    if (!modelSolid_ || modelSolid_->CollisionTree() == nullptr) {
        return nullptr;
    }
    return modelSolid_->CollisionTree()->GetPlugFromId(modelId_);
}

// Neither argument affects the result; the node keeps its content and just loses the link.
void CPlugTree::DisconnectThisFromModel(int, u32)
{
    modelSolid_.Clear();
    modelId_.SetInvalid();
}

void CPlugTree::DisconnectFromModel(int duplicatePolicy, u32 disconnectMask)
{
    DisconnectThisFromModel(duplicatePolicy, disconnectMask);
    const u32 count = GetChildCount();
    for (u32 i = 0; i < count; ++i) {
        if (CPlugTree* child = GetChild(i)) {
            child->DisconnectFromModel(duplicatePolicy, disconnectMask);
        }
    }
}

void CPlugTree::RefreshThisFromModel()
{
    const CPlugTree* model = GetModelTree();
    if (model != nullptr) {
        // Passing 0 keeps the placement and visibility of this instance. Generate runs below even
        // when there is no model to copy from.
        CopyFromModel(model, 0);
    }
    Generate(0);
}
