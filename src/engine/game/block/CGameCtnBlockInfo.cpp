/*
 * Stores what blocks of one kind share and answers questions about it: unit cells, mobil variants
 * and race role. Most data sits in two families, air and ground, and the methods choose one before
 * they read or change it. Loading derives the race role from the type, size flag and name, so
 * those must be in place by then. Duplicate gives a copy whose units can be edited separately
 * while its mobils remain shared.
 */
#include "engine/game/block/CGameCtnBlockInfo.h"

#include <string_view>

namespace game_ctn_block_info_detail {

// Race blocks are recognised by name; landscape, clips, pylons and custom-sized
// blocks never take part in the race.
BlockRaceRole DeriveRaceRole(EBlockType type, bool usesCustomSize, std::string_view name)
{
    // These kinds return before the name is read, so a pylon with "Start" in its name still has no
    // role.
    if (usesCustomSize || type == EBlockType::Flat || type == EBlockType::Frontier || type == EBlockType::Clip ||
        type == EBlockType::Pylon) {
        return BlockRaceRole::None;
    }
    // The search is case-sensitive and matches anywhere in the name, which is why two spellings of
    // "Multilap" are tested below.
    const auto contains = [name](std::string_view word) { return name.find(word) != std::string_view::npos; };
    // Tested first, so a name holding both "Checkpoint" and "Start" is a checkpoint.
    if (contains("Checkpoint")) {
        return BlockRaceRole::Checkpoint;
    }
    // Must come before the "Start" test: "StartFinish" contains "Start" and would otherwise become
    // a plain start line.
    if (contains("StartFinish") || contains("Multilap") || contains("MultiLap")) {
        return BlockRaceRole::StartFinishLine;
    }
    if (contains("Start")) {
        return BlockRaceRole::StartLine;
    }
    if (contains("Finish")) {
        return BlockRaceRole::FinishLine;
    }
    return BlockRaceRole::None;
}

}  // namespace game_ctn_block_info_detail

CGameCtnBlockInfo::CGameCtnBlockInfo() = default;
CGameCtnBlockInfo::~CGameCtnBlockInfo() = default;

// Overwrites a role set earlier through SetRaceRole. A later ConfigurePlacement does not derive it
// again.
void CGameCtnBlockInfo::OnNodLoaded()
{
    CMwNod::OnNodLoaded();
    raceRole_ = game_ctn_block_info_detail::DeriveRaceRole(type_, usesCustomSize_, identifier.id.Name());
}

// Creates exactly this class, so a derived info that has to keep its type must override it.
CMwNodRef<CGameCtnBlockInfo> CGameCtnBlockInfo::Duplicate() const
{
    CMwNodRef<CGameCtnBlockInfo> copy = MakeMwNod<CGameCtnBlockInfo>();
    copy->CopyBlockInfoFrom(*this);
    return copy;
}

void CGameCtnBlockInfo::CopyBlockInfoFrom(const CGameCtnBlockInfo& source)
{
    identifier = source.identifier;
    type_ = source.type_;
    usesCustomSize_ = source.usesCustomSize_;
    defaultPlacementSource_ = source.defaultPlacementSource_;
    customSize_ = source.customSize_;
    respawnUsesCurrentTransform_ = source.respawnUsesCurrentTransform_;
    raceRole_ = source.raceRole_;
    // This copy still shares the units with the source through counted links. The loop then swaps
    // each for a duplicate made for this info; without it, editing a unit here would change the
    // source too. Null entries are kept, so positions stay the same.
    families_ = source.families_;
    for (SMobilFamily& family : families_) {
        for (CMwNodRef<CGameCtnBlockUnitInfo>& unit : family.units) {
            if (unit) {
                unit = unit->DuplicateFor(this);
            }
        }
    }
    sourceMobils_ = source.sourceMobils_;
    commonHelperMobilSource_ = source.commonHelperMobilSource_;
}

void CGameCtnBlockInfo::ConfigurePlacement(EBlockType type, bool usesCustomSize, BlockPlacementSource placementSource)
{
    type_ = type;
    usesCustomSize_ = usesCustomSize;
    defaultPlacementSource_ = placementSource;
}

// Null is ignored, so the list gains no empty entry; otherwise the family takes a reference.
void CGameCtnBlockInfo::AddBlockUnitInfo(bool ground, CGameCtnBlockUnitInfo* unit)
{
    if (unit == nullptr) {
        return;
    }
    Family(ground).units.emplace_back(unit);
}

CGameCtnBlockUnitInfo* CGameCtnBlockInfo::AddBlock(const GmNat3& offset, u32 helperMask, u32 junctionMask,
                                                   BlockMobilFamily family)
{
    CMwNodRef<CGameCtnBlockUnitInfo> unit = MakeMwNod<CGameCtnBlockUnitInfo>();
    unit->InitializeUnitFields(offset, helperMask, junctionMask, this);
    // Read before the move below empties the local link. The returned pointer stays valid when the
    // list grows, since the list stores links and not the units themselves; the family holds the
    // reference.
    CGameCtnBlockUnitInfo* result = unit.Get();
    Family(family).units.push_back(std::move(unit));
    return result;
}

