#pragma once

#include "engine/core/math/GmNat3.h"

class CGameCtnBlock;
class CGameCtnBlockUnitInfo;

// One cell of a placed block: its unit info and where it lies in the map.
class CGameCtnBlockUnit {
public:
    CGameCtnBlockUnit(CGameCtnBlock* block, const CGameCtnBlockUnitInfo* unitInfo, const GmNat3& coord)
        : block_(block), unitInfo_(unitInfo), coord_(coord)
    {
    }

    const GmNat3& GetCoord() const { return coord_; }
    CGameCtnBlock* Block() const { return block_; }
    const CGameCtnBlockUnitInfo* UnitInfo() const { return unitInfo_; }

private:
    // The block owns its units.
    CGameCtnBlock* block_ = nullptr;
    const CGameCtnBlockUnitInfo* unitInfo_ = nullptr;
    GmNat3 coord_;
};
