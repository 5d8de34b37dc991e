/*
 * Rebuilds a tree as a smaller one by merging nodes that can be drawn together. A first pass walks
 * the source and sorts nodes into groups, each with its members and their transforms. A second
 * pass turns each group into a node: merged geometry, a duplicate of one tree, or a generated
 * two-level mip. Groups point at the source nodes, so the source tree must stay alive and
 * unchanged until the second pass is done. GenerateOptimizedTree runs both passes, then welds and
 * optimizes the new visuals if the criteria ask for it.
 */
#include "engine/core/gx/GxTexCoordSet.h"
#include "engine/rendering/CPlugVisual.h"
#include "engine/rendering/CPlugVisual3D.h"
#include "engine/rendering/CPlugVisualIndexedTriangles.h"
#include "engine/rendering/material/CPlugMaterial.h"
#include "engine/rendering/shader/CPlugShader.h"
#include "engine/rendering/tree/CPlugTree.h"
#include "engine/rendering/tree/CPlugTreeGenerator.h"
#include "engine/rendering/tree/CPlugTreeSurface.h"
#include "engine/rendering/tree/CPlugTreeVisualMip.h"
#include "engine/rendering/tree/PlugTreeOptimizationBatch.h"
#include "engine/rendering/tree/SPlugTreeOptimCriteria.h"
#include "engine/rendering/tree/SPlugTreeOptimGroup.h"
#include "engine/rendering/tree/SPlugTreeOptimTravel.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace plug_tree_optimization_detail {

// The normal through the rotation alone, in the engine's summation order;
// not renormalised.
GmVec3 RotateNormal(const GmVec3& n, const GmMat3& r)
{
    // Each component is a matrix row times the normal. For a quarter turn about Z with rows
    // (0,-1,0), (1,0,0), (0,0,1), the normal (1,0,0) gives (0,1,0). Float sums depend on their
    // order, so regrouping the terms can change the last bits of the result.
    const auto e = [&r](GmAxis row, GmAxis column) { return r.Element(row, column); };
    GmVec3 result;
    result.x = n.x * e(GmAxis::X, GmAxis::X) + n.y * e(GmAxis::X, GmAxis::Y) + n.z * e(GmAxis::X, GmAxis::Z);
    result.y = n.y * e(GmAxis::Y, GmAxis::Y) + n.x * e(GmAxis::Y, GmAxis::X) + n.z * e(GmAxis::Y, GmAxis::Z);
    result.z = n.y * e(GmAxis::Z, GmAxis::Y) + n.x * e(GmAxis::Z, GmAxis::X) + n.z * e(GmAxis::Z, GmAxis::Z);
    return result;
}

}  // namespace plug_tree_optimization_detail

// ---- grouping ----

int CPlugTree::IsOptimizable(const SPlugTreeOptimCriteria& criteria) const
{
    // A node without a model link, or without a visual, qualifies whatever its size. For the
    // others the limit is inclusive: with a limit of 300, a visual of 300 vertices passes and one
    // of 301 does not.
    if (!modelSolid_ || !visual_) {
        return 1;
    }
    return criteria.StandaloneVertexLimit() >= visual_->GetTotalVertexCount() ? 1 : 0;
}

int CPlugTree::ShouldForceSingleOptimGroup(const SPlugTreeOptimCriteria& criteria) const
{
    // A visual too large to merge, or one without indices, is copied as a node of its own, since
    // merging builds an indexed triangle visual.
    return (IsOptimizable(criteria) == 0 || (visual_ && visual_->GetVertexIndexCount() == 0)) ? 1 : 0;
}

