/*
 * Keeps a map's blocks and the grids that tell what stands where. blocks_ owns the blocks, while
 * the sets, the add list, the suppressions and the grid cells hold plain pointers, so a block must
 * be forgotten there before its last ref goes. FastInitChallengeData sizes the grids, and
 * UpdateFieldUnits then writes a block's units into the cells and columns that the coordinate
 * lookups read. Where a list is paired with a set, both change together.
 */
#include "engine/game/challenge/CGameCtnChallenge.h"

#include "engine/game/block/CGameCtnBlockInfo.h"
#include "engine/game/collection/CGameCtnZone.h"
#include "engine/game/collection/CGameCtnZoneFrontier.h"

#include <algorithm>
#include <new>
#include <utility>

namespace game_ctn_challenge_detail {

// Grids larger than this are refused rather than allocated.
constexpr u64 MaximumFieldCells = u64{1} << 24;

// Types that UpdateFieldUnits places as ground: one unit at y 0, recorded as the ground block of
// its column.
bool IsTerrainType(EBlockType type)
{
    return type == EBlockType::Flat || type == EBlockType::Frontier;
}

}  // namespace game_ctn_challenge_detail

CGameCtnChallenge::CGameCtnChallenge() = default;
CGameCtnChallenge::~CGameCtnChallenge() = default;

void CGameCtnChallenge::SetCollectionGrid(float squareSize, float squareHeight)
{
    collectionSquareSize_ = squareSize;
    collectionSquareHeight_ = squareHeight;
    for (const auto& block : blocks_) {
        if (block) {
            block->SetCollectionGrid(squareSize, squareHeight);
        }
    }
}

bool CGameCtnChallenge::ContainsBlock(const CGameCtnBlock* block) const
{
    return block != nullptr && heldBlocks_.contains(block);
}

CGameCtnBlock* CGameCtnChallenge::AddLoadedBlock(CMwNodRef<CGameCtnBlock> block)
{
    if (!block || block->BlockInfoRef() == nullptr) {
        return nullptr;
    }
    try {
        blocks_.push_back(block);
        // If this insert throws, the list already ends with the block, and the handler takes it
        // off again so that blocks_ and heldBlocks_ agree.
        heldBlocks_.insert(block.Get());
    } catch (const std::bad_alloc&) {
        if (!blocks_.empty() && blocks_.back() == block) {
            blocks_.pop_back();
        }
        return nullptr;
    }
    // SetCollectionGrid reaches only the blocks held when it is called, so a later arrival gets
    // the current sizes here.
    block->SetCollectionGrid(collectionSquareSize_, collectionSquareHeight_);
    return block.Get();
}

// Clears the plain pointers to these blocks from the grids, the add list and the suppressions. The
// pointers are only compared, never followed; blocks_ and heldBlocks_ are left to RemoveBlocks.
void CGameCtnChallenge::ForgetBlocks(const std::unordered_set<const CGameCtnBlock*>& blocks)
{
    bool gridded = false;
    for (const CGameCtnBlock* block : blocks) {
        // The erase stands left of the || so that it runs for each block. The other way round, the
        // first hit would short-circuit the rest and leave them in gridBlocks_.
        gridded = gridBlocks_.erase(block) != 0 || gridded;
        queuedBlocks_.erase(block);
    }
    // Scanning the grids can mean millions of cells, so it is done only if at least one block was
    // recorded in gridBlocks_.
    if (gridded) {
        for (SFieldCell& cell : fieldCells_) {
            if (cell.block != nullptr && blocks.contains(cell.block)) {
                cell = SFieldCell{};
            }
        }
        for (SZoneCell& cell : zoneCells_) {
            if (cell.groundBlock != nullptr && blocks.contains(cell.groundBlock)) {
                // Only the pointer goes; the column keeps its zone ids, height and modifier id.
                cell.groundBlock = nullptr;
            }
        }
    }
    std::erase_if(addList_, [&](const CGameCtnBlock* queued) { return blocks.contains(queued); });
    std::erase_if(suppressions_, [&](const BlockSuppression& pair) {
        const bool involved = blocks.contains(pair.first) || blocks.contains(pair.second);
        if (involved) {
            // The pair leaves the set in the same step as the list; a leftover would make
            // RegisterBlockSuppression take it for already recorded.
            suppressionSet_.erase(pair);
        }
        return involved;
    });
}

u32 CGameCtnChallenge::RemoveBlock(CGameCtnBlock* block)
{
    return RemoveBlocks(std::span<CGameCtnBlock* const>(&block, 1));
}

