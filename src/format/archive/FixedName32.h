#pragma once

#include "engine/core/Types.h"

#include <array>
#include <string_view>

namespace DodoFormat {

// The folder-name stack of a reference table: one fixed slot per folder depth.
class FixedName32 {
public:
    static constexpr u32 LevelCount = 32;
    static constexpr u32 SlotBytes = 64;
    using Slot = std::array<char, SlotBytes>;

    // The slot of a level below 32, else null.
    Slot* At(u32 level);
    const Slot* At(u32 level) const;

    // The text of a slot (up to its terminator); empty for a missing level.
    std::string_view NameAt(u32 level) const;

    // Stores a name of at most 63 characters; false otherwise or for a missing level.
    bool Set(u32 level, std::string_view name);

    // Empties every slot above the level.
    void ClearFrom(u32 level);

private:
    std::array<Slot, LevelCount> slots_{};
};

}  // namespace DodoFormat