// Tests whether this node fits the group and, if it does, already adds its box and counts to the
// group. A nonzero result therefore commits the caller to adding the node's transform. All the
// rejections come before the first change, so a refused group is left as it was.
int CPlugTree::IsEqual(SPlugTreeOptimGroup& group, const SPlugTreeOptimCriteria& criteria,
                       const SPlugTreeOptimTravel&) const
{
    if (group.kind != SPlugTreeOptimGroup::Kind::MergedGeometry) {
        return 0;
    }
    if (criteria.CopiesGroupProperties() && !OptimizationProperties().MatchesForGrouping(group.properties)) {
        return 0;
    }
    const u32 vertices = visual_ ? visual_->GetTotalVertexCount() : 0;
    // The limit is inclusive: with a limit of 1000 and 900 vertices in the group, a node of 100
    // fits and one of 101 does not. A node without a visual skips this test.
    if (visual_ && criteria.EnforcesMergedVertexLimit() &&
        static_cast<u32>(vertices + group.vertexCount) > criteria.MergedVertexLimit()) {
        return 0;
    }
    if (!group.HasMatchingVertexFormat(visual_.Get())) {
        return 0;
    }
    // The union is made on a copy, because the later tests can still reject the node.
    GmBoxAligned united = group.box;
    united.Union(box_);
    if (criteria.EnforcesBoxExtentLimit()) {
        const float limit = criteria.BoxExtentLimit();
        // Half extents are doubled to get the full side. With a limit of 10, a united half extent
        // of 5 passes and 5.5 fails, on each axis separately.
        if (limit < 2.0f * united.halfExtents.x || limit < 2.0f * united.halfExtents.y ||
            limit < 2.0f * united.halfExtents.z) {
            return 0;
        }
    }
    if (group.HasSurfaceConflict(*this) || group.HasMaterialMismatch(*this) || group.HasShaderMismatch(*this)) {
        return 0;
    }
    group.box = united;
    if (visual_) {
        group.AddVisualCounts(*visual_, vertices);
    }
    return 1;
}

void CPlugTree::GetOptimizedGroups(GroupBuffer& groups, const SPlugTreeOptimCriteria& criteria,
                                   const SPlugTreeOptimTravel& travel)
{
    GetTreeOptimizedGroups(groups, criteria, travel);
}

