/*
 * Ties a placed block to its block info and works out where it stands in the world. MobilLocation
 * turns the cell coordinate, direction and grid size into a transform, and SpawnLocation builds on
 * it by placing the info's local spawn in that frame. Both compute afresh on each call, so later
 * changes to the block show at once.
 */
#include "engine/game/block/CGameCtnBlock.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/block/CGameCtnBlockInfoClip.h"

CGameCtnBlock::CGameCtnBlock(CGameCtnBlockInfo* blockInfo, const GmNat3& coord, ECardinalDir direction,
                             const BlockPlacementState& placement, CMwNod* skin)
    : blockInfo_(blockInfo), skin_(skin), coord_(coord), direction_(direction), placement_(placement)
{
    if (blockInfo != nullptr) {
        identifier_ = blockInfo->identifier;
    }
}

CGameCtnBlock::~CGameCtnBlock() = default;

// With null the link is dropped but the identifier of the previous info stays.
void CGameCtnBlock::SetBlockInfo(CGameCtnBlockInfo* blockInfo)
{
    blockInfo_.MwSetNod(blockInfo);
    if (blockInfo != nullptr) {
        identifier_ = blockInfo->identifier;
    }
}

EBlockType CGameCtnBlock::GetType() const
{
    if (!blockInfo_) {
        return EBlockType::Classic;
    }
    // The class is tested before the configured type, so a clip info counts as Clip whatever its
    // Type() says.
    if (dynamic_cast<const CGameCtnBlockInfoClip*>(blockInfo_.Get()) != nullptr) {
        return EBlockType::Clip;
    }
    return blockInfo_->Type();
}

// Replaces all three links; a null argument empties its slot. The sub mobils are left alone.
void CGameCtnBlock::SetMobilAndHelper(CGameCtnBlockMobil* main, CGameCtnBlockMobil* helper,
                                      CGameCtnBlockMobil* trigger)
{
    mainMobil_.MwSetNod(main);
    helperMobil_.MwSetNod(helper);
    triggerMobil_.MwSetNod(trigger);
}

GmIso4 CGameCtnBlock::MobilLocation() const
{
    GmNat3 size{1, 1, 1};
    if (blockInfo_) {
        size = blockInfo_->MobilFamilySize(UsesGroundMobilSize());
        const GmNat3& custom = blockInfo_->CustomSize();
        // A custom size with a zero side falls back to the family size, since it would give no
        // footprint to turn.
        if (blockInfo_->UsesCustomSize() && custom.x != 0 && custom.z != 0) {
            size = custom;
        }
    }
    const float s = collectionSquareSize_;
    const float extentX = static_cast<float>(size.x) * s;
    const float extentZ = static_cast<float>(size.z) * s;

    GmIso4 location;
    location.SetIdentity();
    GmMat3& r = location.rotation;
    float shiftX = 0.0f;
    float shiftZ = 0.0f;
    // Turning about the origin corner would swing the footprint off its cells, so each case shifts
    // it back. For a 2 by 1 block with 32-unit squares facing West, x would run from -32 to 0;
    // adding extentZ = 32 makes it 0 to 32, while z runs from 0 to 64.
    switch (direction_) {
    case ECardinalDir::West:
        r.basisX = {0.0f, 0.0f, 1.0f};
        r.basisZ = {-1.0f, 0.0f, 0.0f};
        shiftX = extentZ;
        break;
    case ECardinalDir::South:
        r.basisX = {-1.0f, 0.0f, 0.0f};
        r.basisZ = {0.0f, 0.0f, -1.0f};
        shiftX = extentX;
        shiftZ = extentZ;
        break;
    case ECardinalDir::East:
        r.basisX = {0.0f, 0.0f, -1.0f};
        r.basisZ = {1.0f, 0.0f, 0.0f};
        shiftZ = extentX;
        break;
    case ECardinalDir::North:
    default:
        break;
    }
    location.translation = {static_cast<float>(coord_.x) * s + shiftX,
                            static_cast<float>(coord_.y) * collectionSquareHeight_ + mobilVerticalOffset_,
                            static_cast<float>(coord_.z) * s + shiftZ};
    return location;
}

GmIso4 CGameCtnBlock::SpawnLocation(u32 spawnCount, u32 spawnIndex) const
{
    GmIso4 spawn;
    spawn.SetIdentity();
    if (blockInfo_) {
        const std::optional<GmIso4>& local = blockInfo_->SpawnLocationForMobilFamily(UsesGroundMobilSize());
        if (local.has_value()) {
            spawn = *local;
        }
    }
    // A count of 0 keeps the spawn as it is and also avoids the unsigned wrap of spawnCount - 1.
    if (spawnCount != 0) {
        const float centre = static_cast<float>(spawnCount - 1u) * 0.5f;
        // Three spawns give centre 1 and offsets -6, 0 and 6; two give centre 0.5 and offsets -3
        // and 3. The index is not clamped to the count.
        const float lateral = (static_cast<float>(spawnIndex) - centre) * 6.0f;
        const GmVec3& side = spawn.rotation.basisX;
        spawn.translation = {spawn.translation.x + side.x * lateral, spawn.translation.y + side.y * lateral,
                             spawn.translation.z + side.z * lateral};
    }
    GmIso4 world;
    // The sideways shift was made in the block's own frame, so it turns with the block here.
    world.SetMult(spawn, MobilLocation());
    return world;
}
