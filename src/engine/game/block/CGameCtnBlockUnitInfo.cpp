/*
 * Fills and copies the units of a block info and links them to clips by side. DuplicateFor builds
 * a new unit through InitializeUnitFields and then carries over the fields that call does not
 * take, so a field added to the class must be copied there too.
 */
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

CMwNodRef<CGameCtnBlockUnitInfo> CGameCtnBlockUnitInfo::DuplicateFor(CGameCtnBlockInfo* owner) const
{
    CMwNodRef<CGameCtnBlockUnitInfo> copy = MakeMwNod<CGameCtnBlockUnitInfo>();
    // The owner is the one value not taken from the source.
    copy->InitializeUnitFields(offset_, helperMask_, junctionMask_, owner);
    copy->underground_ = underground_;
    copy->terrainModifierId_ = terrainModifierId_;
    copy->surfaceIdName_ = surfaceIdName_;
    copy->junctions_ = junctions_;
    return copy;
}

void CGameCtnBlockUnitInfo::SetJunction(ECardinalDir side, CGameCtnBlockInfoClip* clip)
{
    const auto index = static_cast<u32>(side);
    // There are four slots; a side with a larger value changes nothing here and reads as null in
    // JunctionAt.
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
