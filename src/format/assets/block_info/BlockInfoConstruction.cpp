/*
 * Builds the engine block info of a descriptor in dependent steps. BuildBlockInfo creates the node
 * for the class, adds its units, lays out mobil slots, fills them or adds further mobils from the
 * descriptors, applies the links between slots, and then picks pylon sources and helper mobils.
 * Later steps look up mobils that earlier ones stored in the block info, so their order is fixed.
 * A refused step gives an empty reference, and the half-built node is dropped with it.
 */
#include "format/assets/block_info/BlockInfoConstruction.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/block/CGameCtnBlockInfoClip.h"
#include "engine/game/block/CGameCtnBlockInfoPylon.h"
#include "engine/game/block/CGameCtnBlockUnitInfo.h"
#include "engine/physics/world/CHmsItemFlagWords.h"
#include "engine/scene/mobil/CSceneMobil.h"
#include "format/archive/CMwIdArchiveCodec.h"
#include "format/archive/ids/GameIds.h"
#include "format/assets/block_info/BlockInfoReader.h"
#include "format/assets/block_info/BlockInfoSolidSources.h"
#include "format/assets/block_info/InstalledBlockInfoArchive.h"

#include <new>

namespace DodoFormat {

namespace block_info_construction_detail {

// Finds the mobil at a ground or air slot. Null covers a kind above these two as well as a slot
// whose content is no CSceneMobil, so a caller can go on to try a helper.
CSceneMobil* SlotMobil(const CGameCtnBlockInfo& blockInfo, const BlockMobilPlacement& placement)
{
    if (placement.familyKind > GroundMobilFamilyKind) {
        return nullptr;
    }
    CGameCtnBlockMobil* mobil =
        blockInfo.GetMobil(BlockMobilFamilyFromGround(placement.familyKind == GroundMobilFamilyKind),
                           placement.variant, placement.index);
    return dynamic_cast<CSceneMobil*>(mobil);
}

CSceneMobil* HelperOf(const CGameCtnBlockInfo& blockInfo, u32 familyKind)
{
    switch (familyKind) {
    case GroundHelperMobilKind:
        return dynamic_cast<CSceneMobil*>(blockInfo.FamilyHelperMobilSource(true));
    case AirHelperMobilKind:
        return dynamic_cast<CSceneMobil*>(blockInfo.FamilyHelperMobilSource(false));
    case CommonHelperMobilKind:
        return dynamic_cast<CSceneMobil*>(blockInfo.CommonHelperMobilSource());
    default:
        return nullptr;
    }
}

// BuildBlockInfo casts the result to the pylon type on the same class id, so the two tests must
// agree. Only a clip is given the asset handle; class ids without a case here get the plain block
// info.
CMwNodRef<CGameCtnBlockInfo> CreateForClass(u32 classId, BlockInfoAssetHandle handle)
{
    if (classId == GameIds::BlockInfoPylon::ClassId) {
        return MakeMwNod<CGameCtnBlockInfoPylon>();
    }
    if (classId == GameIds::BlockInfoClip::ClassId) {
        CMwNodRef<CGameCtnBlockInfoClip> clip = MakeMwNod<CGameCtnBlockInfoClip>();
        clip->SetSourceAsset(handle);
        return clip;
    }
    return MakeMwNod<CGameCtnBlockInfo>();
}

// Gives the last variant with a nonzero count, plus one, rather than the number of such variants,
// so gaps keep their place: counts 2, 0, 1 and then zeros give 3.
u32 VariantCount(const std::array<u32, 64>& counts)
{
    for (u32 variant = 64; variant > 0; --variant) {
        if (counts[variant - 1] != 0) {
            return variant;
        }
    }
    return 0;
}

}  // namespace block_info_construction_detail

CMwNodRef<CGameCtnBlockUnitInfo> BuildBlockUnitInfo(const BlockUnitDescriptor& unit, CGameCtnBlockInfo& blockInfo,
                                                    InstalledBlockInfoArchive& archive)
{
    CMwNodRef<CGameCtnBlockUnitInfo> info = MakeMwNod<CGameCtnBlockUnitInfo>();
    info->InitializeUnitFields(unit.offset, unit.helperMask, unit.junctionMask, &blockInfo);
    info->SetUnderground(unit.underground);
    CMwId terrainModifier;
    if (!DodoFormat::CMwIdArchiveCodec::ApplyRecord(unit.terrainModifier, terrainModifier)) {
        return {};
    }
    info->SetTerrainModifierId(terrainModifier);
    if (!unit.surfaceIdName.empty()) {
        info->SetSurfaceIdName(unit.surfaceIdName);
    }
    // The position in clipPaths is the direction of the junction, so an empty path is passed over
    // without moving the later ones.
    for (u32 k = 0; k < 4; ++k) {
        if (unit.clipPaths[k].empty()) {
            continue;
        }
        const BlockInfoAssetHandle clipHandle = archive.FindOrAddDescriptorPath(unit.clipPaths[k]);
        if (!clipHandle.IsValid()) {
            return {};
        }
        CMwNodRef<CGameCtnBlockInfoClip> clip = MakeMwNod<CGameCtnBlockInfoClip>();
        clip->SetSourceAsset(clipHandle);
        info->SetJunction(static_cast<ECardinalDir>(k), clip.Get());
    }
    return info;
}

// Each slot starts with a mobil that has no solid, which BuildBlockMobil can later take over. A
// variant with count 0 inside the range gets no mobils but keeps its number, so that the variant
// numbers of placements still fit.
void CreateMobilSlots(CGameCtnBlockInfo& blockInfo, const BlockInfoDescriptor& descriptor)
{
    namespace d = block_info_construction_detail;
    for (const BlockMobilFamily family : {BlockMobilFamily::Air, BlockMobilFamily::Ground}) {
        const std::array<u32, 64>& counts = descriptor.mobilCounts[BlockMobilFamilyIndex(family)];
        const u32 variantCount = d::VariantCount(counts);
        blockInfo.ResetMobilVariants(family, variantCount);
        for (u32 variant = 0; variant < variantCount; ++variant) {
            for (u32 i = 0; i < counts[variant]; ++i) {
                CMwNodRef<CSceneMobil> mobil = MakeMwNod<CSceneMobil>();
                mobil->SetSolid(nullptr);
                blockInfo.AddMobil(family, variant, mobil.Get());
            }
        }
    }
}

void LinkChildMobil(CSceneMobil& parent, CSceneMobil& child, const BlockMobilDescriptor& mobil)
{
    if (mobil.isTrigger) {
        child.id = CMwId::CreateFromLocalName("TriggerCheckpoint");
    }
    // Starts as null so that a missing link can be told apart; the child then stays without its
    // relative location.
    CSceneObjectLink* link = nullptr;
    parent.AddObject(&child, link);
    if (link != nullptr && mobil.hasRelativeLocation) {
        link->SetRelativeLocation(ArchiveBasisToGmIso4(mobil.relativeLocation));
    }
}

// Turns one descriptor into a mobil and registers it with the block info. A top-level mobil takes
// over its slot's placeholder or may become a helper, while a child is always a new mobil hung
// below its parent. Parents are looked up at this moment, so a helper parent must come before its
// children in the list.
CMwNodRef<CSceneMobil> BuildBlockMobil(CGameCtnBlockInfo& blockInfo, const BlockMobilDescriptor& mobil,
                                       BlockInfoSolidSources* solidSources)
{
    namespace d = block_info_construction_detail;
    CMwNodRef<CSceneMobil> target;
    if (!mobil.isChild) {
        CSceneMobil* slot = d::SlotMobil(blockInfo, mobil.placement);
        // A slot whose solid is specified counts as filled: another descriptor for it gets a new
        // mobil and leaves the first in place. Without solid sources no solid is named here, and
        // the slot's mobil is taken again.
        if (slot != nullptr && !slot->StaticSolidAsset().IsSpecified()) {
            target.MwSetNod(slot);
        }
    }
    if (!target) {
        target = MakeMwNod<CSceneMobil>();
        target->SetSolid(nullptr);
    }
    if (solidSources != nullptr) {
        target->StaticSolidAsset() =
            solidSources->MakeKeyForVariant(mobil.refName, mobil.refPath, mobil.solidName, mobil.useFile);
    }
    if (mobil.hasItemProperties) {
        const std::array<u32, 3>& words = mobil.itemWords;
        target->SetInitialItemProperties(UnpackArchiveFlagWords(words[0], words[1], words[2]));
    }
    target->SetReplayMotionChangesLocations(mobil.motionChangesLocations);
    target->SetReplayCollisionUsesInitialTransform(mobil.collisionUsesInitialTransform);
    blockInfo.AddSourceMobil(target.Get());
    if (mobil.isChild) {
        CSceneMobil* parent = d::SlotMobil(blockInfo, mobil.placement);
        // The slot lookup gives null for helper kinds, so the parent is then sought among the
        // helpers; with neither found the child is returned unlinked.
        if (parent == nullptr) {
            parent = d::HelperOf(blockInfo, mobil.placement.familyKind);
        }
        if (parent != nullptr && parent != target.Get()) {
            LinkChildMobil(*parent, *target, mobil);
        }
        return target;
    }
    // The first mobil of a helper kind wins; later ones are still added as source mobils but do
    // not replace it.
    if (d::HelperOf(blockInfo, mobil.placement.familyKind) == nullptr) {
        switch (mobil.placement.familyKind) {
        case GroundHelperMobilKind:
            blockInfo.SetFamilyHelperMobilSource(true, target.Get());
            break;
        case AirHelperMobilKind:
            blockInfo.SetFamilyHelperMobilSource(false, target.Get());
            break;
        case CommonHelperMobilKind:
            blockInfo.SetCommonHelperMobilSource(target.Get());
            break;
        default:
            break;
        }
    }
    return target;
}

// Puts the mobil of the source slot into the target slot. Links run in list order, so a source may
// be a slot that an earlier link filled. False can come after some links were applied;
// BuildBlockInfo then drops the whole block info.
bool ApplyMobilLinks(CGameCtnBlockInfo& blockInfo, const BlockMobilList& mobils)
{
    for (const BlockMobilList::Link& link : mobils.links) {
        if (link.source.familyKind > GroundMobilFamilyKind || link.target.familyKind > GroundMobilFamilyKind) {
            return false;
        }
        const BlockMobilFamily sourceFamily = BlockMobilFamilyFromGround(link.source.familyKind == GroundMobilFamilyKind);
        const BlockMobilFamily targetFamily = BlockMobilFamilyFromGround(link.target.familyKind == GroundMobilFamilyKind);
        const CGameCtnBlockInfo::MobilBuffer* source = blockInfo.GetMobilBuffer(sourceFamily, link.source.variant);
        const CGameCtnBlockInfo::MobilBuffer* target = blockInfo.GetMobilBuffer(targetFamily, link.target.variant);
        // Both places must already exist, as links do not add slots. With 2 mobils in a buffer,
        // index 1 is the last one accepted.
        if (source == nullptr || target == nullptr || link.source.index >= source->size() ||
            link.target.index >= target->size()) {
            return false;
        }
        CGameCtnBlockMobil* mobil = (*source)[link.source.index].Get();
        if (mobil != nullptr) {
            blockInfo.SetMobil(link.target.index, targetFamily, link.target.variant, mobil);
        }
    }
    return true;
}

// An existing helper wins over the path, and an empty path makes none. The returned pointer does
// not own a new mobil; created holds it and has to live until another owner takes the mobil.
CSceneMobil* HelperMobilFromPath(CSceneMobil* existing, const std::string& path, BlockInfoSolidSources* solidSources,
                                 CMwNodRef<CSceneMobil>& created)
{
    if (existing != nullptr || path.empty()) {
        return existing;
    }
    created = MakeMwNod<CSceneMobil>();
    created->SetSolid(nullptr);
    if (solidSources != nullptr) {
        created->StaticSolidAsset() = solidSources->MakeKey(path);
    }
    return created.Get();
}

CMwNodRef<CGameCtnBlockInfo> BuildBlockInfo(const BlockInfoDescriptor& descriptor, const BlockMobilList& mobils,
                                            BlockInfoAssetHandle handle, InstalledBlockInfoArchive& archive,
                                            BlockInfoSolidSources* solidSources)
{
    namespace d = block_info_construction_detail;
    try {
        CMwNodRef<CGameCtnBlockInfo> blockInfo = d::CreateForClass(descriptor.classId, handle);
        // Without unit grids both families get a size of 1 by 1 by 1.
        const GmNat3 unitSize{1, 1, 1};
        blockInfo->SetMobilFamilySize(true, descriptor.unitGrids ? descriptor.unitGrids->first.size : unitSize);
        blockInfo->SetMobilFamilySize(false, descriptor.unitGrids ? descriptor.unitGrids->second.size : unitSize);
        blockInfo->SetRespawnUsesCurrentTransform(descriptor.respawnUsesCurrentTransform != 0);
        if (descriptor.hasGroundSpawn != 0) {
            blockInfo->SetSpawnLocationForMobilFamily(true, ArchiveBasisToGmIso4(descriptor.groundSpawn));
        }
        if (descriptor.hasAirSpawn != 0) {
            blockInfo->SetSpawnLocationForMobilFamily(false, ArchiveBasisToGmIso4(descriptor.airSpawn));
        }
        for (const bool ground : {true, false}) {
            for (const BlockUnitDescriptor& unit : ground ? descriptor.groundUnits : descriptor.airUnits) {
                CMwNodRef<CGameCtnBlockUnitInfo> info = BuildBlockUnitInfo(unit, *blockInfo, archive);
                if (!info) {
                    return {};
                }
                blockInfo->AddBlockUnitInfo(ground, info.Get());
            }
        }
        // Has to come before the mobils, which look up their slots by variant and index.
        CreateMobilSlots(*blockInfo, descriptor);

        std::array<CMwNodRef<CSceneMobil>, 3> pylonSlots;
        for (const BlockMobilDescriptor& mobil : mobils.descriptors) {
            if (mobil.blockPath != descriptor.path) {
                continue;
            }
            CMwNodRef<CSceneMobil> built = BuildBlockMobil(*blockInfo, mobil, solidSources);
            const u32 kind = mobil.placement.familyKind;
            // Pylon kinds have no slot in the block info, so their mobils are kept here for the
            // source lookup below; a second, different mobil for one kind fails the build.
            if (!mobil.isChild && kind >= FirstPylonMobilKind && kind < FirstPylonMobilKind + 3) {
                CMwNodRef<CSceneMobil>& slot = pylonSlots[kind - FirstPylonMobilKind];
                if (slot && slot.Get() != built.Get()) {
                    return {};
                }
                slot = built;
            }
        }
        // Runs before the pylon sources are resolved, so a source placed in a linked slot gets the
        // mobil the link put there.
        if (!ApplyMobilLinks(*blockInfo, mobils)) {
            return {};
        }
        if (descriptor.classId == GameIds::BlockInfoPylon::ClassId) {
            // A pylon is refused when its sources were not read, even though sources that were
            // read may all be absent.
            if (!descriptor.pylonSourcesRead) {
                return {};
            }
            std::array<CGameCtnBlockMobil*, 3> sources{};
            u32 set = 0;
            for (u32 j = 0; j < 3; ++j) {
                const std::optional<BlockMobilPlacement>& placement = descriptor.pylonSources[j];
                if (!placement) {
                    continue;
                }
                ++set;
                const u32 kind = placement->familyKind;
                if (kind <= GroundMobilFamilyKind) {
                    sources[j] = blockInfo->GetMobil(BlockMobilFamilyFromGround(kind == GroundMobilFamilyKind),
                                                     placement->variant, placement->index);
                } else if (kind >= FirstPylonMobilKind && kind < FirstPylonMobilKind + 3) {
                    sources[j] = pylonSlots[kind - FirstPylonMobilKind].Get();
                }
                // Also catches a kind that is neither a slot nor a pylon kind, as the entry is
                // still null then.
                if (sources[j] == nullptr) {
                    return {};
                }
            }
            // None or all three: 1 or 2 sources are refused, and with 0 the pylon is built without
            // source mobils.
            if (set != 0 && set != 3) {
                return {};
            }
            if (set == 3) {
                static_cast<CGameCtnBlockInfoPylon&>(*blockInfo).SetSourceMobils(sources[0], sources[1], sources[2]);
            }
        }
        CMwNodRef<CSceneMobil> groundHelper;
        CMwNodRef<CSceneMobil> airHelper;
        CMwNodRef<CSceneMobil> commonHelper;
        // Helpers already set by the mobil loop are passed back in unchanged; the descriptor's
        // paths only fill the gaps.
        blockInfo->SetFamilyHelperMobilSource(
            true, HelperMobilFromPath(d::HelperOf(*blockInfo, GroundHelperMobilKind), descriptor.groundHelperPath,
                                      solidSources, groundHelper));
        blockInfo->SetFamilyHelperMobilSource(
            false, HelperMobilFromPath(d::HelperOf(*blockInfo, AirHelperMobilKind), descriptor.airHelperPath,
                                       solidSources, airHelper));
        blockInfo->SetCommonHelperMobilSource(HelperMobilFromPath(
            d::HelperOf(*blockInfo, CommonHelperMobilKind), descriptor.commonHelperPath, solidSources, commonHelper));
        return blockInfo;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace DodoFormat
