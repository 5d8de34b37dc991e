#pragma once

#include "engine/game/block/CGameCtnBlockInfo.h"

// A pylon: the column under a raised block, built of a lower, a middle and an
// upper mobil.
class CGameCtnBlockInfoPylon : public CGameCtnBlockInfo {
public:
    CGameCtnBlockInfoPylon();
    ~CGameCtnBlockInfoPylon() override;

    void OnNodLoaded() override;
    CMwNodRef<CGameCtnBlockInfo> Duplicate() const override;

    void SetSourceMobils(CGameCtnBlockMobil* first, CGameCtnBlockMobil* middle, CGameCtnBlockMobil* last);
    CGameCtnBlockMobil* FirstSourceMobil() const { return pylonMobils_[0].Get(); }
    CGameCtnBlockMobil* MiddleSourceMobil() const { return pylonMobils_[1].Get(); }
    CGameCtnBlockMobil* LastSourceMobil() const { return pylonMobils_[2].Get(); }

private:
    std::array<CGameCtnBlockMobilRef, 3> pylonMobils_;
};