// Adds the groups for this node and its subtree to the list. The node's own part goes in first, as
// a single tree, through its generator or by merging; then come the children. Mip children with a
// usable last level are split, and their near and far parts are gathered over all siblings into
// one shared two-level mip.
void CPlugTree::GetTreeOptimizedGroups(GroupBuffer& groups, const SPlugTreeOptimCriteria& criteria,
                                       const SPlugTreeOptimTravel& travel)
{
    const SPlugTreeOptimTravel local = travel.WithTreeLocalIso(*this);
    const bool forcedSingle = ShouldForceSingleOptimGroup(criteria) != 0;
    if (forcedSingle) {
        local.CreateGroup(groups).InitAsSingleTree(*this, local);
    }
    bool generatorHandled = false;
    if (generator_) {
        // The local reference keeps the generator alive during the call, even if the node's own
        // reference changes meanwhile.
        const CMwNodRef<CPlugTreeGenerator> generator = generator_;
        generator->GetOptimizedGroups(groups, criteria, local, this);
        generatorHandled = true;
    } else if ((shader_ || surface_) && !forcedSingle) {
        // A node copied on its own already carries its geometry and surface:
        // merging it as well would duplicate both.
        SPlugTreeOptimGroup* accepted = nullptr;
        // First fit in list order. The search has to stop at the first match, because IsEqual has
        // by then added the node's counts to that group.
        for (SPlugTreeOptimGroup* group : groups) {
            if (IsEqual(*group, criteria, local) != 0) {
                accepted = group;
                break;
            }
        }
        if (accepted != nullptr) {
            accepted->AddTreeTransform(*this, local);
            accepted->AdoptMissingTreeState(*this);
        } else {
            local.CreateGroup(groups).InitAsMergeTree(*this, local);
        }
    }

    const u32 count = GetChildCount();
    if (count == 0) {
        return;
    }
    // The batches are declared ahead of the buffers, so they are destroyed after them and outlast
    // the groups the buffers point to.
    PlugTreeOptimizationBatch detailedBatch(10);
    PlugTreeOptimizationBatch coarseBatch(10);
    GroupBuffer detailed;
    GroupBuffer coarse;
    detailed.Reserve(10);
    coarse.Reserve(10);
    float splitDistance = 0.0f;
    SPlugTreeOptimProperties splitProperties;
    std::vector<CPlugTreeVisualMip*> splitChildren;

    for (u32 i = 0; i < count; ++i) {
        CPlugTree* child = GetChild(i);
        // Volatile children are passed over when the generator has already added its groups for
        // this node. Without a generator they are walked like the others.
        if (child == nullptr || (generatorHandled && child->IsVolatileChild())) {
            continue;
        }
        auto* mip = dynamic_cast<CPlugTreeVisualMip*>(child);
        if (mip == nullptr) {
            child->GetOptimizedGroups(groups, criteria, local);
            continue;
        }
        const u32 levels = mip->LevelCount();
        // With no levels, levels - 1 would wrap around to a huge index, hence the test.
        CPlugTree* last = levels != 0 ? mip->LevelTree(levels - 1) : nullptr;
        // A split needs at least two levels, one on each side, and a last level that can be
        // optimized. A mip that fails this is walked as an ordinary child.
        if (levels <= 1 || last == nullptr || last->IsOptimizable(criteria) == 0) {
            child->GetOptimizedGroups(groups, criteria, local);
            continue;
        }
        splitChildren.push_back(mip);
        mip->GetMipOptimizedGroups(1, groups, criteria, local);
        // The last level takes over where the one before it ends. With three levels this reads the
        // far value of level 1, and level 2 goes to the coarse side. The index can't wrap, as
        // levels is at least 2 here.
        const float candidate = mip->LevelFarZ(levels - 2);
        // The shared mip has one switch distance for all its members, so the largest wins: 40
        // followed by 60 gives 60. As long as no coarse group exists, the distance and the
        // properties are overwritten by each mip, so values from a mip whose far level gave no
        // group are dropped.
        if (coarse.Empty()) {
            splitDistance = candidate;
            splitProperties = mip->OptimizationProperties();
        } else if (candidate > splitDistance) {
            splitDistance = candidate;
        }
        // The far level is walked directly and not through its mip, so the mip's own transform has
        // to be added here.
        last->GetOptimizedGroups(coarse, criteria, local.WithTreeLocalIso(*mip).WithOptimizationBatch(coarseBatch));
        mip->GetMipOptimizedGroups(0, detailed, criteria, local.WithOptimizationBatch(detailedBatch));
    }

    if (coarse.Empty()) {
        // No far level came out of the split: the split children are walked
        // as plain nodes instead, so that their near geometry is not lost.
        for (CPlugTreeVisualMip* mip : splitChildren) {
            mip->GetOptimizedGroups(groups, criteria, local);
        }
        return;
    }
    auto mipNode = std::make_unique<CPlugTreeVisualMip>();
    mipNode->AddOwnedLevel(MakeTreeFromGroups(detailed, criteria), splitDistance);
    std::unique_ptr<CPlugTree> coarseTree = MakeTreeFromGroups(coarse, criteria);
    // The raw pointer is taken before the move, which leaves coarseTree null. It can itself be
    // null, when a lone coarse group gives no node.
    CPlugTree* coarseRoot = coarseTree.get();
    // The largest float as far distance makes the coarse level last to any range beyond the split.
    mipNode->AddOwnedLevel(std::move(coarseTree), std::numeric_limits<float>::max());
    if (coarseRoot != nullptr) {
        // This comes after the tree is built, because MakeGroupTree switches collision on for a
        // node that has a surface.
        coarseRoot->SetCollisionEnabled(false);
    }
    local.CreateGroup(groups).InitAsGeneratedMip(std::move(mipNode), splitProperties);
}

