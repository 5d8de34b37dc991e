#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"

class CPlugTree;

// A solid: it owns one collision tree and hands out the generated ids of
// the tree's rooted nodes.
class CPlugSolid : public CPlug {
public:
    CPlugSolid();
    ~CPlugSolid() override;

    CPlugTree* CollisionTree() const { return collisionTree_; }

    u32 NextGeneratedPlugId() const { return nextGeneratedPlugId_; }
    void SetNextGeneratedPlugId(u32 value) { nextGeneratedPlugId_ = value; }
    // A number id from the counter, which then advances.
    void GivePlugId(CMwId& out);

    // Takes ownership of tree and destroys the previous root; a new root is
    // generated, connected and bounded.
    void SetOwnedTree(CPlugTree* tree, int refreshFlags);

    // The tree and all its descendants get this solid, then ids are made unique.
    void InternalConnectSubTree(CPlugTree* tree);
    // The tree and all its descendants lose their solid.
    void InternalDisconnectSubTree(CPlugTree* tree);
    // Gives every rooted tree of the collision tree an id no other one has.
    void MakeTreeIdsUnique();

private:
    u32 nextGeneratedPlugId_ = 1;
    CPlugTree* collisionTree_ = nullptr;
    CMwNodRef<CPlugSolid> model_;
};
