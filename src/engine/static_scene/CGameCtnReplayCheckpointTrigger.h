#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/block/BlockRaceRole.h"

class CGameCtnBlock;
class CGameCtnReplayCheckpointMobil;
class ReplayCheckpointContactObserver;

// The race's side of one checkpoint trigger of a map: a checkpoint mobil
// that hears the trigger's contacts, and a block of its own, owned here,
// through which the race names the checkpoint.
class CGameCtnReplayCheckpointTrigger {
public:
    struct RaceCheckpointIdentity {
        BlockRaceRole raceRole = BlockRaceRole::None;
        u32 raceBlockId = 0;
        bool respawnUsesCurrentTransform = false;

        static RaceCheckpointIdentity FromRaceBlock(BlockRaceRole role, u32 raceBlockId, bool respawnUsesCurrentTransform)
        {
            return {role, raceBlockId, respawnUsesCurrentTransform};
        }
        friend bool operator==(const RaceCheckpointIdentity&, const RaceCheckpointIdentity&) = default;
    };

    CGameCtnReplayCheckpointTrigger();
    CGameCtnReplayCheckpointTrigger(const CGameCtnReplayCheckpointTrigger&) = delete;
    CGameCtnReplayCheckpointTrigger& operator=(const CGameCtnReplayCheckpointTrigger&) = delete;
    ~CGameCtnReplayCheckpointTrigger();

    // Drops the previous mobil and block (the items attached to the old
    // mobil leave it), then makes a fresh mobil reporting to observer and a
    // fresh block of the identity's race role whose trigger mobil it is.
    void PrepareOwner(const RaceCheckpointIdentity& identity, ReplayCheckpointContactObserver* observer);

    CGameCtnReplayCheckpointMobil* MobilOwner() const { return mobil_.Get(); }
    CGameCtnBlock* Block() const { return block_.Get(); }
    // A null block matches only before the first PrepareOwner.
    int OwnsBlock(const CGameCtnBlock* block) const;
    const RaceCheckpointIdentity& Identity() const { return identity_; }

private:
    void Reset();

    RaceCheckpointIdentity identity_;
    CMwNodRef<CGameCtnReplayCheckpointMobil> mobil_;
    CMwNodRef<CGameCtnBlock> block_;
};
