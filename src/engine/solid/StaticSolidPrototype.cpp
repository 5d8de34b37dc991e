/*
 * Makes new solids and trees out of the held prototype solid, testing IsValid before each
 * dereference so that an invalid prototype yields an empty result.
 */
#include "engine/solid/StaticSolidPrototype.h"

#include "engine/rendering/tree/CPlugTree.h"

CMwNodRef<CPlugSolid> StaticSolidPrototype::CreateInstance() const
{
    if (!IsValid()) {
        return {};
    }
    return solid_->CreateModelInstance();
}

std::unique_ptr<CPlugTree> StaticSolidPrototype::CreateTreeInstance() const
{
    if (!IsValid()) {
        return nullptr;
    }
    return solid_->CollisionTree()->InternalCreateSolidModelInstance();
}

StaticSolidPrototype StaticSolidPrototype::Compose(std::unique_ptr<CPlugTree> tree,
                                                   const StaticSolidPrototype& physicalSource)
{
    if (tree == nullptr || !physicalSource.IsValid()) {
        return {};
    }
    CMwNodRef<CPlugSolid> solid = MakeMwNod<CPlugSolid>();
    solid->Physical().CopyFrom(physicalSource.solid_->Physical());
    solid->SetOwnedTree(std::move(tree), 0);
    // The local reference keeps the new solid alive until the returned prototype has taken its
    // own.
    return StaticSolidPrototype(solid.Get());
}
