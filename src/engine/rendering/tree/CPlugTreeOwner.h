#pragma once

#include "engine/core/nod/CPlug.h"

class CPlugTree;

// The node that owns a tree (in the static scene, a solid). Trees hold their
// owner and the owner of their model through this base, so the render data
// never needs the class that implements it.
class CPlugTreeOwner : public CPlug {
public:
    ~CPlugTreeOwner() override = default;

    // The root of the owned tree, or null.
    virtual CPlugTree* CollisionTree() const = 0;
    // The tree and all its descendants get this owner, then ids are made unique.
    virtual void InternalConnectSubTree(CPlugTree* tree) = 0;
    // The tree and all its descendants lose their owner.
    virtual void InternalDisconnectSubTree(CPlugTree* tree) = 0;
    // Gives every rooted tree of the owned tree an id no other one has.
    virtual void MakeTreeIdsUnique() = 0;
};