// ---- group nodes ----

CMwNodRef<CPlugTreeSurface> CPlugTree::CreateGroupSurface(const SPlugTreeOptimGroup& group)
{
    CPlugTreeSurface* source = group.Surface();
    CMwNodRef<CPlugTreeSurface> shared(source);
    if (source == nullptr) {
        return shared;
    }
    const SPlugTreeOptimTransf* owner = nullptr;
    for (const SPlugTreeOptimTransf& member : group.transforms) {
        if (member.tree != nullptr && member.tree->Surface() == source) {
            owner = &member;
            break;
        }
    }
    if (owner == nullptr || !owner->hasIso) {
        return shared;
    }
    CMwNodRef<CPlugTreeSurface> moved = source->CopyMeshMovedBy(owner->iso);
    return moved ? moved : shared;
}

// Joins the members' visuals into one indexed triangle visual, with each member's transform
// applied to its vertices. Every pass over the members uses the same order and skips those without
// a visual, so that the running offsets of vertices, coordinates and tangents stay in step.
// Changing the order in one loop would attach data to the wrong vertices. Without a shader the
// result is empty.
CMwNodRef<CPlugVisual> CPlugTree::CreateGroupVisual(const SPlugTreeOptimGroup& group)
{
    CPlugShader* shader = group.Shader();
    if (shader == nullptr) {
        return {};
    }
    std::vector<GxVertex> vertices(group.vertexCount);
    std::vector<u16> indices(group.indexCount);
    u32 vertexBase = 0;
    u32 indexBase = 0;
    bool colors = false;
    bool normals = false;
    for (const SPlugTreeOptimTransf& member : group.transforms) {
        CPlugVisual* visual = member.tree != nullptr ? member.tree->Visual() : nullptr;
        if (visual == nullptr) {
            continue;
        }
        // One member with colors or normals is enough to switch them on for the merged visual.
        colors = colors || visual->HasVertexColor();
        normals = normals || visual->HasVertexNormal();
        const u32 n = visual->GetTotalVertexCount();
        // Counts recorded while grouping are only a first size: a visual that
        // grew since then must not write past the arrays.
        if (vertices.size() < static_cast<std::size_t>(vertexBase) + n) {
            vertices.resize(static_cast<std::size_t>(vertexBase) + n);
        }
        if (n != 0) {
            visual->GetTotalVertexs(vertices.data() + vertexBase);
        }
        // The position takes the full transform, while the normal takes just the rotation, since a
        // direction must not be shifted. Members without a transform are used as they are.
        if (member.hasIso && n != 0) {
            for (u32 i = vertexBase; i < vertexBase + n; ++i) {
                vertices[i].position.Mult(member.iso);
                vertices[i].normal = plug_tree_optimization_detail::RotateNormal(vertices[i].normal, member.iso.rotation);
            }
        }
        u32 count = 0;
        const u16* source = nullptr;
        visual->GetVertexIndexation(count, source);
        if (source != nullptr) {
            if (indices.size() < static_cast<std::size_t>(indexBase) + count) {
                indices.resize(static_cast<std::size_t>(indexBase) + count);
            }
            for (u32 i = 0; i < count; ++i) {
                // A member's indices count from its own first vertex, so they are shifted to where
                // its block starts. If the first member has 100 vertices, index 5 of the second
                // becomes 105.
                indices[indexBase + i] = static_cast<u16>(source[i] + vertexBase);
            }
        }
        vertexBase += n;
        indexBase += count;
    }
    // Trims the tail left over when a visual has fewer vertices now than were counted during
    // grouping.
    vertices.resize(vertexBase);
    // The index offset also advances for a member that reported a count but no index data, so it
    // can lie past the end of the array. Taking the smaller value keeps this resize from growing
    // it.
    indices.resize(std::min<std::size_t>(indexBase, indices.size()));

    CMwNodRef<CPlugVisualIndexedTriangles> merged = MakeMwNod<CPlugVisualIndexedTriangles>();
    merged->SetOwnedGeometry(vertices, std::move(indices));
    merged->EnableVertexColor(colors ? 1 : 0);
    merged->EnableVertexNormal(normals ? 1 : 0);

    for (u32 t = 0; t < shader->RequiredTexCoordCount(); ++t) {
        // All members share one set here, so it takes the largest dimension found among them and
        // at least two. Members with two and three dimensions give a set of three.
        GxTexCoordDimension dimension = GxTexCoordDimension::Two;
        for (const SPlugTreeOptimTransf& member : group.transforms) {
            const CPlugVisual* visual = member.tree != nullptr ? member.tree->Visual() : nullptr;
            GxTexCoordSet existing;
            if (visual != nullptr && visual->VStreamOrClassic_GetTexCoordSet(existing, t) != 0) {
                dimension = std::max(dimension, existing.Dimension());
            }
        }
        GxTexCoordSet set;
        set.Create(dimension, group.texCoordCount);
        u32 base = 0;
        for (const SPlugTreeOptimTransf& member : group.transforms) {
            CPlugVisual* visual = member.tree != nullptr ? member.tree->Visual() : nullptr;
            if (visual == nullptr) {
                continue;
            }
            const u32 m = visual->TexCoordVertexCount();
            // Sets may live in the vertex streams as well as in the list.
            GxTexCoordSet source;
            if (visual->VStreamOrClassic_GetTexCoordSet(source, t) == 0) {
                source.Create(dimension, 0);
                // A member that lacks this set gets default coordinates, so its vertices have
                // values in the merged set too.
                visual->GenerateDefaultTexCoord(source, t);
            }
            const u32 copied = std::min(m, source.Count());
            for (u32 j = 0; j < copied; ++j) {
                // The set was sized from the count made while grouping, so coordinates past its
                // end are dropped. The sum is done in 64 bits to keep it from wrapping.
                if (static_cast<u64>(base) + j < set.Count()) {
                    set.SetCoordinate(base + j, source.Coordinate4At(j));
                }
            }
            // The offset advances by the member's full count even if fewer coordinates were
            // copied. With members of 10 and 20, coordinate 3 of the second lands at 13 whatever
            // the first supplied.
            base += m;
        }
        merged->AddTexCoordSet(std::move(set));
    }

    if (shader->RequiresShadowTexCoords()) {
        // Computing tangents on the merged visual comes first, as the destination pointer and size
        // are read from it right after. Members' own tangents then overwrite their ranges; where a
        // member has none to copy, the computed values stay.
        merged->ComputeTangents(0, 0, 1, 0);
        GmVec3* destination = merged->TangentData();
        const u32 size = merged->TangentCount();
        u32 base = 0;
        for (const SPlugTreeOptimTransf& member : group.transforms) {
            CPlugVisual* visual = member.tree != nullptr ? member.tree->Visual() : nullptr;
            if (visual == nullptr) {
                continue;
            }
            if (visual->TangentData() == nullptr) {
                // This computes the tangents on the source visual itself, so the source tree keeps
                // them afterwards.
                visual->ComputeTangents(0, 0, 1, 0);
            }
            const u32 n = visual->GetTotalVertexCount();
            const GmVec3* tangents = visual->TangentData();
            const auto* visual3D = dynamic_cast<const CPlugVisual3D*>(visual);
            if (tangents != nullptr && visual3D != nullptr && destination != nullptr) {
                // A member may hold fewer tangents than vertices. The second bound in the loop
                // guards the end of the destination.
                const u32 available = std::min(n, visual3D->TangentCount());
                for (u32 j = 0; j < available && static_cast<u64>(base) + j < size; ++j) {
                    destination[base + j] = tangents[j];
                }
            }
            base += n;
        }
    }
    return CMwNodRef<CPlugVisual>(merged.Get());
}

