#pragma once

#include "engine/core/Types.h"
#include "engine/core/math/GmBoxAligned.h"
#include "engine/core/math/GmIso4.h"

#include <cstring>
#include <new>
#include <type_traits>

class CPlugTree;

// The placements and collision boxes of a moving tree's nodes, by walk
// ordinal, kept across the static passes of one detection: each target
// group walks the same tree from the same location, and nothing the walk
// reads changes between passes, so the composed bits are the same (and so
// are the flags they raise, already raised by the first pass). A walk from
// another tree or from a location that differs in any bit starts afresh.
class OptimizedCpuNodePlacementMemo {
public:
    // The cars' trees have a handful of nodes; the memo is built per detection.
    static constexpr u32 Capacity = 16;

    struct Entry {
        GmIso4 placement;
        GmBoxAligned box;
        bool hasPlacement = false;
        bool hasBox = false;
    };

    // Provided, so that even a value-initialised memo leaves its storage raw.
    OptimizedCpuNodePlacementMemo() noexcept {}

    void BeginWalk(const CPlugTree* tree, const GmIso4& location)
    {
        if (tree == tree_ && std::memcmp(&location, &location_, sizeof(GmIso4)) == 0) {
            return;
        }
        tree_ = tree;
        location_ = location;
        used_ = 0;
    }

    // Null past the capacity: that node is composed on every walk.
    Entry* EntryFor(u32 ordinal)
    {
        if (ordinal >= Capacity) {
            return nullptr;
        }
        for (; used_ <= ordinal; ++used_) {
            ::new (static_cast<void*>(storage_ + used_ * sizeof(Entry))) Entry;
        }
        return std::launder(reinterpret_cast<Entry*>(storage_ + ordinal * sizeof(Entry)));
    }

private:
    static_assert(sizeof(GmIso4) == 12 * sizeof(float), "locations are compared by their bytes");

    const CPlugTree* tree_ = nullptr;
    GmIso4 location_;
    u32 used_ = 0;
    static_assert(std::is_trivially_destructible_v<Entry>);
    // Raw until EntryFor first reaches an entry: the memo is built for every
    // detection, and most of it is never used.
    alignas(Entry) unsigned char storage_[Capacity * sizeof(Entry)];
};
