#pragma once

#include "engine/core/Types.h"
#include "engine/core/containers/CFastBuffer.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmVec3.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNod.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"
#include "engine/rendering/tree/CPlugTreeSurface.h"
#include "engine/rendering/tree/SPlugTreeOptimProperties.h"
#include "engine/resources/system/CSystemFidParameters.h"

#include <memory>
#include <span>
#include <typeinfo>
#include <vector>

class CFuncTree;
class CPlugMaterial;
class CPlugShader;
class CPlugTreeOwner;
class CPlugTreeGenerator;
class CPlugVisual;
struct SPlugTreeOptimCriteria;
struct SPlugTreeOptimGroup;
class SPlugTreeOptimTravel;

// The scene-graph node of a solid. It carries an optional visual with its
// shader and material, an optional collision surface, a local transform, the
// box of its subtree and an ordered list of exclusively owned children.
//
// Ownership: children are owned by their parent; operations that hand a node
// over (AddOwnedChild, DetachChild, copies) use std::unique_ptr. A root is
// usually held through a CMwNodRef. Links back up (parent, owning solid) are
// plain pointers.
class CPlugTree : public CPlug {
public:
    struct SFlags {
        bool groupingBoundary = false;
        bool visible = true;
        bool requiresMatchingShaderState = false;
        bool requiresMatchingMaterialState = false;
        bool modelInstance = false;
        bool collisionEnabled = false;
        bool groupingMarker = false;
        bool pickableVisual = true;
        bool renderBeforeFidParametrization = false;
        bool castsShadows = true;
        bool rooted = true;
        bool locationDirty = true;
        bool usesLocation = false;

        friend bool operator==(const SFlags&, const SFlags&) = default;
    };

    // A member operation that makes a new node from this one.
    using CloneFactory = std::unique_ptr<CPlugTree> (CPlugTree::*)() const;
    using ManuallyLoadedFids = CFastBuffer<CMwNod::SManuallyLoadedFid>;
    using GroupBuffer = CFastBuffer<SPlugTreeOptimGroup*>;

    CPlugTree();
    CPlugTree(const CPlugTree&) = delete;
    CPlugTree& operator=(const CPlugTree&) = delete;
    CPlugTree(CPlugTree&&) = delete;
    CPlugTree& operator=(CPlugTree&&) = delete;
    ~CPlugTree() override;

    // ---- virtual slots, in the engine's order ----
    virtual u32 GetChildCount() const;
    virtual CPlugTree* GetChild(u32 index) const;
    virtual CPlugTree* GetChildToRenderMip();
    virtual CPlugTree* GetLastChild() const;
    virtual const CMwId* MwGetId() const;
    virtual CPlugTree* GetPlugFromId(const CMwId& id);
    virtual CPlugTree* GetPlugFromModelId(const CMwId& modelId);
    virtual void DeleteAllChilds();
    virtual void DeleteChildPtr(CPlugTree* child);
    // Ownership of child passes to this node on success.
    virtual void SetChild(CPlugTree* child, u32 index);
    virtual std::unique_ptr<CPlugTree> DetachChildPtr(CPlugTree* child);
    virtual std::unique_ptr<CPlugTree> DetachChild(u32 index);
    virtual void DeleteChild(u32 index);
    // True when the child was taken (its ownership then passes to this
    // node); a refused child stays the caller's.
    virtual bool AddChild(CPlugTree* child);
    virtual u32 GetChildIndex(const CPlugTree* child) const;
    virtual void DeleteAllVolatileChilds();
    virtual u32 GetRecursiveVertexCount(int requireVisible, int lastVisualMipOnly) const;
    virtual void Generate(int flags);
    virtual void ApplyFidParameters(const CSystemFidParameters* current, CSystemFidParameters* out,
                                    ManuallyLoadedFids& fids);
    virtual void CopyFromModel(const CPlugTree* source, int deepCopy);
    virtual void DisconnectThisFromModel(int duplicatePolicy, u32 disconnectMask);
    // Copies the subtree into root, making root with the factory when it is
    // empty. False on failure: a root made here is then dropped, a given one
    // keeps what was attached to it so far.
    virtual bool InternalRecursiveCreate(CloneFactory factory, int includeResolvable,
                                         std::unique_ptr<CPlugTree>& root) const;
    virtual int UpdateBoundingBox(int flags);
    virtual void GetOptimizedGroups(GroupBuffer& groups, const SPlugTreeOptimCriteria& criteria,
                                    const SPlugTreeOptimTravel& travel);
    virtual void GenerateOptimizedTree(std::unique_ptr<CPlugTree>& out, const SPlugTreeOptimCriteria& criteria);
    virtual int GetDecorationBoundingBox(int flags, GmBoxAligned& out);