CGameCtnBlockUnitInfo* CGameCtnBlockInfo::FirstBlockUnitInfo(bool ground) const
{
    const UnitInfoList& units = Family(ground).units;
    return units.empty() ? nullptr : units.front().Get();
}

bool CGameCtnBlockInfo::IsTerrainModifier(u32 familyIndex) const
{
    // Index 0 is air and 1 is ground; larger values are answered with false rather than read as a
    // family.
    if (familyIndex > 1) {
        return false;
    }
    for (const auto& unit : Family(familyIndex == 1).units) {
        if (unit && !unit->TerrainModifierId().IsInvalid()) {
            return true;
        }
    }
    return false;
}

GmNat3 CGameCtnBlockInfo::RotatedUnitOffset(const CGameCtnBlockUnitInfo& unit, ECardinalDir direction,
                                            BlockMobilFamily family) const
{
    const GmNat3& offset = unit.Offset();
    const u32 ox = offset.x;
    const u32 oz = offset.z;
    // Flat and frontier blocks lie on layer 0 whatever their unit says.
    const u32 layer = (type_ == EBlockType::Flat || type_ == EBlockType::Frontier) ? 0u : unit.UnitLayer();

    GmNat3 size = Family(family).size;
    // The same size rule as in CGameCtnBlock::MobilLocation; the two must agree or the units and
    // the mobil would cover different cells.
    if (usesCustomSize_ && customSize_.x != 0 && customSize_.z != 0) {
        size = customSize_;
    }
    const u32 dx = size.x;
    const u32 dz = size.z;

    // Each case turns the cell and moves it back into the footprint. In a 3 by 2 block the unit at
    // x = 2, z = 0 lands at (1, 2) for West, (0, 1) for South and (0, 0) for East. The offset must
    // be smaller than the size, or the subtraction wraps around.
    switch (direction) {
    case ECardinalDir::West:
        return GmNat3{dz - oz - 1u, layer, ox};
    case ECardinalDir::South:
        return GmNat3{dx - ox - 1u, layer, dz - oz - 1u};
    case ECardinalDir::East:
        return GmNat3{oz, layer, dx - ox - 1u};
    case ECardinalDir::North:
    default:
        return GmNat3{ox, layer, oz};
    }
}

void CGameCtnBlockInfo::ResetMobilVariants(BlockMobilFamily family, u32 variantCount)
{
    std::vector<MobilBuffer>& variants = Family(family).variants;
    // Clearing first releases the old mobils; resizing alone would keep those of the variants that
    // remain.
    variants.clear();
    variants.resize(variantCount);
}

void CGameCtnBlockInfo::AddMobil(BlockMobilFamily family, u32 variant, CGameCtnBlockMobil* mobil)
{
    std::vector<MobilBuffer>& variants = Family(family).variants;
    // Adding to variant 4 when two exist grows the list to five and leaves 2 and 3 empty. Growth
    // can move the buffers, so pointers from GetMobilBuffer must not be kept across this call.
    if (variant >= variants.size()) {
        variants.resize(static_cast<std::size_t>(variant) + 1u);
    }
    // A null mobil still takes up a slot, which keeps the indices of later ones in step.
    variants[variant].emplace_back(mobil);
}

const CGameCtnBlockInfo::MobilBuffer* CGameCtnBlockInfo::GetMobilBuffer(BlockMobilFamily family, u32 variant) const
{
    const std::vector<MobilBuffer>& variants = Family(family).variants;
    // Null means that the variant does not exist; an existing variant without mobils gives an
    // empty buffer.
    return variant < variants.size() ? &variants[variant] : nullptr;
}

void CGameCtnBlockInfo::SetMobil(u32 index, BlockMobilFamily family, u32 variant, CGameCtnBlockMobil* mobil)
{
    std::vector<MobilBuffer>& variants = Family(family).variants;
    if (variant < variants.size() && index < variants[variant].size()) {
        // Replaces the link in place, so the other indices do not shift; null empties the slot.
        variants[variant][index].MwSetNod(mobil);
    }
}

CGameCtnBlockMobil* CGameCtnBlockInfo::GetMobil(BlockMobilFamily family, u32 variant, u32 index) const
{
    const MobilBuffer* buffer = GetMobilBuffer(family, variant);
    // A null result can mean a missing variant, an index past the end or an empty slot.
    if (buffer == nullptr || index >= buffer->size()) {
        return nullptr;
    }
    return (*buffer)[index].Get();
}

void CGameCtnBlockInfo::AddSourceMobil(CGameCtnBlockMobil* mobil)
{
    // Null is skipped here, unlike in AddMobil, so positions count just the mobils that were
    // given.
    if (mobil != nullptr) {
        sourceMobils_.emplace_back(mobil);
    }
}