u32 CGameCtnChallenge::RemoveBlocks(std::span<CGameCtnBlock* const> blocks)
{
    // One pass over each list for all of them: a map may drop most of its
    // blocks at once.
    std::unordered_set<const CGameCtnBlock*> removing;
    std::vector<CGameCtnBlock*> inOrder;
    for (CGameCtnBlock* block : blocks) {
        // The insert is tested last, so only accepted blocks enter the set, and it fails for a
        // repeat: the input A, B, A gives two blocks in inOrder and a result of 2.
        if (block != nullptr && block->BlockInfoRef() != nullptr && heldBlocks_.contains(block) &&
            removing.insert(block).second) {
            inOrder.push_back(block);
        }
    }
    if (inOrder.empty()) {
        return 0;
    }
    // Reserved before anything is changed: if this allocation throws, the lists are still whole,
    // and retiring the blocks below needs no further growth.
    retiredBlocks_.reserve(retiredBlocks_.size() + inOrder.size());
    // Nothing may point at a block once the list lets it go; the scene
    // keeps pointing at it until its mobils have left.
    ForgetBlocks(removing);
    for (CGameCtnBlock* block : inOrder) {
        QueueMobilRemoval(*block);
        // This ref keeps the block alive when blocks_ drops its own below, so it must be taken
        // first.
        retiredBlocks_.emplace_back(block);
        heldBlocks_.erase(block);
    }
    std::erase_if(blocks_, [&](const CMwNodRef<CGameCtnBlock>& held) { return removing.contains(held.Get()); });
    return static_cast<u32>(inOrder.size());
}

void CGameCtnChallenge::RegisterBlockSuppression(CGameCtnBlock* target, CGameCtnBlock* suppressor)
{
    if (target == nullptr || suppressor == nullptr || target == suppressor || !ContainsBlock(target) ||
        !ContainsBlock(suppressor)) {
        return;
    }
    // The order in the pair matters: A hidden by B and B hidden by A are two separate entries.
    const BlockSuppression pair{target, suppressor};
    if (suppressionSet_.contains(pair)) {
        return;
    }
    try {
        suppressionSet_.insert(pair);
        suppressions_.push_back(pair);
    } catch (const std::bad_alloc&) {
        // Undoes the insert when push_back threw; when the insert itself threw, there is nothing
        // to erase. The target is marked only after both have succeeded.
        suppressionSet_.erase(pair);
        return;
    }
    if (!target->IsSuppressed()) {
        target->SetSuppressed(true);
    }
}

u32 CGameCtnChallenge::CheckTerrainBlock(CGameCtnBlock* block)
{
    if (block == nullptr || !collection_ || block->BlockInfoRef() == nullptr) {
        return 0;
    }
    const CGameCtnZone* zone = collection_->GetZoneFromLandBlockInfo(block->BlockInfoRef());
    if (zone == nullptr) {
        return 0;
    }
    const CGameCtnZone* current = nullptr;
    // A zone flagged as old is replaced by the first zone in the collection with the same id. A
    // frontier is replaced only at y 0; higher up it finds no replacement and the block stays as
    // it is.
    if (zone->oldZone) {
        for (const auto& candidate : collection_->Zones()) {
            if (candidate->zoneId == zone->zoneId) {
                current = candidate.Get();
                break;
            }
        }
    } else if (dynamic_cast<const CGameCtnZoneFrontier*>(zone) != nullptr && block->BaseCoord().y == 0) {
        // A slope cannot stand at the bottom of the map: its lower flat zone replaces it.
        current = collection_->GetBasicZone(zone->zoneId);
    }
    // Nothing has been changed up to here, so a result of 0 means an untouched block.
    if (current == nullptr || current == zone || current->ZoneBlockInfo() == nullptr) {
        return 0;
    }
    block->SetBlockInfo(current->ZoneBlockInfo());
    // The block takes the new zone's height along with its block info, but keeps its x and z and
    // so its column.
    block->SetBaseCoordY(current->height);
    return 1;
}

void CGameCtnChallenge::AddBlockToAddList(CGameCtnBlock* block)
{
    if (!ContainsBlock(block) || queuedBlocks_.contains(block)) {
        return;
    }
    try {
        addList_.push_back(block);
        queuedBlocks_.insert(block);
    } catch (const std::bad_alloc&) {
        if (!addList_.empty() && addList_.back() == block) {
            addList_.pop_back();
        }
    }
}

std::vector<CGameCtnBlock*> CGameCtnChallenge::TakeAddList()
{
    // Emptied together with the list; a block left in the set would be refused by
    // AddBlockToAddList from then on.
    queuedBlocks_.clear();
    return std::exchange(addList_, {});
}

void CGameCtnChallenge::AddPylonToAddList(AddedPylon pylon)
{
    pylonAddList_.push_back(std::move(pylon));
}

