/*
 * Gives a block scene mobils of its own and queues the old ones to leave the scene.
 * CreateMobilForBlock queues and clears what the block holds, then builds the main mobil, a helper
 * if needed, and looks up the trigger. RemoveBlocks shares the queueing step.
 */
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/challenge/CGameCtnChallenge.h"

namespace c_game_ctn_challenge_mobils_detail {

// The first mobil linked under main that is named as a checkpoint trigger.
CSceneMobil* FindTrigger(const CSceneMobil& main)
{
    // The id is made once, on the first call, and reused for later searches.
    static const CMwId triggerId = CMwId::CreateFromLocalName("TriggerCheckpoint");
    for (const CMwNodRef<CSceneObjectLink>& link : main.Links()) {
        auto* child = link ? dynamic_cast<CSceneMobil*>(link->Object()) : nullptr;
        if (child != nullptr && child->id == triggerId) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace c_game_ctn_challenge_mobils_detail

// Adds refs to the queue without clearing the block, which the caller must do if the block lives
// on.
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
    // Must come before the clearing below, or the old mobils could no longer be found. The early
    // returns after it leave the block with no mobils.
    QueueMobilRemoval(*block);
    block->SetMobilAndHelper(nullptr, nullptr, nullptr);
    block->SubMobils().clear();
    const CGameCtnBlockInfo* info = block->BlockInfoRef();
    if (info == nullptr) {
        return;
    }
    const BlockPlacementState& placement = block->Placement();
    // With no selection stored, mobil 0 of the variant is used.
    CGameCtnBlockMobil* source =
        info->GetMobil(placement.Family(), placement.VariantIndex(), placement.MobilSelection().value_or(0));
    if (source == nullptr) {
        return;
    }
    // Every block has mobils of its own: the scene tells blocks apart by them.
    CMwNodRef<CSceneMobil> main = source->CreateModelInstance();
    main->SetOwningBlock(block);
    CMwNodRef<CSceneMobil> helper;
    if (info->FamilyHelperMobilSource(block->UsesGroundMobilSize()) != nullptr ||
        info->CommonHelperMobilSource() != nullptr) {
        helper = MakeMwNod<CSceneMobil>();
        helper->SetOwningBlock(block);
    }
    // The trigger is searched in the new instance, not in the source, so it belongs to this block
    // alone.
    block->SetMobilAndHelper(main.Get(), helper.Get(), d::FindTrigger(*main));
}
