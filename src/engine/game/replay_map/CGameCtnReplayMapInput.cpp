/*
 * Assembles a replay's map from its decoded parts and answers questions about it. Create keeps the
 * blocks in the order given and sorts a separate list of positions by block id. FindBlock searches
 * that list by halves, so its comparison must keep to the order used for the sort.
 */
#include "engine/game/replay_map/CGameCtnReplayMapInput.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

bool CGameCtnReplayMapInput::Create(const GmNat3& size, CGameCtnReplayMapIdentifier defaultCollection,
                                    CGameCtnReplayMapIdentifier decorationMood,
                                    CGameCtnReplayMapIdentifier decorationCollection,
                                    CGameCtnReplayMapIdentifier decorationAuthor,
                                    std::vector<CGameCtnReplayMapInputBlock> blocks, CGameCtnReplayMapInput* output)
{
    if (output == nullptr) {
        return false;
    }
    std::vector<u32> positionsById(blocks.size());
    std::iota(positionsById.begin(), positionsById.end(), 0u);
    // Sorts positions and leaves the blocks in place: ids 5, 2, 5 give positions 1, 0, 2. The
    // stable sort keeps equal ids in list order, which is why FindBlock returns the first of them.
    std::stable_sort(positionsById.begin(), positionsById.end(), [&blocks](u32 left, u32 right) {
        return blocks[left].Id().Ordinal() < blocks[right].Id().Ordinal();
    });
    // Everything is built and owned here, so moving into the output cannot fail.
    output->size_ = size;
    output->defaultCollection_ = std::move(defaultCollection);
    output->decorationMood_ = std::move(decorationMood);
    output->decorationCollection_ = std::move(decorationCollection);
    output->decorationAuthor_ = std::move(decorationAuthor);
    output->blocks_ = std::move(blocks);
    output->positionsById_ = std::move(positionsById);
    return true;
}

u32 CGameCtnReplayMapInput::BlockCount() const
{
    // A larger count is clamped to the u32 maximum; a bare cast would wrap it to a small number.
    constexpr std::size_t limit = std::numeric_limits<u32>::max();
    return static_cast<u32>(std::min(blocks_.size(), limit));
}

const CGameCtnReplayMapInputBlock* CGameCtnReplayMapInput::FindBlock(CGameCtnReplayBlockPlacementId id) const
{
    const auto found = std::lower_bound(positionsById_.begin(), positionsById_.end(), id.Ordinal(),
                                        [this](u32 position, u32 ordinal) {
                                            return blocks_[position].Id().Ordinal() < ordinal;
                                        });
    // The search stops at the first id not below the wanted one, which may be a larger one: among
    // ids 2 and 5, looking for 3 stops at 5, so equality has to be tested too.
    if (found == positionsById_.end() || blocks_[*found].Id() != id) {
        return nullptr;
    }
    // Points into the stored list, so it must not be kept after this map input is destroyed or
    // filled again.
    return &blocks_[*found];
}

std::string CGameCtnReplayMapInput::DefaultCollectionName() const
{
    if (defaultCollection_.HasName()) {
        return defaultCollection_.Name();
    }
    for (const CGameCtnReplayMapInputBlock& block : blocks_) {
        if (block.Collection().HasName()) {
            return block.Collection().Name();
        }
    }
    return {};
}

bool ReplayDecorationSizeMatchesMap(const CGameCtnReplayMapInput& mapInput, const GmNat3& size)
{
    const GmNat3& own = mapInput.Size();
    if (own.x == size.x && own.y == size.y && own.z == size.z) {
        return true;
    }
    // The block test cannot replace this one: with no blocks, all_of is true even for a zero size.
    if (size.x == 0 || size.y == 0 || size.z == 0) {
        return false;
    }
    return std::all_of(mapInput.Blocks().begin(), mapInput.Blocks().end(), [&size](const auto& block) {
        const GmNat3& c = block.Coordinate();
        // Coordinates count from 0, so a block at x = 31 fits a size of 32 and one at x = 32 does
        // not.
        return c.x < size.x && c.y < size.y && c.z < size.z;
    });
}
