#pragma once

class CHmsItem;
class CHmsPhysicalContact;

// What the checkpoint triggers of a map's static scene tell the race: that a
// body touched one. The race implements it; the trigger item's owner (a
// CGameCtnReplayCheckpointMobil) names the touched checkpoint block.
class ReplayCheckpointContactObserver {
public:
    virtual ~ReplayCheckpointContactObserver() = default;
    virtual void OnCheckpointContact(CHmsItem& triggerItem, CHmsPhysicalContact& contact) = 0;

protected:
    ReplayCheckpointContactObserver() = default;
    ReplayCheckpointContactObserver(const ReplayCheckpointContactObserver&) = default;
    ReplayCheckpointContactObserver& operator=(const ReplayCheckpointContactObserver&) = default;
};
