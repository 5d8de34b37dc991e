#pragma once

#include "engine/core/math/GmIso4.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/physics/world/CHmsItem.h"

class CPlugTree;
class StaticSolidPrototype;

// The physics of one static model: an item holding an instance of the
// model's solid and a corpus without dynamics at the model's transform.
// The corpus is destroyed first and leaves its zones as it goes.
class ReplayStaticCorpusBody {
public:
    ReplayStaticCorpusBody() = default;
    ReplayStaticCorpusBody(const ReplayStaticCorpusBody&) = delete;
    ReplayStaticCorpusBody& operator=(const ReplayStaticCorpusBody&) = delete;

    // False when the prototype yields no instance with a collision tree.
    bool ConstructStaticMobil(const StaticSolidPrototype& prototype, const GmIso4& worldIso);

    // Null without solid.
    CPlugTree* CollisionTree() const;
    // True for the collision tree's root only, not for deeper nodes.
    bool OwnsTreeInAncestry(const CPlugTree* tree) const;
    // Lets the trigger's tree collide (its root, and so its ancestors).
    void MarkCollisionTreeAsTrigger();

    CHmsItem& Item() { return item_; }
    const CHmsItem& Item() const { return item_; }
    CHmsCorpus& Corpus() { return corpus_; }
    const CHmsCorpus& Corpus() const { return corpus_; }

private:
    CHmsItem item_;
    CHmsCorpus corpus_;
};
