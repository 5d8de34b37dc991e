#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmNat3.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNod.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/resources/catalog/ECardinalDir.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

class CGameCtnBlockInfo;
class CGameCtnBlockInfoClip;

// One grid cell of a block info: where it lies in the block, how it joins
// its neighbours, and what surface it carries.
class CGameCtnBlockUnitInfo : public CMwNod {
public:
    CGameCtnBlockUnitInfo();
    ~CGameCtnBlockUnitInfo() override;

    void InitializeUnitFields(const GmNat3& offset, u32 helperMask, u32 junctionMask, CGameCtnBlockInfo* owner);
    // A copy that belongs to another block info; the junctions name the same clips.
    CMwNodRef<CGameCtnBlockUnitInfo> DuplicateFor(CGameCtnBlockInfo* owner) const;

    const GmNat3& Offset() const { return offset_; }
    // The unit's height inside the block.
    u32 UnitLayer() const { return offset_.y; }
    u32 HelperMask() const { return helperMask_; }
    u32 JunctionMask() const { return junctionMask_; }
    CGameCtnBlockInfo* OwnerBlockInfo() const { return owner_; }

    void SetUnderground(bool underground) { underground_ = underground; }
    bool IsUndergroundUnit() const { return underground_; }

    void SetTerrainModifierId(const CMwId& id) { terrainModifierId_ = id; }
    const CMwId& TerrainModifierId() const { return terrainModifierId_; }

    void SetSurfaceIdName(std::string_view name) { surfaceIdName_ = std::string(name); }
    // Null when the unit names no surface.
    const char* SurfaceIdName() const { return surfaceIdName_ ? surfaceIdName_->c_str() : nullptr; }

    void SetJunction(ECardinalDir side, CGameCtnBlockInfoClip* clip);
    CGameCtnBlockInfoClip* JunctionAt(ECardinalDir side) const;

private:
    GmNat3 offset_;
    u32 helperMask_ = 0;
    u32 junctionMask_ = 0;
    // The owner holds this unit; a counted link back would keep both alive.
    CGameCtnBlockInfo* owner_ = nullptr;
    bool underground_ = false;
    CMwId terrainModifierId_;
    std::optional<std::string> surfaceIdName_;
    std::array<CMwNodRef<CGameCtnBlockInfoClip>, 4> junctions_;
};
