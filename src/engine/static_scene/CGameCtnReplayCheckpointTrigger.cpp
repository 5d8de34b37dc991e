/*
 * Builds and tears down the linked pair behind one checkpoint: a mobil that takes the contacts and
 * a block with its own block info. The block receives the mobil as its trigger, and the mobil
 * keeps a bare pointer back. PrepareOwner and the destructor both go through Reset, so an old pair
 * is unlinked before it is released.
 */
#include "engine/static_scene/CGameCtnReplayCheckpointTrigger.h"

#include "engine/game/block/CGameCtnBlock.h"
#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/static_scene/CGameCtnReplayCheckpointMobil.h"

#include <vector>

CGameCtnReplayCheckpointTrigger::CGameCtnReplayCheckpointTrigger() = default;

CGameCtnReplayCheckpointTrigger::~CGameCtnReplayCheckpointTrigger()
{
    Reset();
}

void CGameCtnReplayCheckpointTrigger::Reset()
{
    if (mobil_) {
        // Whoever still holds the old mobil must not hear the items anymore.
        const std::vector<CHmsItem*> items = mobil_->TriggerPhysicsItems();
        // Walks a local copy of the list, as detaching items may change the mobil's own.
        for (CHmsItem* item : items) {
            if (item != nullptr) {
                mobil_->DetachTriggerPhysicsItem(*item);
            }
        }
        // Another holder may keep the mobil alive, and its bare pointer would then dangle once the
        // block is released below.
        mobil_->SetBlock(nullptr);
    }
    block_.Clear();
    mobil_.Clear();
    identity_ = {};
}

void CGameCtnReplayCheckpointTrigger::PrepareOwner(const RaceCheckpointIdentity& identity,
                                                   ReplayCheckpointContactObserver* observer)
{
    Reset();
    identity_ = identity;
    CMwNodRef<CGameCtnReplayCheckpointMobil> mobil = MakeMwNod<CGameCtnReplayCheckpointMobil>(observer);
    CMwNodRef<CGameCtnBlockInfo> blockInfo = MakeMwNod<CGameCtnBlockInfo>();
    blockInfo->SetRaceRole(identity.raceRole);
    blockInfo->SetRespawnUsesCurrentTransform(identity.respawnUsesCurrentTransform);
    // The block gets zero coordinates and a default placement state; it carries the race role and
    // respawn flag through its info, while raceBlockId stays in identity_ alone.
    CMwNodRef<CGameCtnBlock> block =
        MakeMwNod<CGameCtnBlock>(blockInfo.Get(), GmNat3{}, ECardinalDir::North, BlockPlacementState(), nullptr);
    block->SetMobilAndHelper(nullptr, nullptr, mobil.Get());
    mobil->SetBlock(block.Get());
    mobil_ = std::move(mobil);
    block_ = std::move(block);
}

int CGameCtnReplayCheckpointTrigger::OwnsBlock(const CGameCtnBlock* block) const
{
    return block == block_.Get() ? 1 : 0;
}
