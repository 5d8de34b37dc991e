#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmIso4.h"
#include "engine/core/math/GmNat3.h"
#include "engine/core/nod/CMwNod.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/game/block/BlockMobilFamily.h"
#include "engine/game/block/BlockMobilRef.h"
#include "engine/game/block/BlockPlacementSource.h"
#include "engine/game/block/BlockRaceRole.h"
#include "engine/game/block/CGameCtnBlockUnitInfo.h"
#include "engine/game/block/SGameCtnIdentifier.h"
#include "engine/resources/catalog/EBlockType.h"
#include "engine/resources/catalog/ECardinalDir.h"

#include <array>
#include <optional>
#include <vector>

// The shared description of a kind of block: its unit grid per mobil family,
// the mobils of each variant, helpers, spawn and race role.
class CGameCtnBlockInfo : public CMwNod {
public:
    using MobilBuffer = std::vector<CGameCtnBlockMobilRef>;
    using UnitInfoList = std::vector<CMwNodRef<CGameCtnBlockUnitInfo>>;

    CGameCtnBlockInfo();
    ~CGameCtnBlockInfo() override;

    // Refreshes the race role from the type, the custom-size flag and the name.
    void OnNodLoaded() override;

    // A private copy of the same kind, for building a map without changing
    // the block info others share: its units are copied, its mobils shared.
    virtual CMwNodRef<CGameCtnBlockInfo> Duplicate() const;

    SGameCtnIdentifier identifier;

    // Placement configuration.
    void ConfigurePlacement(EBlockType type, bool usesCustomSize, BlockPlacementSource placementSource);
    EBlockType Type() const { return type_; }
    bool UsesCustomSize() const { return usesCustomSize_; }
    BlockPlacementSource DefaultPlacementSource() const { return defaultPlacementSource_; }
    void SetCustomSize(const GmNat3& size) { customSize_ = size; }
    const GmNat3& CustomSize() const { return customSize_; }

    void SetMobilFamilySize(bool ground, const GmNat3& size) { Family(ground).size = size; }
    const GmNat3& MobilFamilySize(bool ground) const { return Family(ground).size; }

    void SetRespawnUsesCurrentTransform(bool value) { respawnUsesCurrentTransform_ = value; }
    bool RespawnUsesCurrentTransform() const { return respawnUsesCurrentTransform_; }
    void SetSpawnLocationForMobilFamily(bool ground, const std::optional<GmIso4>& location)
    {
        Family(ground).spawnLocation = location;
    }
    const std::optional<GmIso4>& SpawnLocationForMobilFamily(bool ground) const { return Family(ground).spawnLocation; }

    BlockRaceRole RaceRole() const { return raceRole_; }
    void SetRaceRole(BlockRaceRole role) { raceRole_ = role; }

    // Unit infos, owned by the block info.
    void AddBlockUnitInfo(bool ground, CGameCtnBlockUnitInfo* unit);
    // Appends a unit with that offset and masks and no junctions.
    CGameCtnBlockUnitInfo* AddBlock(const GmNat3& offset, u32 helperMask, u32 junctionMask, BlockMobilFamily family);
    const UnitInfoList& BlockUnitInfos(BlockMobilFamily family) const { return Family(family).units; }
    bool HasBlockUnitInfos(bool ground) const { return !Family(ground).units.empty(); }
    // Null for a family without units.
    CGameCtnBlockUnitInfo* FirstBlockUnitInfo(bool ground) const;
    CGameCtnBlockUnitInfo* FirstBlockUnitInfo(BlockMobilFamily family) const
    {
        return FirstBlockUnitInfo(family == BlockMobilFamily::Ground);
    }
    // True when a unit of the family carries a terrain-modifier identifier.
    bool IsTerrainModifier(u32 familyIndex) const;

    // Where a unit lands in the map grid, relative to the block's coordinate,
    // once the block is turned to the direction. u32 arithmetic throughout.
    GmNat3 RotatedUnitOffset(const CGameCtnBlockUnitInfo& unit, ECardinalDir direction,
                             BlockMobilFamily family) const;

    // Mobil variants of each family.
    void ResetMobilVariants(BlockMobilFamily family, u32 variantCount);
    void AddMobil(BlockMobilFamily family, u32 variant, CGameCtnBlockMobil* mobil);
    const MobilBuffer* GetMobilBuffer(BlockMobilFamily family, u32 variant) const;
    // Nothing when the variant or the index does not exist.
    void SetMobil(u32 index, BlockMobilFamily family, u32 variant, CGameCtnBlockMobil* mobil);
    CGameCtnBlockMobil* GetMobil(BlockMobilFamily family, u32 variant, u32 index) const;
    u32 MobilVariantCount(BlockMobilFamily family) const { return static_cast<u32>(Family(family).variants.size()); }

    // Every mobil the block info's file defines, in file order.
    void AddSourceMobil(CGameCtnBlockMobil* mobil);
    const MobilBuffer& SourceMobils() const { return sourceMobils_; }

    CGameCtnBlockMobil* FamilyHelperMobilSource(bool ground) const { return Family(ground).helperMobilSource.Get(); }
    void SetFamilyHelperMobilSource(bool ground, CGameCtnBlockMobil* mobil)
    {
        Family(ground).helperMobilSource.MwSetNod(mobil);
    }
    CGameCtnBlockMobil* CommonHelperMobilSource() const { return commonHelperMobilSource_.Get(); }
    void SetCommonHelperMobilSource(CGameCtnBlockMobil* mobil) { commonHelperMobilSource_.MwSetNod(mobil); }

protected:
    // Everything of the base; units become the copy's own.
    void CopyBlockInfoFrom(const CGameCtnBlockInfo& source);

private:
    struct SMobilFamily {
        GmNat3 size;
        UnitInfoList units;
        std::vector<MobilBuffer> variants;
        std::optional<GmIso4> spawnLocation;
        CGameCtnBlockMobilRef helperMobilSource;
    };

    SMobilFamily& Family(bool ground) { return families_[ground ? 1 : 0]; }
    const SMobilFamily& Family(bool ground) const { return families_[ground ? 1 : 0]; }
    SMobilFamily& Family(BlockMobilFamily family) { return Family(family == BlockMobilFamily::Ground); }
    const SMobilFamily& Family(BlockMobilFamily family) const { return Family(family == BlockMobilFamily::Ground); }

    EBlockType type_ = EBlockType::Classic;
    bool usesCustomSize_ = false;
    BlockPlacementSource defaultPlacementSource_ = BlockPlacementSource::Primary;
    GmNat3 customSize_;
    bool respawnUsesCurrentTransform_ = false;
    BlockRaceRole raceRole_ = BlockRaceRole::None;
    std::array<SMobilFamily, 2> families_;
    MobilBuffer sourceMobils_;
    CGameCtnBlockMobilRef commonHelperMobilSource_;
};
