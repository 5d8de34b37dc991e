/*
 * Keeps one scene node's own data consistent: its flags, local transform, shader and material
 * pair, and box. Transforms are gathered by climbing parent_, while boxes and visibility are
 * worked out by descending through the virtual GetChild. The shader and material setters keep the
 * two in agreement, and a material that does not contain the chosen shader is dropped. Boxes are
 * built bottom-up, each stored in its parent's space, so UpdateBoundingBox has to run again after
 * a change of geometry, transform or children.
 */
#include "engine/rendering/tree/CPlugTree.h"

#include "engine/rendering/CPlugVisual.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/shader/CPlugShader.h"
#include "engine/rendering/shader/CPlugShaderApply.h"
#include "engine/rendering/tree/CFuncTree.h"
#include "engine/rendering/tree/CPlugTreeGenerator.h"
#include "engine/rendering/tree/CPlugTreeOwner.h"
#include "engine/resources/system/CSystemPackDesc.h"

CPlugTree::CPlugTree()
{
    // An invalid box marks a node without bounds, which the parent's UpdateBoundingBox leaves out.
    // The identity below means that switching on usesLocation before SetLocation moves nothing.
    box_.SetInvalidForPlugTree();
    localIso_.SetIdentity();
}

CPlugTree::~CPlugTree()
{
    // The parent's list must stop referring to this node before it goes.
    if (parent_ != nullptr) {
        // Released because this object is already being destroyed: letting the returned unique_ptr
        // delete it would run the destructor a second time.
        static_cast<void>(parent_->DetachChildPtr(this).release());
    }
    // Each child is detached before it is deleted, so its own destructor finds a null parent_ and
    // does not reach back into this half-destroyed node.
    DeleteAllChilds();
    funcTree_.Clear();
    generator_.Clear();
    material_.Clear();
    shader_.Clear();
    visual_.Clear();
    surface_.Clear();
    modelSolid_.Clear();
}

// ---- state ----

void CPlugTree::SetCollisionEnabled(bool enabled)
{
    state_.collisionEnabled = enabled;
    if (enabled) {
        EnableCollisionOnAncestors();
    }
}

void CPlugTree::EnableCollisionOnAncestors()
{
    // Covers the ancestors of the moment only. ConnectAsChild leaves flags alone, so attaching an
    // enabled node under a disabled one does not enable the new parent.
    for (CPlugTree* node = this; node != nullptr; node = node->parent_) {
        node->state_.collisionEnabled = true;
    }
}

// Carries eight of the thirteen flags, some under other names: groupingMarker travels as
// visualInheritance. The collision, picking, location and fid flags stay out.
// ApplyOptimizationProperties must mirror each pair, or a round trip would change the node.
SPlugTreeOptimProperties CPlugTree::OptimizationProperties() const
{
    SPlugTreeOptimProperties properties;
    properties.optimizationBoundary = state_.groupingBoundary;
    properties.visualInheritance = state_.groupingMarker;
    properties.shaderInheritance = state_.requiresMatchingShaderState;
    properties.materialInheritance = state_.requiresMatchingMaterialState;
    properties.visible = state_.visible;
    properties.modelInstance = state_.modelInstance;
    properties.castsShadows = state_.castsShadows;
    properties.rooted = state_.rooted;
    return properties;
}

void CPlugTree::ApplyOptimizationProperties(const SPlugTreeOptimProperties& properties)
{
    state_.groupingBoundary = properties.optimizationBoundary;
    state_.groupingMarker = properties.visualInheritance;
    state_.requiresMatchingShaderState = properties.shaderInheritance;
    state_.requiresMatchingMaterialState = properties.materialInheritance;
    state_.visible = properties.visible;
    state_.modelInstance = properties.modelInstance;
    state_.castsShadows = properties.castsShadows;
    // Written directly rather than through SetIsRooted, so the owning solid is not asked to make
    // its ids unique.
    state_.rooted = properties.rooted;
}

// ---- location ----

void CPlugTree::SetUseLocation(int value)
{
    state_.usesLocation = value != 0;
    state_.locationDirty = true;
}

void CPlugTree::SetTranslation(const GmVec3& translation)
{
    localIso_.translation = translation;
    state_.locationDirty = true;
}

// Recurses to the top first, then applies one local transform per level on the way back. The test
// is on parent_, so stopAt itself is left out: for C under B under A with stopAt A, the result is
// C's transform followed by B's. A null stopAt, or one that is not above this node, lets the climb
// reach the root.
void CPlugTree::GetThisToRootTransfo(GmIso4& out, int includeLocal, const CPlugTree* stopAt) const
{
    const bool applyLocal = includeLocal != 0 && state_.usesLocation;
    if (parent_ != nullptr && parent_ != stopAt) {
        GmIso4 parentToRoot;
        parent_->GetThisToRootTransfo(parentToRoot, 1, stopAt);
        if (applyLocal) {
            out.SetMult(localIso_, parentToRoot);
        } else {
            out = parentToRoot;
        }
        return;
    }
    if (applyLocal) {
        out = localIso_;
    } else {
        out.SetIdentity();
    }
}

