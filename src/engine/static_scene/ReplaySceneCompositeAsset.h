#pragma once

#include "engine/core/Types.h"
#include "engine/solid/StaticSolidPrototype.h"
#include "engine/static_scene/ReplaySceneAssetPlacement.h"

#include <memory>
#include <vector>

class CPlugTree;

// A block's helper pieces or a clip's side pieces merged into one solid: a
// fresh root with one instance tree per usable piece, with the physical
// settings of the first usable piece. Missing pieces are counted.
class ReplaySceneCompositeAsset {
public:
    static ReplaySceneCompositeAsset ForHelpers(const std::vector<ReplaySceneAssetPlacement>& placements);
    static ReplaySceneCompositeAsset ForClip(const std::vector<ReplaySceneAssetPlacement>& placements);

    ReplaySceneCompositeAsset(ReplaySceneCompositeAsset&&) noexcept;
    ReplaySceneCompositeAsset& operator=(ReplaySceneCompositeAsset&&) noexcept;
    ~ReplaySceneCompositeAsset();

    bool Empty() const { return root_ == nullptr || !physicalSource_.IsValid(); }
    bool IsComplete() const { return missingPrototypeCount_ == 0; }
    u32 MissingPrototypeCount() const { return missingPrototypeCount_; }
    // Moves the root into a new solid; empty (and nothing moved) when Empty.
    StaticSolidPrototype TakePrototype();

private:
    enum class Kind { Helpers, Clip };

    ReplaySceneCompositeAsset(Kind kind, const std::vector<ReplaySceneAssetPlacement>& placements);

    std::unique_ptr<CPlugTree> root_;
    StaticSolidPrototype physicalSource_;
    u32 missingPrototypeCount_ = 0;
};
