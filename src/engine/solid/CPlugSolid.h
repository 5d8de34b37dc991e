#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/rendering/tree/CPlugTreeOwner.h"
#include "engine/solid/CPlugPhysicalObject.h"

#include <memory>

class CPlugTree;

// One physical object: the tree that carries its collision surfaces and
// visuals (owned), its mass properties, and the model solid it is an
// instance of. It also hands out the generated ids of the tree's rooted
// nodes.
class CPlugSolid : public CPlugTreeOwner {
public:
    // The id of the "pack brother shaders" fid parameter.
    static inline const CMwId s_ParamId_PackBrotherShaders = CMwId::CreateFromLocalName("PlugSolidPackBrotherShaders");

    CPlugSolid();
    ~CPlugSolid() override;

    // Back to a fresh solid: default physical object, no tree, no model.
    virtual void CreateDefaultData();

    CPlugTree* CollisionTree() const override { return collisionTree_.get(); }
    CPlugPhysicalObject& Physical() { return physical_; }
    const CPlugPhysicalObject& Physical() const { return physical_; }
    CPlugSolid* Model() const { return model_.Get(); }
    bool UseModel() const { return useModel_; }
    float ExclusionEllipsoidRadius() const { return exclusionEllipsoidRadius_; }
    void SetExclusionEllipsoidRadius(float radius) { exclusionEllipsoidRadius_ = radius; }

    // ---- tree ----
    // Replaces (and destroys) the root. A new root becomes the bounds tree,
    // is generated, connected and bounded with refreshFlags.
    void SetOwnedTree(std::unique_ptr<CPlugTree> tree, int refreshFlags);
    // Hangs tree under the root, which is made first (or put under a plain
    // tree when it is of a derived kind).
    void AddTree(std::unique_ptr<CPlugTree> tree);
    // The tree and all its descendants get this solid, then ids are made unique.
    void InternalConnectSubTree(CPlugTree* tree) override;
    // The tree and all its descendants lose their solid.
    void InternalDisconnectSubTree(CPlugTree* tree) override;

    // ---- ids ----
    u32 NextGeneratedPlugId() const { return nextGeneratedPlugId_; }
    void SetNextGeneratedPlugId(u32 value) { nextGeneratedPlugId_ = value; }
    // A number id from the counter, which then advances.
    void GivePlugId(CMwId& out);
    // Null without a tree or for an invalid id.
    CPlugTree* GetPlugFromId(const CMwId& id) const;
    // Gives every rooted tree of the collision tree an id no other one has.
    void MakeTreeIdsUnique() override;

    // ---- models ----
    // A new solid that instantiates this one.
    CMwNodRef<CPlugSolid> CreateModelInstance();
    // Without keepResolvedTree, the tree first becomes independent of the
    // model's; the model is released in every case.
    void DisconnectFromModel(int keepResolvedTree);
    // Cleared: the tree leaves the model (which stays referenced); set again:
    // the tree is instantiated from the model anew.
    void SetUseModel(bool enabled);

protected:
    void SetModel(CPlugSolid* model);

private:
    CPlugPhysicalObject physical_;
    u32 nextGeneratedPlugId_ = 1;
    std::unique_ptr<CPlugTree> collisionTree_;
    CMwNodRef<CPlugSolid> model_;
    float exclusionEllipsoidRadius_ = 0.0f;
    bool useModel_ = true;
};