// ---- resources ----

void CPlugTree::SetSurface(CPlugTreeSurface* surface)
{
    surface_.MwSetNod(surface);
}

void CPlugTree::SetFuncTree(CFuncTree* funcTree)
{
    funcTree_.MwSetNod(funcTree);
}

void CPlugTree::SetShader(CPlugShader* shader)
{
    // Only swaps a shader that is already there; SetVisual is the setter that can give a node its
    // first.
    if (!shader_ || shader == shader_.Get()) {
        return;
    }
    if (shader != nullptr) {
        shader->CheckGeometryRequirement();
    }
    shader_.MwSetNod(shader);
    // Tested after the shader has changed, so a material that does not contain the new one is
    // dropped.
    if (material_ && material_->DoesContainShader(shader_.Get(), nullptr) == 0) {
        material_.Clear();
    }
}

void CPlugTree::SetMaterial(CPlugMaterial* material)
{
    if (!shader_ || material == material_.Get()) {
        return;
    }
    material_.MwSetNod(material);
    // A null material leaves the current shader in place.
    if (material != nullptr) {
        shader_.MwSetNod(material->GetSupportedShader());
    }
}

void CPlugTree::SetVisual(CPlugVisual* visual, CPlugShader* shader, CPlugMaterial* material,
                          int updateProviderShader)
{
    // A null shader or material means no demand here, so repeating the same visual with both null
    // returns early and the shader keeps its passes.
    if (visual == visual_.Get() && (shader == nullptr || shader == shader_.Get()) &&
        (material == nullptr || material == material_.Get())) {
        return;
    }
    visual_.MwSetNod(visual);
    if (!visual_) {
        shader_.Clear();
        material_.Clear();
        return;
    }
    // A material outranks the shader argument, which is then ignored.
    if (material != nullptr) {
        material_.MwSetNod(material);
        shader_.MwSetNod(material->GetSupportedShader());
    } else {
        if (shader != nullptr) {
            if (shader != shader_.Get()) {
                shader->CheckGeometryRequirement();
                shader_.MwSetNod(shader);
            }
        } else if (shader_) {
            // The shader stays but loses what it drew the old visual with.
            if (auto* apply = dynamic_cast<CPlugShaderApply*>(shader_.Get())) {
                apply->RemoveLayers();
            } else {
                shader_->RemovePasses();
            }
        } else {
            // No shader was given and none is held, so the visual gets a fresh one.
            shader_.MwSetNod(static_cast<CPlugShader*>(static_cast<CPlugShaderApply*>(
                CPlugShaderApply::MwNewCPlugShaderApply())));
        }
        if (material_ && material_->DoesContainShader(shader_.Get(), nullptr) == 0) {
            material_.Clear();
        }
    }
    if (shader_ && updateProviderShader != 0) {
        visual_->SetDefaultShaderProperties(shader_.Get());
    }
}

// ---- collision queries ----

void CPlugTree::ComposeCollisionIso(const GmIso4& parentIso, GmIso4& out) const
{
    if (!state_.usesLocation) {
        out = parentIso;
        return;
    }
    // Copied so that out may be the same object as parentIso.
    const GmIso4 parent = parentIso;
    out.SetMult(localIso_, parent);
}

void CPlugTree::GetTransformedCollisionBox(const GmIso4& iso, GmBoxAligned& out) const
{
    out.SetMult(box_, iso);
}

// ---- identity and solid ----

const CMwId* CPlugTree::MwGetId() const
{
    return &id_;
}

void CPlugTree::SetPlugId(const CMwId& id)
{
    // Only a rooted node is handed to the solid again; a volatile one just takes the new id.
    const bool wasRooted = GetIsRooted() != 0;
    id_ = id;
    if (wasRooted && owningSolid_ != nullptr) {
        owningSolid_->InternalConnectSubTree(this);
    }
}

void CPlugTree::SetOwningSolidRecursive(CPlugTreeOwner* solid)
{
    owningSolid_ = solid;
    const u32 count = GetChildCount();
    for (u32 i = 0; i < count; ++i) {
        if (CPlugTree* child = GetChild(i)) {
            child->SetOwningSolidRecursive(solid);
        }
    }
}

