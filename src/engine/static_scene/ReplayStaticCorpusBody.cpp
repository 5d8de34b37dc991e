/*
 * Turns a prototype's solid into a placed static corpus: the item takes the solid, then the corpus
 * takes the item and the transform. The collision tree is not stored but looked up through the
 * item's solid at each call.
 */
#include "engine/static_scene/ReplayStaticCorpusBody.h"

#include "engine/rendering/tree/CPlugTree.h"
#include "engine/solid/CPlugSolid.h"
#include "engine/solid/StaticSolidPrototype.h"

bool ReplayStaticCorpusBody::ConstructStaticMobil(const StaticSolidPrototype& prototype, const GmIso4& worldIso)
{
    const CMwNodRef<CPlugSolid> solid = prototype.CreateInstance();
    // Tested before either member is touched, so a failed call leaves item and corpus as they
    // were.
    if (!solid || solid->CollisionTree() == nullptr) {
        return false;
    }
    item_.SetSolid(solid.Get());
    corpus_.SetDynamics(nullptr);
    corpus_.SetItem(&item_);
    corpus_.SetLocation(worldIso);
    return true;
}

CPlugTree* ReplayStaticCorpusBody::CollisionTree() const
{
    return item_.Solid() != nullptr ? item_.Solid()->CollisionTree() : nullptr;
}

bool ReplayStaticCorpusBody::OwnsTreeInAncestry(const CPlugTree* tree) const
{
    return tree != nullptr && tree == CollisionTree();
}

void ReplayStaticCorpusBody::MarkCollisionTreeAsTrigger()
{
    if (CPlugTree* tree = CollisionTree()) {
        tree->SetCollisionEnabled(true);
    }
}