std::vector<CGameCtnChallenge::AddedPylon> CGameCtnChallenge::TakePylonAddList()
{
    return std::exchange(pylonAddList_, {});
}

std::vector<CGameCtnBlockMobilRef> CGameCtnChallenge::TakeMobilRemoveList()
{
    return std::exchange(mobilRemoveList_, {});
}

void CGameCtnChallenge::FastInitChallengeData(CGameCtnCollection* collection, CGameCtnDecoration* decoration)
{
    collection_.MwSetNod(collection);
    decoration_.MwSetNod(decoration);
    // The grids are emptied first, so each early return below leaves a map whose coordinate
    // lookups find nothing.
    fieldCells_.clear();
    zoneCells_.clear();
    pylonColumns_.clear();
    gridSize_ = GmNat3{};
    if (decoration == nullptr) {
        return;
    }
    const CGameCtnDecoration::SSize& size = decoration->Size();
    mapSize_ = GmNat3{size.mapWidth, size.mapHeight, size.mapDepth};
    defaultZoneHeight_ = size.defaultZoneHeight;

    // Widened to 64 bits before multiplying: 65536 by 65536 columns make 2^32, which would wrap to
    // 0 in 32 bits and slip past the limit.
    const u64 columns = u64{mapSize_.x} * u64{mapSize_.z};
    const u64 cells = columns * u64{mapSize_.y};
    if (columns == 0 || mapSize_.y == 0 || cells > game_ctn_challenge_detail::MaximumFieldCells) {
        return;
    }
    // Each column starts in the collection's default zone, as both its set and its real zone.
    SZoneCell defaultCell;
    if (collection != nullptr && collection->DefaultZone() != nullptr) {
        defaultCell.zoneId = collection->DefaultZone()->zoneId;
        defaultCell.realZoneId = defaultCell.zoneId;
    }
    defaultCell.height = static_cast<u8>(defaultZoneHeight_);
    try {
        fieldCells_.assign(static_cast<std::size_t>(cells), SFieldCell{});
        zoneCells_.assign(static_cast<std::size_t>(columns), defaultCell);
        pylonColumns_.assign(static_cast<std::size_t>(columns), 0u);
    } catch (const std::bad_alloc&) {
        // The three grids are filled or empty together; UpdateFieldUnits relies on this when it
        // checks only fieldCells_.
        fieldCells_.clear();
        zoneCells_.clear();
        pylonColumns_.clear();
        return;
    }
    // Set last, once the grids exist. The index functions use this copy because SetMapSize can
    // change mapSize_ without resizing the grids.
    gridSize_ = mapSize_;
}

std::optional<std::size_t> CGameCtnChallenge::FieldIndex(const GmNat3& coord) const
{
    if (fieldCells_.empty() || coord.x >= gridSize_.x || coord.y >= gridSize_.y || coord.z >= gridSize_.z) {
        return std::nullopt;
    }
    // x runs fastest, then y, then z. In a grid of 32 by 8 by 32, the cell (5, 2, 3) has index (3
    // * 8 + 2) * 32 + 5 = 837.
    return (static_cast<std::size_t>(coord.z) * gridSize_.y + coord.y) * gridSize_.x + coord.x;
}

std::optional<std::size_t> CGameCtnChallenge::ColumnIndex(const GmNat3& coord) const
{
    if (zoneCells_.empty() || coord.x >= gridSize_.x || coord.z >= gridSize_.z) {
        return std::nullopt;
    }
    // y is ignored, since a whole column shares one entry. With a width of 32, x 5 and z 3 give 3
    // * 32 + 5 = 101.
    return static_cast<std::size_t>(coord.z) * gridSize_.x + coord.x;
}

