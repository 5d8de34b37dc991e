#pragma once

#include "engine/scene/mobil/CSceneMobil.h"

class CGameCtnBlock;
class ReplayCheckpointContactObserver;

// The mobil of one checkpoint trigger: the trigger's static physics item is
// attached to it, and every contact that item absorbs goes to the observer.
// Stores only a pointer to its block, which holds it.
class CGameCtnReplayCheckpointMobil : public CSceneMobil {
public:
    explicit CGameCtnReplayCheckpointMobil(ReplayCheckpointContactObserver* observer);
    ~CGameCtnReplayCheckpointMobil() override;

    void AbsorbContact(CHmsPhysicalContact& contact) override;

    CGameCtnBlock* Block() const { return block_; }
    void SetBlock(CGameCtnBlock* block) { block_ = block; }
    ReplayCheckpointContactObserver* Observer() const { return observer_; }

private:
    ReplayCheckpointContactObserver* observer_;
    CGameCtnBlock* block_ = nullptr;
};
