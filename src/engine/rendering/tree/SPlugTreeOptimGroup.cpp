/*
 * Gathers trees into groups during an optimisation walk. A group records its member trees with
 * their transforms, the material, shader and surface they share, a common box and the geometry
 * totals. The batch owns the groups, while the walk's buffer only points to them. A travel value
 * is passed down the walk and carries the accumulated transform and the batch, which must be set
 * with WithOptimizationBatch before groups are created through it.
 */
#include "engine/rendering/tree/SPlugTreeOptimGroup.h"

#include "engine/rendering/CPlugVisual.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/shader/CPlugShader.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/rendering/tree/CPlugTreeSurface.h"
#include "engine/rendering/tree/PlugTreeOptimizationBatch.h"
#include "engine/rendering/tree/SPlugTreeOptimTravel.h"

#include <utility>

SPlugTreeOptimGroup::SPlugTreeOptimGroup() = default;

SPlugTreeOptimGroup::~SPlugTreeOptimGroup() = default;

// Expects a fresh group: members already in transforms are kept, and the callers append to them.
void SPlugTreeOptimGroup::InitCommon(const CPlugTree& tree, Kind groupKind)
{
    kind = groupKind;
    material_.MwSetNod(tree.Material());
    shader_.MwSetNod(tree.Shader());
    surface_.MwSetNod(tree.Surface());
    properties = tree.OptimizationProperties();
    box = tree.Box();
    indexCount = 0;
    texCoordCount = 0;
    vertexCount = 0;
}

void SPlugTreeOptimGroup::InitAsSingleTree(CPlugTree& tree, const SPlugTreeOptimTravel& travel)
{
    // The totals stay 0 for a single tree, even if it has a visual; only InitAsMergeTree reads
    // them from the visual.
    InitCommon(tree, Kind::SingleTree);
    AddTreeTransform(tree, travel);
}

void SPlugTreeOptimGroup::InitAsMergeTree(CPlugTree& tree, const SPlugTreeOptimTravel& travel)
{
    InitCommon(tree, Kind::MergedGeometry);
    if (const CPlugVisual* visual = tree.Visual()) {
        indexCount = visual->GetVertexIndexCount();
        texCoordCount = visual->TexCoordVertexCount();
        vertexCount = visual->GetTotalVertexCount();
    }
    AddTreeTransform(tree, travel);
}

void SPlugTreeOptimGroup::InitAsGeneratedMip(std::unique_ptr<CPlugTree> tree,
                                             const SPlugTreeOptimProperties& groupProperties)
{
    kind = Kind::GeneratedMip;
    properties = groupProperties;
    SPlugTreeOptimTransf member;
    // The raw pointer must be taken before the tree is moved into generatedTree below. The member
    // does not own it, so it is valid only while the generated tree lives.
    member.tree = tree.get();
    member.iso.SetIdentity();
    transforms.clear();
    transforms.push_back(member);
    generatedTree = std::move(tree);
}

void SPlugTreeOptimGroup::AddTreeTransform(CPlugTree& tree, const SPlugTreeOptimTravel& travel)
{
    // Stores the address of the tree and a copy of the travel's transform, so the tree must
    // outlive the group's use of it.
    transforms.push_back(SPlugTreeOptimTransf{&tree, travel.hasIso, travel.iso});
}

// Fills only what is still empty, so the first tree to bring a surface, material or shader decides
// it. Check for conflicts before calling this: afterwards the group may hold this tree's own
// surface, and HasSurfaceConflict would be true for it.
void SPlugTreeOptimGroup::AdoptMissingTreeState(const CPlugTree& tree)
{
    if (!surface_) {
        surface_.MwSetNod(tree.Surface());
    }
    if (!material_) {
        material_.MwSetNod(tree.Material());
    }
    if (!shader_) {
        shader_.MwSetNod(tree.Shader());
    }
}

void SPlugTreeOptimGroup::CopyTreeBox(const CPlugTree& tree)
{
    box = tree.Box();
}

void SPlugTreeOptimGroup::ExpandBoxWith(const CPlugTree& tree)
{
    // The tree's box is joined as it stands; no member transform is applied to it.
    box.Union(tree.Box());
}

void SPlugTreeOptimGroup::AddVisualCounts(const CPlugVisual& visual, u32 visualVertexCount)
{
    indexCount += visual.GetVertexIndexCount();
    texCoordCount += visual.TexCoordVertexCount();
    vertexCount += visualVertexCount;
}

