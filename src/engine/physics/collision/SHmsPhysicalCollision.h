#pragma once

#include "engine/physics/collision/GmCollision.h"
#include "engine/physics/world/CHmsItem.h"

class CHmsCorpus;
class CPlugTree;

// One contact of the corpus being detected (always corpus A) with the tree
// nodes whose surfaces met and the rule of the collision-group table that
// produced it. Points to all of them, owns none.
struct SHmsPhysicalCollision : GmCollision {
    // Provided, so that a new record takes its members' initial values
    // without being cleared whole first: a detection appends one per contact.
    SHmsPhysicalCollision() noexcept {}

    CHmsCorpus* CorpusA() const { return a_; }
    CPlugTree* TreeA() const { return treeA_; }
    CHmsCorpus* CorpusB() const { return b_; }
    CPlugTree* TreeB() const { return treeB_; }
    // Null only for a record that no detection tagged.
    const CHmsItem::SHmsCollisionGroupPair* CollisionGroupPair() const { return collisionGroupPair_; }

    void BindCollisionActors(CHmsCorpus* corpusA, CPlugTree* treeA, CHmsCorpus* corpusB, CPlugTree* treeB,
                             const CHmsItem::SHmsCollisionGroupPair* pair)
    {
        a_ = corpusA;
        treeA_ = treeA;
        b_ = corpusB;
        treeB_ = treeB;
        collisionGroupPair_ = pair;
    }

    // +1 when this record goes after other, -1 when before; never 0, so two
    // equal records each claim to go after the other. Descending by contact
    // point, impulse normal and separation (x, y, z each), a NaN after
    // everything, then non-primary contacts before primary ones.
    int CompareForCollisionResponseSort(const SHmsPhysicalCollision& other) const;

    // Body B's view of the contact geometry.
    void NegateContactGeometryForBodyB() { Neg(); }

private:
    CHmsCorpus* a_ = nullptr;
    CPlugTree* treeA_ = nullptr;
    CHmsCorpus* b_ = nullptr;
    CPlugTree* treeB_ = nullptr;
    const CHmsItem::SHmsCollisionGroupPair* collisionGroupPair_ = nullptr;
};