int CPlugTree::HideInvalidTrees()
{
    if (!state_.visible) {
        return 0;
    }
    bool anyChildVisible = false;
    const u32 count = GetChildCount();
    for (u32 i = 0; i < count; ++i) {
        CPlugTree* child = GetChild(i);
        // No early exit on the first visible child: the call also hides nodes further down, so
        // each child has to be visited.
        if (child != nullptr && child->HideInvalidTrees() != 0) {
            anyChildVisible = true;
        }
    }
    if (visual_) {
        if (!visual_->HasRenderableGeometry()) {
            state_.visible = false;
        }
    } else if (!anyChildVisible) {
        // Without a visual a node stays visible only through a child, so a leaf with just a
        // surface is hidden.
        state_.visible = false;
    }
    return state_.visible ? 1 : 0;
}

// ---- render-before fid parameters ----

void CPlugTree::ApplyFidParameters(const CSystemFidParameters* current, CSystemFidParameters* out,
                                   ManuallyLoadedFids&)
{
    if (current != nullptr && shader_) {
        ApplySpecialRenderBeforeParams(*current, out);
    }
}

void CPlugTree::ApplySpecialRenderBeforeParams(const CSystemFidParameters& parameters, CSystemFidParameters* out)
{
    if (!shader_) {
        return;
    }
    parameters.VisitDirectFidRemaps([&](const CSystemFidParameters::SParam_Fid& parameter) {
        if (!parameter.HasSpecialPackDesc()) {
            return;
        }
        const u32 count = shader_->GetRenderBeforeCount();
        for (u32 i = 0; i < count; ++i) {
            if (shader_->RenderBeforeEntryMatchesPackDesc(i, *parameter.PackDesc()) != 0) {
                AddMatchedRenderBeforeParam(parameter, out);
                // Leaves the lambda, not the method: one matching entry is enough, so a remap is
                // added at most once.
                return;
            }
        }
    });
}

void CPlugTree::AddMatchedRenderBeforeParam(const CSystemFidParameters::SParam_Fid_Common& parameter,
                                            CSystemFidParameters* out)
{
    MarkRenderBeforeFidParametrization();
    if (out != nullptr) {
        out->AddParam(parameter);
    }
}

// ---- bounds ----

int CPlugTree::GetDecorationBoundingBox(int flags, GmBoxAligned& out)
{
    bool written = false;
    if (visual_) {
        // Nonzero flags measure the visual again; zero reuses the box it already has.
        if (flags != 0) {
            visual_->ComputeBoundingBox(0xFFFFFFFFu, nullptr);
        }
        out = visual_->BoundingBox();
        written = true;
    }
    const GmBoxAligned* surfaceBox = surface_ ? surface_->GeometryBounds(flags != 0) : nullptr;
    if (surfaceBox != nullptr) {
        if (surfaceBox->IsValidForPlugTreeRefresh() == 0) {
            // An invalid surface box adds nothing, but a visual's box already in out still counts.
            // When the result is 0, out has not been written.
            return written ? 1 : 0;
        }
        if (written) {
            out.AddValidPlugTreeBox(*surfaceBox);
        } else {
            out = *surfaceBox;
            written = true;
        }
    }
    return written ? 1 : 0;
}

// Starts from the node's own decoration or, failing that, from the first child with a valid box,
// then adds the others. With no decoration, child 0 invalid and children 1 and 2 valid, the first
// loop takes child 1 and leaves next at 2, so the second loop adds child 2 and no child is updated
// twice.
int CPlugTree::UpdateBoundingBox(int flags)
{
    const u32 count = GetChildCount();
    GmBoxAligned box;
    const bool hasDecoration = GetDecorationBoundingBox(flags, box) != 0;
    u32 next = 0;
    if (!hasDecoration) {
        if (count == 0) {
            box_.SetInvalidForPlugTree();
            // A hidden leaf returns 1 although its box is invalid; the parent's separate validity
            // test still keeps that box out.
            return state_.visible ? 0 : 1;
        }
        bool started = false;
        while (next < count && !started) {
            CPlugTree* child = GetChild(next++);
            if (child != nullptr && child->UpdateBoundingBox(flags) != 0 &&
                child->box_.IsValidForPlugTreeRefresh() != 0) {
                box = child->box_;
                started = true;
            }
        }
        if (!started) {
            box_.SetInvalidForPlugTree();
            return 0;
        }
    }
    for (; next < count; ++next) {
        CPlugTree* child = GetChild(next);
        if (child != nullptr && child->UpdateBoundingBox(flags) != 0 &&
            child->box_.IsValidForPlugTreeRefresh() != 0) {
            box.AddValidPlugTreeBox(child->box_);
        }
    }
    if (state_.usesLocation) {
        // The merged box is in this node's space and the stored one in the parent's, which is why
        // child boxes can be added above without applying their transforms.
        box_.SetMult(box, localIso_);
    } else {
        box_ = box;
    }
    return 1;
}