// Turns one group into a node, or returns null if its member or stored tree is missing or can't be
// duplicated; callers have to handle null. Merged nodes carry their transforms in the vertices,
// while duplicated ones get theirs as a location.
std::unique_ptr<CPlugTree> CPlugTree::MakeGroupTree(SPlugTreeOptimGroup& group, const SPlugTreeOptimCriteria& criteria)
{
    std::unique_ptr<CPlugTree> node;
    switch (group.kind) {
    case SPlugTreeOptimGroup::Kind::MergedGeometry: {
        node = std::make_unique<CPlugTree>();
        node->SetSurface(CreateGroupSurface(group).Get());
        const CMwNodRef<CPlugVisual> visual = CreateGroupVisual(group);
        node->SetVisual(visual.Get(), group.Shader(), nullptr, 0);
        if (group.Material() != nullptr) {
            // The material is set after SetVisual, which was passed a null material and would
            // otherwise have the last word.
            node->SetMaterial(group.Material());
        }
        break;
    }
    case SPlugTreeOptimGroup::Kind::SingleTree:
    case SPlugTreeOptimGroup::Kind::RecursiveTree: {
        const SPlugTreeOptimTransf* member = group.FirstTransform();
        if (member == nullptr || member->tree == nullptr) {
            return nullptr;
        }
        node = group.kind == SPlugTreeOptimGroup::Kind::SingleTree ? member->tree->DuplicateThis()
                                                                     : member->tree->DuplicateRecursive();
        if (node == nullptr) {
            return nullptr;
        }
        // A duplicate keeps its vertices in its own space, so the transform gathered on the way
        // down becomes its location.
        node->SetUseLocation(member->hasIso ? 1 : 0);
        node->SetLocation(member->iso);
        break;
    }
    case SPlugTreeOptimGroup::Kind::GeneratedMip:
        node = group.TakeGeneratedTree();
        if (node == nullptr) {
            return nullptr;
        }
        break;
    }
    if (node == nullptr) {
        return nullptr;
    }
    node->UpdateBoundingBox(1);
    if (node->Surface() != nullptr) {
        node->SetCollisionEnabled(true);
    }
    if (criteria.MarksGroupedVisualDirty() && node->Visual() != nullptr) {
        node->Visual()->MarkVisualDirty();
    }
    if (criteria.CopiesGroupProperties()) {
        // Properties go on after collision is switched on, so where both touch the same state the
        // group's properties win.
        node->ApplyOptimizationProperties(group.properties);
    }
    return node;
}