    // ---- state ----
    SFlags& State() { return state_; }
    const SFlags& State() const { return state_; }
    void ApplyLoadedState(const SFlags& flags) { state_ = flags; }
    // Enabling also enables every ancestor; disabling touches this node only.
    void SetCollisionEnabled(bool enabled);
    void EnableCollisionOnAncestors();
    void SetModelInstance(bool value) { state_.modelInstance = value; }
    void SetShadowCaster(bool value) { state_.castsShadows = value; }
    bool IsModelInstance() const { return state_.modelInstance; }
    bool IsShadowCaster() const { return state_.castsShadows; }
    bool IsVisible() const { return state_.visible; }
    bool UsesLocation() const { return state_.usesLocation; }
    void SetIsVisible(int value) { state_.visible = value != 0; }
    void SetIsPickableVisual(int value) { state_.pickableVisual = value != 0; }
    SPlugTreeOptimProperties OptimizationProperties() const;
    void ApplyOptimizationProperties(const SPlugTreeOptimProperties& properties);

    // ---- location ----
    void SetUseLocation(int value);
    // Does not make the transform apply: that is SetUseLocation.
    // Inline, so a caller's fresh pose is copied from its registers.
    void SetLocation(const GmIso4& iso)
    {
        localIso_ = iso;
        state_.locationDirty = true;
    }
    void SetTranslation(const GmVec3& translation);
    // Every ancestor's transform below stopAt; this node's own only with
    // includeLocal.
    void GetThisToRootTransfo(GmIso4& out, int includeLocal, const CPlugTree* stopAt) const;

    // ---- resources ----
    void SetSurface(CPlugTreeSurface* surface);
    void SetFuncTree(CFuncTree* funcTree);
    void SetShader(CPlugShader* shader);
    void SetMaterial(CPlugMaterial* material);
    void SetVisual(CPlugVisual* visual, CPlugShader* shader, CPlugMaterial* material, int updateProviderShader);
    CPlugVisual* Visual() const { return visual_.Get(); }
    CPlugShader* Shader() const { return shader_.Get(); }
    CPlugMaterial* Material() const { return material_.Get(); }
    CPlugTreeGenerator* Generator() const { return generator_.Get(); }
    CFuncTree* FunctionTree() const { return funcTree_.Get(); }
    bool HasShader() const { return static_cast<bool>(shader_); }

    // ---- collision queries ----
    const GmBoxAligned& Box() const { return box_; }
    const GmIso4& LocalIso() const { return localIso_; }
    CPlugTreeSurface* Surface() const { return surface_.Get(); }
    bool HasWorldBox() const { return state_.collisionEnabled; }
    bool AllowsSurfaceCollision() const { return state_.collisionEnabled; }
    bool HasLocalTransform() const { return state_.usesLocation; }
    // The parent iso, after this node's local transform when it uses one.
    void ComposeCollisionIso(const GmIso4& parentIso, GmIso4& out) const;
    void GetTransformedCollisionBox(const GmIso4& iso, GmBoxAligned& out) const;
    // A node of exactly this class lists its own children and no others, so
    // a hot walk may read them without the virtual GetChildCount/GetChild.
    bool ListsOnlyOwnChildren() const { return typeid(*this) == typeid(CPlugTree); }
    std::span<const std::unique_ptr<CPlugTree>> OwnChildren() const { return children_; }

    // ---- identity and solid ----
    const CMwId& PlugId() const { return id_; }
    void InternalSetMwId(const CMwId& id) { id_ = id; }
    // The owning solid may rename the node to keep its rooted ids unique.
    void SetPlugId(const CMwId& id);
    CPlugTreeOwner* OwningSolid() const { return owningSolid_; }
    void InternalSetSolid(CPlugTreeOwner* solid) { owningSolid_ = solid; }
    void SetOwningSolidRecursive(CPlugTreeOwner* solid);
    CPlugTree* ParentTree() const { return parent_; }
    CPlugTreeOwner* ModelSolidReference() const { return modelSolid_.Get(); }
    const CMwId& ModelNodeId() const { return modelId_; }

    // Hides subtrees that hold nothing renderable; returns the final visibility.
    int HideInvalidTrees();

    // ---- render-before fid parameters ----
    void ApplySpecialRenderBeforeParams(const CSystemFidParameters& parameters, CSystemFidParameters* out);
    void AddMatchedRenderBeforeParam(const CSystemFidParameters::SParam_Fid_Common& parameter,
                                     CSystemFidParameters* out);
    void MarkRenderBeforeFidParametrization() { state_.renderBeforeFidParametrization = true; }

    // ---- bounds ----
    // Stored as given: no check, no propagation.
    void SetTreeBounds(const GmBoxAligned& box) { box_ = box; }

