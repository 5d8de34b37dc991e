/*
 * Merges the trees of several asset placements under one new root and hands the result out as a
 * single solid. The constructor does all the merging, and the two factories differ only in the
 * kind they pass. TakePrototype then combines the root with the prototype kept from the first
 * usable piece.
 */
#include "engine/static_scene/ReplaySceneCompositeAsset.h"

#include "engine/rendering/tree/CPlugTree.h"

ReplaySceneCompositeAsset ReplaySceneCompositeAsset::ForHelpers(const std::vector<ReplaySceneAssetPlacement>& placements)
{
    return ReplaySceneCompositeAsset(Kind::Helpers, placements);
}

ReplaySceneCompositeAsset ReplaySceneCompositeAsset::ForClip(const std::vector<ReplaySceneAssetPlacement>& placements)
{
    return ReplaySceneCompositeAsset(Kind::Clip, placements);
}

ReplaySceneCompositeAsset::ReplaySceneCompositeAsset(ReplaySceneCompositeAsset&&) noexcept = default;
ReplaySceneCompositeAsset& ReplaySceneCompositeAsset::operator=(ReplaySceneCompositeAsset&&) noexcept = default;
ReplaySceneCompositeAsset::~ReplaySceneCompositeAsset() = default;

ReplaySceneCompositeAsset::ReplaySceneCompositeAsset(Kind kind, const std::vector<ReplaySceneAssetPlacement>& placements)
    : root_(std::make_unique<CPlugTree>())
{
    // Only a clip's root gets these settings; a helper root keeps the tree's defaults.
    if (kind == Kind::Clip) {
        root_->SetUseLocation(1);
        root_->SetModelInstance(true);
        root_->SetCollisionEnabled(true);
    }
    for (const ReplaySceneAssetPlacement& placement : placements) {
        StaticSolidPrototype prototype = placement.Prototype();
        std::unique_ptr<CPlugTree> child = prototype.CreateTreeInstance();
        if (!prototype.IsValid() || child == nullptr) {
            ++missingPrototypeCount_;
            continue;
        }
        // The relative transform is combined with the piece's own location, not put in its place;
        // a piece without one stays where its tree has it.
        if (placement.relativeTransform.has_value()) {
            child->SetUseLocation(1);
            GmIso4 location;
            location.SetMult(child->LocalIso(), *placement.relativeTransform);
            child->SetLocation(location);
        }
        root_->AddOwnedChild(std::move(child));
        if (!physicalSource_.IsValid()) {
            physicalSource_ = std::move(prototype);
        }
    }
    // With no usable piece the root is dropped, so Empty answers true.
    if (!physicalSource_.IsValid()) {
        root_.reset();
    } else {
        root_->UpdateBoundingBox(0);
    }
}

StaticSolidPrototype ReplaySceneCompositeAsset::TakePrototype()
{
    if (Empty()) {
        return {};
    }
    return StaticSolidPrototype::Compose(std::move(root_), physicalSource_);
}
