/*
 * Carries one decoded block from the replay reader's side to the map input, which stores a list of
 * them. The constructor sets each field and there are no setters, so a block changes only by
 * assigning a whole new one. The id travels with the block and need not match its place in the
 * list.
 */
#pragma once

#include "engine/core/math/GmNat3.h"
#include "engine/game/block/BlockPlacementState.h"
#include "engine/game/replay_map/CGameCtnReplayBlockPlacementId.h"
#include "engine/game/replay_map/CGameCtnReplayMapIdentifier.h"
#include "engine/resources/catalog/ECardinalDir.h"

#include <utility>

// One block of a replay's map, as decoded.
class CGameCtnReplayMapInputBlock {
public:
    // The identifiers are taken by value and moved, so a caller that hands over temporaries avoids
    // copying the strings.
    CGameCtnReplayMapInputBlock(CGameCtnReplayBlockPlacementId id, CGameCtnReplayMapIdentifier identifier,
                                CGameCtnReplayMapIdentifier collection, ECardinalDir direction, const GmNat3& coordinate,
                                const BlockPlacementState& placement)
        : id_(id),
          identifier_(std::move(identifier)),
          collection_(std::move(collection)),
          direction_(direction),
          coordinate_(coordinate),
          placement_(placement)
    {
    }

    CGameCtnReplayBlockPlacementId Id() const { return id_; }
    const CGameCtnReplayMapIdentifier& Identifier() const { return identifier_; }
    // May have no name; DefaultCollectionName skips such blocks.
    const CGameCtnReplayMapIdentifier& Collection() const { return collection_; }
    ECardinalDir Direction() const { return direction_; }
    // Counted from 0 on each axis, as ReplayDecorationSizeMatchesMap compares it with the size by
    // a strict less-than.
    const GmNat3& Coordinate() const { return coordinate_; }
    const BlockPlacementState& Placement() const { return placement_; }

private:
    CGameCtnReplayBlockPlacementId id_;
    CGameCtnReplayMapIdentifier identifier_;
    CGameCtnReplayMapIdentifier collection_;
    ECardinalDir direction_;
    GmNat3 coordinate_;
    BlockPlacementState placement_;
};
