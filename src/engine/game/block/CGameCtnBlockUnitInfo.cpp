#include "engine/game/block/CGameCtnBlockUnitInfo.h"

#include "engine/game/block/CGameCtnBlockInfoClip.h"

CGameCtnBlockUnitInfo::CGameCtnBlockUnitInfo() = default;
CGameCtnBlockUnitInfo::~CGameCtnBlockUnitInfo() = default;

void CGameCtnBlockUnitInfo::InitializeUnitFields(const GmNat3& offset, u32 helperMask, u32 junctionMask,
                                                 CGameCtnBlockInfo* owner)
{
    offset_ = offset;
    helperMask_ = helperMask;
    junctionMask_ = junctionMask;
    owner_ = owner;
}

void CGameCtnBlockUnitInfo::SetJunction(ECardinalDir side, CGameCtnBlockInfoClip* clip)
{
    const auto index = static_cast<u32>(side);
    if (index < junctions_.size()) {
        junctions_[index].MwSetNod(clip);
    }
}

CGameCtnBlockInfoClip* CGameCtnBlockUnitInfo::JunctionAt(ECardinalDir side) const
{
    const auto index = static_cast<u32>(side);
    if (index >= junctions_.size()) {
        return nullptr;
    }
    return junctions_[index].Get();
}