u32 CGameCtnChallenge::UpdateFieldUnits(CGameCtnBlock* block)
{
    if (block == nullptr || block->BlockInfoRef() == nullptr || fieldCells_.empty()) {
        return 0;
    }
    const CGameCtnBlockInfo& info = *block->BlockInfoRef();
    const bool ground = block->UsesGroundMobilSize();
    const BlockMobilFamily family = BlockMobilFamilyFromGround(ground);
    const CGameCtnBlockInfo::UnitInfoList& unitInfos = info.BlockUnitInfos(family);
    if (unitInfos.empty()) {
        return 0;
    }
    const bool terrain = game_ctn_challenge_detail::IsTerrainType(block->GetType());
    const GmNat3& base = block->BaseCoord();

    // The units are built aside first, so running out of memory here leaves the grids and the
    // block's present units unchanged.
    std::vector<CGameCtnBlockUnit> units;
    try {
        if (terrain) {
            // Landscape uses just the first unit info, without rotation, and y 0 whatever the
            // block's own height.
            units.emplace_back(block, unitInfos.front().Get(), GmNat3{base.x, 0, base.z});
        } else {
            units.reserve(unitInfos.size());
            for (const auto& unitInfo : unitInfos) {
                if (!unitInfo) {
                    continue;
                }
                const GmNat3 offset = info.RotatedUnitOffset(*unitInfo, block->Direction(), family);
                // A base of (10, 3, 7) with a rotated offset of (1, 0, 2) lands on the cell (11,
                // 3, 9).
                units.emplace_back(block, unitInfo.Get(),
                                   GmNat3{base.x + offset.x, base.y + offset.y, base.z + offset.z});
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }

    u32 attached = 0;
    for (u32 index = 0; index < units.size(); ++index) {
        const CGameCtnBlockUnit& unit = units[index];
        const std::optional<std::size_t> cell = FieldIndex(unit.GetCoord());
        // A unit outside the grid gets no cell and is not counted, but stays in the block's unit
        // list.
        if (!cell) {
            continue;
        }
        // Recorded before the first cell is written, so that ForgetBlocks knows to search the
        // grids for this block.
        if (attached == 0) {
            gridBlocks_.insert(block);
        }
        // The latest block takes over an occupied cell. The index counts within units, which
        // becomes the block's own list; it can differ from the position in unitInfos, where null
        // entries are skipped.
        fieldCells_[*cell] = SFieldCell{block, index};
        ++attached;
        // The column needs no test: a coordinate that FieldIndex accepts is also within the x and
        // z limits of ColumnIndex.
        SZoneCell& column = zoneCells_[*ColumnIndex(unit.GetCoord())];
        if (unit.UnitInfo() != nullptr && !unit.UnitInfo()->TerrainModifierId().IsInvalid()) {
            column.modifierId = unit.UnitInfo()->TerrainModifierId();
        }
        if (terrain) {
            column.groundBlock = block;
            if (collection_) {
                if (const CGameCtnZone* zone = collection_->GetZoneFromLandBlockInfo(&info)) {
                    // Only the real zone follows the landscape block; zoneId stays as it was set,
                    // so GetZone and GetRealZone can differ.
                    column.realZoneId = zone->zoneId;
                }
            }
        }
    }
    // Handed over only after the loop, because the move gives up the vector being read.
    block->SetBlockUnits(std::move(units));
    return attached;
}

CGameCtnBlock* CGameCtnChallenge::GetBlockFromPlayField(const GmNat3& coord) const
{
    const std::optional<std::size_t> cell = FieldIndex(coord);
    return cell ? fieldCells_[*cell].block : nullptr;
}

CGameCtnBlock* CGameCtnChallenge::GetGroundBlock(const GmNat3& coord) const
{
    const std::optional<std::size_t> column = ColumnIndex(coord);
    return column ? zoneCells_[*column].groundBlock : nullptr;
}

CGameCtnZone* CGameCtnChallenge::GetZone(const GmNat3& coord) const
{
    const std::optional<std::size_t> column = ColumnIndex(coord);
    if (!column || !collection_) {
        return nullptr;
    }
    return collection_->GetZoneFromId(zoneCells_[*column].zoneId);
}

CGameCtnZone* CGameCtnChallenge::GetRealZone(const GmNat3& coord) const
{
    const std::optional<std::size_t> column = ColumnIndex(coord);
    if (!column || !collection_) {
        return nullptr;
    }
    return collection_->GetZoneFromId(zoneCells_[*column].realZoneId);
}

CMwId CGameCtnChallenge::GetColumnModifierId(const GmNat3& coord) const
{
    const std::optional<std::size_t> column = ColumnIndex(coord);
    return column ? zoneCells_[*column].modifierId : CMwId{};
}

void CGameCtnChallenge::SetZoneId(const GmNat3& coord, const CMwId& zoneId)
{
    if (const std::optional<std::size_t> column = ColumnIndex(coord)) {
        // Both ids are set, which replaces a real zone taken from a landscape block until another
        // one is attached.
        zoneCells_[*column].zoneId = zoneId;
        zoneCells_[*column].realZoneId = zoneId;
    }
}

void CGameCtnChallenge::SetZoneHeight(const GmNat3& coord, u32 height)
{
    if (const std::optional<std::size_t> column = ColumnIndex(coord)) {
        zoneCells_[*column].height = static_cast<u8>(height);
    }
}

u32 CGameCtnChallenge::ZoneHeight(const GmNat3& coord) const
{
    const std::optional<std::size_t> column = ColumnIndex(coord);
    // Outside the grid the answer is 0, the same as for a column of height 0.
    return column ? zoneCells_[*column].height : 0u;
}