    // ---- hierarchy ----
    // Takes ownership: a refused child is destroyed, except this node or one
    // of its ancestors, which is left alone.
    void AddOwnedChild(std::unique_ptr<CPlugTree> child);
    int GetIsRooted() const { return (parent_ == nullptr || state_.rooted) ? 1 : 0; }
    void SetIsRooted(int value);
    bool IsVolatileChild() const { return GetIsRooted() == 0; }
    u32 GetVolatileChildCount() const;
    u32 GetRootedChildCount() const;
    u32 GetRecursiveTreeCount(int requireVisible, int requireRooted) const;
    void PropagateVisibleToSubtree(bool visible);
    void PropagateShadowCasterToSubtree(bool castsShadows);
    void ApplyDecorationFlags(bool visible, bool castsShadows, bool collision, bool propagateVisibleToChildren,
                              bool propagateCasterToChildren);
    // The new child is owned by this node.
    CPlugTree* CreateChildFromVisual(CPlugVisual* visual);

    // ---- models and copies (each result is owned by the caller) ----
    std::unique_ptr<CPlugTree> CreateModelInstance() const;
    std::unique_ptr<CPlugTree> DuplicateThis() const;
    std::unique_ptr<CPlugTree> InternalCreateSolidModelInstanceThis() const;
    std::unique_ptr<CPlugTree> InternalCreateSolidModelInstance() const;
    std::unique_ptr<CPlugTree> DuplicateRecursive() const;
    CPlugTree* GetModelTree() const;
    void RefreshThisFromModel();
    void DisconnectFromModel(int duplicatePolicy, u32 disconnectMask);

    // ---- generators ----
    void SetGenerator(CPlugTreeGenerator* generator, int updateGeneratorLinks);
    void RecursiveSetUnassigned();
    void RecursiveSetRooted();

    // ---- traversal ----
    class CIteratorTree;
    class CIteratorVisual;
    class CIteratorSurface;
    class CIteratorShader;
    class CIteratorMaterial;

    u32 GetAllTreeStart() const { return 0; }
    CPlugTree* GetAllTreeNext(u32& cursor) const;
    u32 GetAllChildStart() const;
    CPlugTree* GetAllChildNext(u32& cursor) const;
    CPlugTree* GetChildFromId(const CMwId& id) const;
    int FindTree(const CPlugTree* candidate) const;

    // ---- optimisation ----
    int IsOptimizable(const SPlugTreeOptimCriteria& criteria) const;
    int ShouldForceSingleOptimGroup(const SPlugTreeOptimCriteria& criteria) const;
    int IsEqual(SPlugTreeOptimGroup& group, const SPlugTreeOptimCriteria& criteria,
                const SPlugTreeOptimTravel& travel) const;
    static CMwNodRef<CPlugVisual> CreateGroupVisual(const SPlugTreeOptimGroup& group);
    static CMwNodRef<CPlugTreeSurface> CreateGroupSurface(const SPlugTreeOptimGroup& group);
    static std::unique_ptr<CPlugTree> MakeGroupTree(SPlugTreeOptimGroup& group, const SPlugTreeOptimCriteria& criteria);
    static std::unique_ptr<CPlugTree> MakeTreeFromGroups(const GroupBuffer& groups,
                                                         const SPlugTreeOptimCriteria& criteria);
    void FoldChildState(const CPlugTree& child);

protected:
    void ConnectAsChild(CPlugTree* child, int notifyRoot);
    void DeconnectAsChild(CPlugTree* child);
    // A new node of this node's own class.
    std::unique_ptr<CPlugTree> NewEmptyNodeOfSameKind() const;
    // The grouping walk of a plain node; visual mips reuse it for their levels.
    void GetTreeOptimizedGroups(GroupBuffer& groups, const SPlugTreeOptimCriteria& criteria,
                                const SPlugTreeOptimTravel& travel);
    // Copies of the rooted or volatile children of this node's own list.
    bool CloneOwnChildrenInto(CPlugTree& root, CloneFactory factory, int includeResolvable) const;
    void ApplyCurrentFidParameters();
    u32 OwnChildCount() const { return static_cast<u32>(children_.size()); }
    // The child's place in this node's own list, or the list's size.
    u32 OwnChildIndex(const CPlugTree* child) const;

private:
    CPlugTreeOwner* owningSolid_ = nullptr;
    CMwId id_;
    CMwNodRef<CPlugTreeOwner> modelSolid_;
    CMwId modelId_;
    CPlugTree* parent_ = nullptr;
    GmBoxAligned box_;
    GmIso4 localIso_;
    CMwNodRef<CPlugTreeSurface> surface_;
    CMwNodRef<CPlugVisual> visual_;
    CMwNodRef<CPlugShader> shader_;
    CMwNodRef<CPlugMaterial> material_;
    CMwNodRef<CPlugTreeGenerator> generator_;
    CMwNodRef<CFuncTree> funcTree_;
    SFlags state_;
    // Owned; destroyed with delete.
    std::vector<std::unique_ptr<CPlugTree>> children_;
};
