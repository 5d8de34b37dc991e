#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmNat3.h"
#include "engine/game/replay_map/CGameCtnReplayMapIdentifier.h"
#include "engine/game/replay_map/CGameCtnReplayMapInputBlock.h"

#include <string>
#include <vector>

// The map embedded in a replay: its size, decoration and blocks.
class CGameCtnReplayMapInput {
public:
    CGameCtnReplayMapInput() = default;

    // False on a null output. Building the block index may throw
    // std::bad_alloc; the output is untouched on either failure.
    static bool Create(const GmNat3& size, CGameCtnReplayMapIdentifier defaultCollection,
                       CGameCtnReplayMapIdentifier decorationMood, CGameCtnReplayMapIdentifier decorationCollection,
                       CGameCtnReplayMapIdentifier decorationAuthor, std::vector<CGameCtnReplayMapInputBlock> blocks,
                       CGameCtnReplayMapInput* output);

    // In collection squares.
    const GmNat3& Size() const { return size_; }
    const CGameCtnReplayMapIdentifier& DefaultCollection() const { return defaultCollection_; }
    const CGameCtnReplayMapIdentifier& DecorationMood() const { return decorationMood_; }
    const CGameCtnReplayMapIdentifier& DecorationCollection() const { return decorationCollection_; }
    const CGameCtnReplayMapIdentifier& DecorationAuthor() const { return decorationAuthor_; }

    // In file order.
    const std::vector<CGameCtnReplayMapInputBlock>& Blocks() const { return blocks_; }
    u32 BlockCount() const;
    // The first block with that id, or null; a look-up in the index that
    // Create builds, so scene construction stays linear in the block count.
    const CGameCtnReplayMapInputBlock* FindBlock(CGameCtnReplayBlockPlacementId id) const;

    // The default collection's name, else the first non-empty block collection
    // name, else empty.
    std::string DefaultCollectionName() const;

private:
    GmNat3 size_;
    CGameCtnReplayMapIdentifier defaultCollection_;
    CGameCtnReplayMapIdentifier decorationMood_;
    CGameCtnReplayMapIdentifier decorationCollection_;
    CGameCtnReplayMapIdentifier decorationAuthor_;
    std::vector<CGameCtnReplayMapInputBlock> blocks_;
    // Block positions ordered by id, and by position among equal ids.
    std::vector<u32> positionsById_;
};

// True when the map's size equals the size, or when the size is non-zero on
// every axis and every block lies inside it.
bool ReplayDecorationSizeMatchesMap(const CGameCtnReplayMapInput& mapInput, const GmNat3& size);