std::unique_ptr<CPlugTree> CPlugTree::MakeTreeFromGroups(const GroupBuffer& groups,
                                                         const SPlugTreeOptimCriteria& criteria)
{
    // A lone group is returned without a wrapping root, and can be null. Otherwise groups that
    // give no node are left out, and an empty list yields an empty root.
    if (groups.Size() == 1) {
        return MakeGroupTree(*groups[0], criteria);
    }
    auto root = std::make_unique<CPlugTree>();
    for (SPlugTreeOptimGroup* group : groups) {
        if (std::unique_ptr<CPlugTree> node = MakeGroupTree(*group, criteria)) {
            root->AddOwnedChild(std::move(node));
        }
    }
    return root;
}

// Combines flags with "or", so a flag once set on the parent stays set: one visible child among
// five hidden ones makes the parent visible. The location, rooted and grouping boundary flags are
// not passed up.
void CPlugTree::FoldChildState(const CPlugTree& child)
{
    const SFlags& from = child.state_;
    state_.collisionEnabled = state_.collisionEnabled || from.collisionEnabled;
    state_.visible = state_.visible || from.visible;
    state_.castsShadows = state_.castsShadows || from.castsShadows;
    state_.requiresMatchingShaderState = state_.requiresMatchingShaderState || from.requiresMatchingShaderState;
    state_.requiresMatchingMaterialState = state_.requiresMatchingMaterialState || from.requiresMatchingMaterialState;
    state_.modelInstance = state_.modelInstance || from.modelInstance;
}

