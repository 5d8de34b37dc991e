/*
 * Gathers the source nodes that end up as one output node, along with their flags, a box, geometry
 * counts and a material, shader and surface. A new group starts as merged geometry with no members
 * and zero counts. Members are node and transform pairs kept in insertion order, and they do not
 * own their nodes. A tree made during optimisation is held separately, through an owning pointer.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/rendering/tree/SPlugTreeOptimProperties.h"
#include "engine/rendering/tree/SPlugTreeOptimTransf.h"

#include <memory>
#include <vector>

class CPlugMaterial;
class CPlugShader;
class CPlugTree;
class CPlugTreeSurface;
class CPlugVisual;
class SPlugTreeOptimTravel;

// Nodes of a source tree that become one node of the optimised tree.
struct SPlugTreeOptimGroup {
    enum class Kind : u32 {
        MergedGeometry = 0,
        SingleTree = 1,
        RecursiveTree = 2,
        GeneratedMip = 3,
    };

    SPlugTreeOptimGroup();
    // Declared here and defined where CPlugTree is complete, because destroying the unique_ptr to
    // a forward-declared class would not compile in every includer.
    ~SPlugTreeOptimGroup();
    // Deleting the copies also suppresses the implicit moves, so containers must hold groups by
    // pointer, as the buffer given to CreateGroup does.
    SPlugTreeOptimGroup(const SPlugTreeOptimGroup&) = delete;
    SPlugTreeOptimGroup& operator=(const SPlugTreeOptimGroup&) = delete;

    void InitCommon(const CPlugTree& tree, Kind groupKind);
    void InitAsSingleTree(CPlugTree& tree, const SPlugTreeOptimTravel& travel);
    void InitAsMergeTree(CPlugTree& tree, const SPlugTreeOptimTravel& travel);
    void InitAsGeneratedMip(std::unique_ptr<CPlugTree> tree, const SPlugTreeOptimProperties& groupProperties);

    void AddTransform(const SPlugTreeOptimTransf& member) { transforms.push_back(member); }
    void AddTreeTransform(CPlugTree& tree, const SPlugTreeOptimTravel& travel);
    // Each of surface, material and shader the group lacks comes from tree.
    void AdoptMissingTreeState(const CPlugTree& tree);
    void CopyTreeBox(const CPlugTree& tree);
    void ExpandBoxWith(const CPlugTree& tree);
    void AddVisualCounts(const CPlugVisual& visual, u32 visualVertexCount);

    u32 TransformCount() const { return static_cast<u32>(transforms.size()); }
    // Raises std::out_of_range for an index not below TransformCount.
    const SPlugTreeOptimTransf& TransformAt(u32 index) const { return transforms.at(index); }
    // The pointer leads into the transforms vector, so adding a member can leave it dangling.
    const SPlugTreeOptimTransf* FirstTransform() const { return transforms.empty() ? nullptr : &transforms.front(); }
    // The visual of the first member that has one.
    CPlugVisual* FirstVisual() const;
    CPlugVisual* FirstTransformVisual() const;
    // True for GeneratedMip as well as for SingleTree and RecursiveTree.
    bool IsSingleTreeGroup() const { return kind != Kind::MergedGeometry; }
    void AdoptGeneratedTree(std::unique_ptr<CPlugTree> tree);
    std::unique_ptr<CPlugTree> TakeGeneratedTree();

    bool HasMatchingVertexFormat(const CPlugVisual* visual) const;
    bool HasSurfaceConflict(const CPlugTree& tree) const;
    bool HasMaterialMismatch(const CPlugTree& tree) const;
    bool HasShaderMismatch(const CPlugTree& tree) const;

    CPlugMaterial* Material() const { return material_.Get(); }
    CPlugShader* Shader() const { return shader_.Get(); }
    CPlugTreeSurface* Surface() const { return surface_.Get(); }
    void SetMaterial(CPlugMaterial* material);
    void SetShader(CPlugShader* shader);
    void SetSurface(CPlugTreeSurface* surface);

    Kind kind = Kind::MergedGeometry;
    SPlugTreeOptimProperties properties;
    GmBoxAligned box;
    u32 indexCount = 0;
    u32 texCoordCount = 0;
    u32 vertexCount = 0;
    std::vector<SPlugTreeOptimTransf> transforms;
    std::unique_ptr<CPlugTree> generatedTree;

private:
    CMwNodRef<CPlugMaterial> material_;
    CMwNodRef<CPlugShader> shader_;
    CMwNodRef<CPlugTreeSurface> surface_;
};
