#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/challenge/CGameCtnChallenge.h"
#include "engine/scene/mobil/CSceneObjectLink.h"

#include <optional>

namespace c_game_ctn_challenge_mobils_detail {

const CMwId& TriggerId()
{
    static const CMwId id = CMwId::CreateFromLocalName("TriggerCheckpoint");
    return id;
}

// A block's own copy of a block info's mobil: the same solid reference,
// item properties and motion flags, and copies of the mobils linked under
// it at the same relative locations. The first copied trigger is reported.
CMwNodRef<CSceneMobil> CopyMobil(const CSceneMobil& source, CSceneMobil*& trigger)
{
    CMwNodRef<CSceneMobil> copy = MakeMwNod<CSceneMobil>();
    copy->SetSolid(nullptr);
    copy->id = source.id;
    copy->StaticSolidAsset() = source.StaticSolidAsset();
    if (source.InitialItemProperties().has_value()) {
        copy->SetInitialItemProperties(*source.InitialItemProperties());
    }
    copy->SetReplayMotionChangesLocations(source.DoesMotionChangeLocations());
    copy->SetReplayCollisionUsesInitialTransform(source.ReplayCollisionUsesInitialTransform());
    for (const CMwNodRef<CSceneObjectLink>& link : source.Links()) {
        const auto* child = link ? dynamic_cast<const CSceneMobil*>(link->Child()) : nullptr;
        if (child == nullptr) {
            continue;
        }
        CMwNodRef<CSceneMobil> childCopy = CopyMobil(*child, trigger);
        if (trigger == nullptr && child->id == TriggerId()) {
            trigger = childCopy.Get();
        }
        CSceneObjectLink* copiedLink = nullptr;
        copy->AddObject(childCopy.Get(), &copiedLink);
        if (copiedLink != nullptr && link->RelativeLocation().has_value()) {
            copiedLink->SetRelativeLocation(*link->RelativeLocation());
        }
    }
    return copy;
}

}  // namespace c_game_ctn_challenge_mobils_detail

void CGameCtnChallenge::QueueMobilRemoval(CGameCtnBlock& block)
{
    for (CGameCtnBlockMobil* mobil : {block.MainMobil(), block.HelperMobil(), block.TriggerMobil()}) {
        if (mobil != nullptr) {
            mobilRemoveList_.emplace_back(mobil);
        }
    }
    for (const CGameCtnBlockMobilRef& sub : block.SubMobils()) {
        if (sub) {
            mobilRemoveList_.push_back(sub);
        }
    }
}

void CGameCtnChallenge::CreateMobilForBlock(CGameCtnBlock* block)
{
    namespace d = c_game_ctn_challenge_mobils_detail;
    if (block == nullptr) {
        return;
    }
    QueueMobilRemoval(*block);
    block->SetMobilAndHelper(nullptr, nullptr, nullptr);
    block->SubMobils().clear();
    const CGameCtnBlockInfo* info = block->BlockInfoRef();
    if (info == nullptr) {
        return;
    }
    const BlockPlacementState& placement = block->Placement();
    const CGameCtnBlockMobil* source =
        info->GetMobil(placement.Family(), placement.VariantIndex(), placement.MobilSelection().value_or(0));
    if (source == nullptr) {
        return;
    }
    CSceneMobil* trigger = nullptr;
    CMwNodRef<CSceneMobil> main = d::CopyMobil(*source, trigger);
    CMwNodRef<CSceneMobil> helper;
    if (info->FamilyHelperMobilSource(block->UsesGroundMobilSize()) != nullptr ||
        info->CommonHelperMobilSource() != nullptr) {
        helper = MakeMwNod<CSceneMobil>();
        helper->SetSolid(nullptr);
    }
    block->SetMobilAndHelper(main.Get(), helper.Get(), trigger);
}
