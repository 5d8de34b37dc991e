/*
 * Bundles the choices made when a block is placed into one small value. Create starts from the
 * defaults and overwrites each field, and AutomaticBase goes through it. There are no setters, so
 * changing a placement means assigning a whole new state.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/game/block/BlockMobilFamily.h"
#include "engine/game/block/BlockPlacementSource.h"

#include <optional>

// How one block of a map is placed: variant, family and mobil choice.
class BlockPlacementState {
public:
    // Differs from AutomaticBase in the family alone: Air here, Ground there.
    BlockPlacementState() = default;

    // An empty mobilSelection means that no mobil was picked, which is not the same as picking
    // index 0.
    static BlockPlacementState Create(u32 variantIndex, std::optional<u32> mobilSelection, BlockMobilFamily family,
                                      bool createsMobil, bool usesCustomSize, BlockPlacementSource source)
    {
        BlockPlacementState state;
        state.variantIndex_ = variantIndex;
        state.mobilSelection_ = mobilSelection;
        state.family_ = family;
        state.createsMobil_ = createsMobil;
        state.usesCustomSize_ = usesCustomSize;
        state.source_ = source;
        return state;
    }

    // The fill block under the map: variant 0 of the ground family, no mobil.
    static BlockPlacementState AutomaticBase()
    {
        return Create(0, std::nullopt, BlockMobilFamily::Ground, false, false, BlockPlacementSource::Primary);
    }

    u32 VariantIndex() const { return variantIndex_; }
    const std::optional<u32>& MobilSelection() const { return mobilSelection_; }
    BlockMobilFamily Family() const { return family_; }
    bool UsesGroundMobilFamily() const { return family_ == BlockMobilFamily::Ground; }
    bool CreatesMobil() const { return createsMobil_; }
    bool UsesCustomSize() const { return usesCustomSize_; }
    BlockPlacementSource Source() const { return source_; }

    // Compares each field, so two states that differ just in their source are unequal.
    friend bool operator==(const BlockPlacementState&, const BlockPlacementState&) = default;

private:
    u32 variantIndex_ = 0;
    std::optional<u32> mobilSelection_;
    BlockMobilFamily family_ = BlockMobilFamily::Air;
    bool createsMobil_ = false;
    bool usesCustomSize_ = false;
    BlockPlacementSource source_ = BlockPlacementSource::Primary;
};
