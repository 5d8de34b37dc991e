#pragma once

#include "engine/core/nod/CMwNodRef.h"
#include "engine/solid/CPlugSolid.h"

#include <memory>

class CPlugTree;

// The solid a static model instantiates: one counted reference, moved with
// the model (never copied, so only the thread preparing a map touches its
// count), and the model of every instance made from it.
class StaticSolidPrototype {
public:
    StaticSolidPrototype() = default;
    explicit StaticSolidPrototype(CPlugSolid* solid) : solid_(solid) {}
    StaticSolidPrototype(StaticSolidPrototype&& other) noexcept = default;
    StaticSolidPrototype& operator=(StaticSolidPrototype&& other) noexcept = default;
    StaticSolidPrototype(const StaticSolidPrototype&) = delete;
    StaticSolidPrototype& operator=(const StaticSolidPrototype&) = delete;

    // The solid exists and has a collision tree.
    bool IsValid() const { return solid_ && solid_->CollisionTree() != nullptr; }
    CPlugSolid* Solid() const { return solid_.Get(); }

    // A new model instance of the solid; empty when not valid.
    CMwNodRef<CPlugSolid> CreateInstance() const;
    // The solid-model instance of the collision tree; none when not valid.
    std::unique_ptr<CPlugTree> CreateTreeInstance() const;
    // A new solid owning tree, with the physical object of physicalSource;
    // empty when the tree is absent or the source is not valid.
    static StaticSolidPrototype Compose(std::unique_ptr<CPlugTree> tree, const StaticSolidPrototype& physicalSource);

private:
    CMwNodRef<CPlugSolid> solid_;
};