// ---- whole tree ----

void CPlugTree::GenerateOptimizedTree(std::unique_ptr<CPlugTree>& out, const SPlugTreeOptimCriteria& criteria)
{
    // Cleared first, so that out is null if the only group fails to give a node.
    out.reset();
    // Declared before the group list, and so destroyed after it.
    PlugTreeOptimizationBatch batch(50);
    GroupBuffer groups;
    groups.Reserve(50);
    SPlugTreeOptimTravel travel(batch);
    // The walk starts with no transform, so results are expressed in the space around this node;
    // its own location is added further down.
    travel.iso.SetIdentity();
    travel.hasIso = false;
    GetOptimizedGroups(groups, criteria, travel);

    std::unique_ptr<CPlugTree> result;
    if (groups.Size() == 1) {
        result = MakeGroupTree(*groups[0], criteria);
        if (result == nullptr) {
            return;
        }
    } else {
        result = std::make_unique<CPlugTree>();
        // The new root is marked rooted, so a recursive duplicate of a tree above it includes it.
        // A lone group's node is used directly and keeps its own flag.
        result->SetIsRooted(1);
        for (SPlugTreeOptimGroup* group : groups) {
            std::unique_ptr<CPlugTree> node = MakeGroupTree(*group, criteria);
            if (node == nullptr) {
                continue;
            }
            result->FoldChildState(*node);
            result->AddOwnedChild(std::move(node));
        }
    }

    if (criteria.NeedsProviderPostProcess()) {
        u32 cursor = result->GetAllTreeStart();
        while (cursor != InvalidEngineIndex) {
            // The loop relies on this call to move the cursor, since the branches below can go
            // straight to the next round.
            CPlugTree* node = result->GetAllTreeNext(cursor);
            if (node == nullptr || !node->visual_ || node->modelSolid_) {
                continue;
            }
            // Held because the node's own reference may be replaced below while this visual is
            // still in use.
            const CMwNodRef<CPlugVisual> visual = node->visual_;
            if (criteria.WantsSelfWeld()) {
                if (node->shader_) {
                    CPlugShader* shader = node->shader_.Get();
                    // The visual is matched to the shader's needs before welding, so the weld
                    // works on the data the shader will use.
                    visual->UpdateVisualFromShaderRequirement(shader, nullptr);
                }
                visual->SelfWeld(criteria.SelfWeldAngle(), criteria.SelfWeldDistance(), criteria.SelfWeldPrecision(),
                                 criteria.SelfWeldTolerance(), criteria.SelfWeldFlags());
                // Welding can collapse every triangle. Such a node is hidden and stays in the
                // tree, and the optimize step is skipped for it.
                if (visual->HasEmptyIndexBuffer()) {
                    node->SetIsVisible(0);
                    continue;
                }
            }
            if (criteria.WantsProviderOptimization()) {
                CPlugVisual* optimized =
                    visual->Optimize(static_cast<int>(criteria.ProviderOptimizeMode()), 16);
                // The returned visual may be null or the same object, and in both cases the node
                // needs no change.
                if (optimized != nullptr && optimized != visual.Get()) {
                    // The material is kept aside because SetVisual is called with a null material,
                    // then put back once the new visual is in place.
                    const CMwNodRef<CPlugMaterial> material = node->material_;
                    node->SetVisual(optimized, node->shader_.Get(), nullptr, 0);
                    if (material) {
                        node->SetMaterial(material.Get());
                    }
                }
            }
        }
    }
    // The boxes are brought up to date last, after welding and replacement may have changed the
    // geometry.
    result->UpdateBoundingBox(1);
    out = std::move(result);
}