CPlugVisual* SPlugTreeOptimGroup::FirstVisual() const
{
    // Passes over members without a visual, whereas FirstTransformVisual looks at the first member
    // alone.
    for (const SPlugTreeOptimTransf& member : transforms) {
        if (member.tree != nullptr && member.tree->Visual() != nullptr) {
            return member.tree->Visual();
        }
    }
    return nullptr;
}

CPlugVisual* SPlugTreeOptimGroup::FirstTransformVisual() const
{
    const SPlugTreeOptimTransf* first = FirstTransform();
    return first != nullptr && first->tree != nullptr ? first->tree->Visual() : nullptr;
}

void SPlugTreeOptimGroup::AdoptGeneratedTree(std::unique_ptr<CPlugTree> tree)
{
    generatedTree = std::move(tree);
}

std::unique_ptr<CPlugTree> SPlugTreeOptimGroup::TakeGeneratedTree()
{
    // Ownership goes to the caller and a second call gives null, but member pointers to the tree
    // remain in transforms.
    return std::move(generatedTree);
}

bool SPlugTreeOptimGroup::HasMatchingVertexFormat(const CPlugVisual* visual) const
{
    // Comparing with one visual is enough as long as members are tested before they join. With
    // nothing to compare, the formats count as matching.
    const CPlugVisual* first = FirstVisual();
    if (visual == nullptr || first == nullptr) {
        return true;
    }
    return visual->HasVertexNormal() == first->HasVertexNormal() &&
           visual->HasVertexColor() == first->HasVertexColor();
}

bool SPlugTreeOptimGroup::HasSurfaceConflict(const CPlugTree& tree) const
{
    // Two surfaces conflict even if they are the same one, since a group has room for the surface
    // of one member only.
    return surface_ && tree.Surface() != nullptr;
}

bool SPlugTreeOptimGroup::HasMaterialMismatch(const CPlugTree& tree) const
{
    // Stricter than the shader test: having a material on one side only is already a mismatch,
    // while a missing shader on either side fits.
    return material_.Get() != tree.Material();
}

bool SPlugTreeOptimGroup::HasShaderMismatch(const CPlugTree& tree) const
{
    return shader_ && tree.Shader() != nullptr && shader_.Get() != tree.Shader();
}

void SPlugTreeOptimGroup::SetMaterial(CPlugMaterial* material)
{
    material_.MwSetNod(material);
}

void SPlugTreeOptimGroup::SetShader(CPlugShader* shader)
{
    shader_.MwSetNod(shader);
}

void SPlugTreeOptimGroup::SetSurface(CPlugTreeSurface* surface)
{
    surface_.MwSetNod(surface);
}

// ---- batch and travel ----

PlugTreeOptimizationBatch::PlugTreeOptimizationBatch(u32 expectedGroupCount)
{
    // Only reserves room; more groups than expected can still be created.
    groups_.reserve(expectedGroupCount);
}

// Defined here, where the group type is complete, because the header only declares it and
// unique_ptr needs the full type to delete it.
PlugTreeOptimizationBatch::~PlugTreeOptimizationBatch() = default;

SPlugTreeOptimGroup& PlugTreeOptimizationBatch::CreateGroup(CFastBuffer<SPlugTreeOptimGroup*>& groups)
{
    // Each group is allocated on its own, so the returned reference and the pointer in the buffer
    // stay valid when the vector grows. Both end with the batch.
    groups_.push_back(std::make_unique<SPlugTreeOptimGroup>());
    SPlugTreeOptimGroup* group = groups_.back().get();
    groups.Add(group);
    return *group;
}

SPlugTreeOptimTravel SPlugTreeOptimTravel::WithTreeLocalIso(const CPlugTree& tree) const
{
    // Works on a copy, so the parent's travel is unchanged and siblings start from the same
    // transform. A tree that uses no location passes the transform on as it is.
    SPlugTreeOptimTravel result = *this;
    if (tree.UsesLocation()) {
        result.hasIso = true;
        result.iso.SetMult(tree.LocalIso(), iso);
    }
    return result;
}

SPlugTreeOptimTravel SPlugTreeOptimTravel::WithOptimizationBatch(PlugTreeOptimizationBatch& batch) const
{
    SPlugTreeOptimTravel result = *this;
    result.batch_ = &batch;
    return result;
}

SPlugTreeOptimGroup& SPlugTreeOptimTravel::CreateGroup(CFastBuffer<SPlugTreeOptimGroup*>& groups) const
{
    // Needs a batch that is set and still alive, since the travel holds only a pointer to it.
    return batch_->CreateGroup(groups);
}
