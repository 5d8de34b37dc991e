/*
 * Copies a pylon's block info and stores its three mobils by position, where index 0 is the first,
 * 1 the middle and 2 the last, matching the getters.
 */
#include "engine/game/block/CGameCtnBlockInfoPylon.h"

CGameCtnBlockInfoPylon::CGameCtnBlockInfoPylon() = default;
CGameCtnBlockInfoPylon::~CGameCtnBlockInfoPylon() = default;

void CGameCtnBlockInfoPylon::OnNodLoaded()
{
    CGameCtnBlockInfo::OnNodLoaded();
}

CMwNodRef<CGameCtnBlockInfo> CGameCtnBlockInfoPylon::Duplicate() const
{
    CMwNodRef<CGameCtnBlockInfoPylon> copy = MakeMwNod<CGameCtnBlockInfoPylon>();
    copy->CopyBlockInfoFrom(*this);
    // The refs are copied, not the mobils, so the duplicate and its source share them.
    copy->pylonMobils_ = pylonMobils_;
    return CMwNodRef<CGameCtnBlockInfo>(copy.Get());
}

void CGameCtnBlockInfoPylon::SetSourceMobils(CGameCtnBlockMobil* first, CGameCtnBlockMobil* middle,
                                             CGameCtnBlockMobil* last)
{
    pylonMobils_[0].MwSetNod(first);
    pylonMobils_[1].MwSetNod(middle);
    pylonMobils_[2].MwSetNod(last);
}
