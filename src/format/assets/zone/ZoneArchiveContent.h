#pragma once

#include "engine/core/Types.h"

#include <array>
#include <optional>
#include <string>

namespace DodoFormat {

// What one zone file tells: its name, its block-info files and its land.
struct ZoneArchiveContent {
    static constexpr u32 SlotCount = 4;
    static constexpr u32 BlockInfoSlot = 0;
    static constexpr u32 ClipSlot = 1;
    static constexpr u32 PylonSlot = 3;

    // One more than the highest slot that received a path.
    u32 slotCount = 0;
    std::string name;
    std::string frontierParent;
    std::string frontierChild;
    std::array<std::string, SlotCount> slots;
    std::optional<u32> landZoneHeight;
    u32 height = 0;
    u32 depth = 0;
    bool oldZone = false;
    bool hasWater = false;

    // Empty for slots never filled.
    const std::string& Slot(u32 index) const;
    bool NoteSlot(u32 index);
};

}  // namespace DodoFormat
